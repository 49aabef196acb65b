#!/usr/bin/env bash
# Every word of the shipped base, kind names, alternatives and templates alike, must be known
# to the Russian Hunspell dictionary or stand in the reviewed list of coinages; a
# coinage that the base no longer uses must leave the list too.
# Usage: spelling.sh BASE COINAGES
# Exits 77 (skipped) when hunspell or its ru_RU dictionary is missing.
set -uo pipefail
base=$1
coinages=$2
export LC_ALL=C.UTF-8

command -v hunspell >/dev/null || { echo "skipped: hunspell is not installed"; exit 77; }
# hunspell -D lists the dictionaries it finds, and fails over the default one it lacks.
dictionaries=$(hunspell -D </dev/null 2>&1)
grep -q '/ru_RU$' <<<"$dictionaries" ||
  { echo "skipped: hunspell has no ru_RU dictionary (package hunspell-ru)"; exit 77; }
# A dictionary that loads but knows nothing, or everything, would pass any base.
probe=$(printf 'кастрюля\nкострюля\n' | hunspell -d ru_RU -i UTF-8 -l 2>/dev/null)
[ "$probe" = "кострюля" ] || { echo "skipped: hunspell ru_RU does not answer as expected"; exit 77; }

# The texts the program shows: names, the first level's numbered alternatives, the second
# level's alternatives (keys starting with "*") and templates (Phrase=), each value trimmed
# and unquoted, with the references to lists ({name}, {name:form}) taken out. The "|" between
# a text's forms is no letter, so the words come apart on it by themselves.
texts=$(sed -n -E 's/\r$//; s/^[[:space:]]*(name|[0-9]+|Phrase)[[:space:]]*=//p; s/^[[:space:]]*\*[^=]*=//p' "$base" |
  sed -E 's/^[[:space:]]+|[[:space:]]+$//g; s/^"(.*)"$/\1/; s/\{[^{}]*\}//g')
[ -n "$texts" ] || { echo "FAIL: no texts read from $base"; exit 1; }

# hunspell checks the parts of a hyphenated word one by one, and so does this split.
words=$(grep -oE '[[:alpha:]]+' <<<"$texts" | sort -u)
unknown=$(hunspell -d ru_RU -i UTF-8 -l <<<"$words" | sort -u)
allowed=$(grep -vE '^[[:space:]]*(#|$)' "$coinages" | sort -u)

misspelt=$(comm -23 <(printf '%s\n' "$unknown" | sed '/^$/d') <(printf '%s\n' "$allowed"))
unused=$(comm -13 <(printf '%s\n' "$words") <(printf '%s\n' "$allowed"))

status=0
if [ -n "$misspelt" ]; then
  echo "FAIL: words unknown to hunspell ru_RU and not in $(basename "$coinages"):"
  while read -r word; do
    printf '  %s  (in: %s)\n' "$word" "$(grep -m1 -wF -- "$word" <<<"$texts")"
  done <<<"$misspelt"
  status=1
fi
if [ -n "$unused" ]; then
  echo "FAIL: coinages the base no longer uses: $(tr '\n' ' ' <<<"$unused")"
  status=1
fi
((status)) || echo "spelling: $(wc -l <<<"$words") distinct words known or reviewed coinages"
exit $status
