#!/usr/bin/env bash
# Base files in the authors' editors, by the editors' own engines: KSyntaxHighlighting's
# command-line highlighter (Kate, KWrite, KDevelop, Qt Creator share its engine) and Vim in
# batch mode read one sample of both levels of the format, and each names the class it gives
# known places of it; Vim also fills its quickfix list from kvirlan-cli check through the
# compiler file, by :make.
# Usage: editors.sh ksyntaxhighlighting DEFINITION.xml
#        editors.sh vim VIM_FOLDER KVIRLAN_CLI
# Exits 77 (skipped) when the editor is not installed.
set -uo pipefail
readonly kSkipped=77
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Every kind of line of both levels; the places checked have only ASCII before them, so a
# column is the same counted in bytes or in characters.
sample='; rumours and grumbles
[Config]
Count=2
Level=2
; Count=5
[a=b]

[1]
name=Ворчание
Count =1

[1.1]
Count=1
1=" садовая голова!"

[2]
name=Слухи
Phrase={when} {adj:f}, {{говорят}}.
Form=m

[@when]
* 0.25 +night !morning >f = ночью
* = "{adj} утром | днём"
* bogus = x

[@adj]
Forms=m f
* = old | new'

# LINE COLUMN (1-based) and the class each editor gives that place: KSyntaxHighlighting's
# format, Vim's syntax group.
checks=(
  "1 1 Comment kvirlanComment"
  "2 1 Section kvirlanSection"
  "3 1 Key kvirlanKey"
  "3 6 Assignment kvirlanAssign"
  "3 7 Number kvirlanNumber"
  "4 7 Number kvirlanNumber"
  "5 1 Key kvirlanKey"                 # a line holding "=" is a key line, whatever it starts with
  "6 1 Section kvirlanSection"         # "[...]" is a header, whatever it holds
  "9 1 Key kvirlanKey"
  "9 6 Value kvirlanValue"
  "10 1 Key kvirlanKey"
  "10 8 Number kvirlanNumber"
  "14 1 Key kvirlanKey"
  "14 3 String kvirlanString"
  "18 1 Key kvirlanKey"
  "18 8 Reference kvirlanReference"
  "18 15 Reference kvirlanReference"
  "18 24 Escape kvirlanEscape"
  "21 1 List kvirlanList"
  "22 1 Alternative kvirlanStar"
  "22 3 Number kvirlanWeight"
  "22 8 Mark kvirlanMark"
  "22 15 Mark kvirlanMark"
  "22 24 Form kvirlanForm"
  "22 27 Assignment kvirlanAlternativeAssign"
  "23 4 String kvirlanAlternativeString"
  "23 6 Reference kvirlanReference"
  "24 3 Error kvirlanBadToken"
  "28 9 Separator kvirlanSeparator"
)
printf '%s\n' "$sample" >"$work/sample.kvl"
mapfile -t lines <"$work/sample.kvl"

ksyntaxhighlighting() { # definition
  command -v kate-syntax-highlighter >/dev/null ||
    { echo "skipped: kate-syntax-highlighter (libkf5syntaxhighlighting-tools) is missing"; exit "$kSkipped"; }
  local data="$work/data/org.kde.syntax-highlighting/syntax"
  mkdir -p "$data" && cp "$1" "$data/"
  # Found among the user's definitions, and picked by the file's name alone.
  XDG_DATA_HOME="$work/data" kate-syntax-highlighter -f ansi --syntax-trace format \
    "$work/sample.kvl" >"$work/trace" 2>"$work/err" || { cat "$work/err"; fail "the highlighter failed"; return; }
  # Each line of the file is printed as it is, then rows that name the format of each part
  # of it at the part's first column. Those rows are kept by the line they belong to.
  local -A rows=()
  local row number=0
  while IFS= read -r row; do
    row=$(printf '%s' "$row" | sed 's/\x1b\[[0-9;]*[mK]//g')
    if ((number < ${#lines[@]})) && [ "$row" = "${lines[number]}" ]; then
      number=$((number + 1))
    elif ((number > 0)); then
      rows[$number]+="$row"$'\n'
    fi
  done <"$work/trace"
  ((number == ${#lines[@]})) || { fail "the highlighter printed $number of ${#lines[@]} lines"; return; }
  local check line column name vimgroup found
  for check in "${checks[@]}"; do
    read -r line column name vimgroup <<<"$check"
    found=""
    while IFS= read -r row; do
      # The name starts at the column and nothing but a bar or a blank stands before it.
      if [ "${row:column-1:${#name}}" = "$name" ] && { ((column == 1)) || [[ "${row:column-2:1}" == [\ \|] ]]; }; then
        found=yes
      fi
    done <<<"${rows[$line]:-}"
    [ -n "$found" ] && pass "line $line column $column: $name" \
      || fail "line $line column $column is not $name: ${lines[line-1]}"$'\n'"${rows[$line]:-}"
  done
}

vim_checks() { # folder cli
  command -v vim >/dev/null || { echo "skipped: vim is missing"; exit "$kSkipped"; }
  local folder=$1 cli=$2 check line column name group
  # The groups at the places, then the quickfix list of :make, which runs kvirlan-cli check
  # on the file (the built one first in PATH) through the file type's compiler.
  {
    echo "let out = [&filetype]"
    for check in "${checks[@]}"; do
      read -r line column name group <<<"$check"
      echo "call add(out, '$line $column ' . synIDattr(synID($line, $column, 1), 'name'))"
    done
    echo "call writefile(out, '$work/groups')"
    echo "edit $work/bad.kvl"
    echo "silent make"
    echo "call writefile(map(getqflist(), {_, e -> bufname(e.bufnr) . ':' . e.lnum . ':' . e.type . ':' . e.valid . ':' . e.text}), '$work/quickfix')"
    echo "qall!"
  } >"$work/probe.vim"
  printf '[Config]\nCount=2\n[1]\nname=A\nCount=1\n[1.1]\nCount =5\n1=a\n[1.1]\nstray line\n' >"$work/bad.kvl"
  mkdir -p "$work/bin" && ln -s "$cli" "$work/bin/kvirlan-cli"
  (cd "$work" && PATH="$work/bin:$PATH" HOME="$work" vim -es -N -u NONE -i NONE \
    --cmd "set rtp^=$folder" -c 'filetype plugin on' -c 'syntax on' -c "edit $work/sample.kvl" \
    -c "source $work/probe.vim" </dev/null >"$work/vim.log" 2>&1)
  [ -s "$work/groups" ] || { cat "$work/vim.log"; fail "vim wrote nothing"; return; }
  mapfile -t groups <"$work/groups"
  [ "${groups[0]}" = kvirlan ] && pass "a *.kvl file is of type kvirlan" || fail "the file type is '${groups[0]}'"
  local i=1
  for check in "${checks[@]}"; do
    read -r line column name group <<<"$check"
    [ "${groups[i]}" = "$line $column $group" ] && pass "line $line column $column: $group" \
      || fail "line $line column $column is ${groups[i]#* * }, not $group: ${lines[line-1]}"
    i=$((i + 1))
  done

  # The quickfix list holds every finding of check, at its line, an error or a warning, with
  # its text; nothing else.
  local expected=""
  expected=$("$cli" check "$work/bad.kvl" | sed -E 's/^([^:]*):([0-9]+): (e)rror: /\1:\2:\3:1:/; s/^([^:]*):([0-9]+): (w)arning: /\1:\2:\3:1:/')
  [ -n "$expected" ] || fail "kvirlan-cli check found nothing in the faulty base"
  if [ "$(cat "$work/quickfix" 2>/dev/null)" = "$expected" ]; then
    pass ":make lists check's $(wc -l <"$work/quickfix") findings at their lines"
  else
    fail ":make's quickfix list"$'\n'"$(cat "$work/quickfix" 2>/dev/null)"$'\n'"expected"$'\n'"$expected"
  fi
}

case ${1:-} in
  ksyntaxhighlighting) ksyntaxhighlighting "$2" ;;
  vim) vim_checks "$2" "$3" ;;
  *) echo "usage: editors.sh ksyntaxhighlighting DEFINITION | vim FOLDER KVIRLAN_CLI" >&2; exit 2 ;;
esac
exit $((failures > 0))
