#!/usr/bin/env bash
# The Debian package as a maintainer builds it and a user meets it: built from debian/ by
# dpkg-buildpackage (debhelper, Debian's build flags, no tests), checked by lintian, installed
# with apt-get, the installed programs run from /usr/games under Xvfb as an ordinary user
# (uid 65534) with a home and XDG folders of its own, a base opened as a file manager opens it,
# the base files' type and the editors' files seen by the desktop's and the editors' own tools;
# then purged, leaving nothing behind.
# Usage: tests/package/package.sh   (as root; exits 77, skipped, where it cannot run)
set -uo pipefail
# A grep at the end of a pipe reads all of it (no -q): with pipefail, a grep that stops at
# its first match kills the writer with SIGPIPE, and the pipe fails or passes by chance.
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source=$PWD
readonly kAppId=org.example.kv.Kvirlan
readonly kBaseType=text/x-kvirlan-base
readonly kIconSizes="16 22 24 32 48 64 128 256"
readonly kUser=65534
readonly kGames=/usr/games
program=$kGames/kvirlan
# The package tools run as the system would run them: the packages' triggers read the XDG
# variables, which lib.sh points at the test's own folders.
system=(env -u XDG_DATA_HOME -u XDG_DATA_DIRS -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR
  HOME="${HOME:-/root}" DEBIAN_FRONTEND=noninteractive)
source tests/e2e/lib.sh

[ "$(id -u)" = 0 ] || skip "installing a package needs root"
for tool in apt-get dpkg-buildpackage dpkg-checkbuilddeps dh git lintian setpriv \
  desktop-file-validate appstreamcli xdg-mime mimetype xprop readelf; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup.sh --test installs it)"
done
if dpkg-query -W -f='${Status}' kvirlan 2>/dev/null | grep -- 'ok installed' >/dev/null; then
  skip "a kvirlan package is installed on this machine already; the test does not replace it"
fi

# --- build ---------------------------------------------------------------------
# dpkg-buildpackage writes the package beside the tree it builds: it builds a copy of the
# working tree (the files git knows of, changes included) in the test's own folder.
echo "building the package"
tree="$work/src/kvirlan"
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$tree"
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg --print-architecture)
jobs=${JOBS:-2}
if ! (cd "$tree" && dpkg-buildpackage -us -uc -b -J"$jobs") >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log"
  fail "dpkg-buildpackage did not build the package"
  finish
fi
deb="$work/src/kvirlan_${version}_${arch}.deb"
changes="$work/src/kvirlan_${version}_${arch}.changes"
[ -f "$deb" ] && pass "dpkg-buildpackage built $(basename "$deb")" || { fail "no $(basename "$deb")"; finish; }

# The version and day of debian/changelog are the program's, as CMakeLists.txt gives them.
project_version=$(sed -n 's/^project(Kvirlan VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
release_date=$(sed -n 's/^set(KVIRLAN_RELEASE_DATE \([0-9-]*\))$/\1/p' CMakeLists.txt)
changelog_date=$(date -u -d "$(dpkg-parsechangelog -l debian/changelog -S Date)" +%F)
[ "$version" = "$project_version" ] && [ "$changelog_date" = "$release_date" ] \
  && pass "debian/changelog's entry is version $version of $release_date" \
  || fail "debian/changelog says $version of $changelog_date, CMakeLists.txt $project_version of $release_date"

# Built with Debian's flags, in parallel, and without the tests, benchmarks or fuzz targets.
grep -q -- '-D_FORTIFY_SOURCE=2' "$work/build.log" && grep -q -- '-Wl,-z,now' "$work/build.log" \
  && pass "compiled with Debian's hardening flags" || fail "Debian's hardening flags are missing"
grep -q "ninja -j$jobs" "$work/build.log" && pass "built with $jobs jobs" || fail "not built with $jobs jobs"
! grep -qE ' -c [^ ]*/(tests|bench|fuzz)/[^ ]*\.cpp' "$work/build.log" \
  && pass "no test, benchmark or fuzz target built" || fail "tests were built"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] && pass "section games" || fail "section $(field Section)"
for dependency in 'libqt6widgets6' 'libc6' 'fonts-liberation' 'qt6-translations-l10n' 'qt6-qpa-plugins'; do
  [[ ", $(field Depends)," == *", $dependency"[\ ,]* ]] && pass "depends on $dependency" \
    || fail "no dependency on $dependency: $(field Depends)"
done
[ "$(field Recommends)" = "qt6-wayland, xdg-utils" ] && pass "recommends $(field Recommends)" \
  || fail "recommends $(field Recommends)"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] && pass "a description of several lines" \
  || fail "the description is $(field Description)"

# --- lintian: no error, warning or note (the hardening ones among them) and no override; ---
# --- its pedantic findings are listed ---------------------------------------------------
"${system[@]}" lintian --pedantic --display-info --fail-on error,warning,info "$changes" \
  >"$work/lintian.log" 2>&1
code=$?
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/  lintian: /'
[ "$code" = 0 ] && pass "lintian --pedantic finds no error, warning or note" \
  || fail "lintian finds errors, warnings or notes (exit $code)"
dpkg-deb -c "$deb" | grep -- 'lintian/overrides' >/dev/null && fail "the package overrides lintian" \
  || pass "the package overrides nothing of lintian's"

# --- install -------------------------------------------------------------------
installed=""
purge() { [ -n "$installed" ] && "${system[@]}" apt-get purge -y -q -o DPkg::Lock::Timeout=300 kvirlan >/dev/null 2>&1; }
cleanup_extra=purge
if "${system[@]}" apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1; then
  installed=yes
  pass "apt-get installs the package"
else
  cat "$work/apt.log"
  fail "apt-get could not install the package"
  finish
fi

# The programs in /usr/games, as Debian's policy puts games, and nothing else there or in
# /usr/bin.
programs=$(dpkg -L kvirlan | grep -E '^/usr/(bin|games)/.' | sort | tr '\n' ' ')
[ "$programs" = "$kGames/kvirlan $kGames/kvirlan-cli " ] && [ -x "$program" ] && [ -x "$kGames/kvirlan-cli" ] \
  && pass "the programs are $programs" || fail "the programs are $programs"
# Linked to bind every symbol at load time (Debian's bindnow); whether the calls that can be
# fortified are, lintian tells (hardening-no-fortify-functions).
for binary in $programs; do
  readelf -d "$binary" | grep -E 'BIND_NOW|FLAGS_1.*NOW' >/dev/null && pass "$binary binds at load time" \
    || fail "$binary is not linked with -z now"
done
cmp -s /usr/share/kvirlan/base.kvl resources/base.kvl && pass "the base is /usr/share/kvirlan/base.kvl" \
  || fail "the installed base differs or is missing"
for size in $kIconSizes; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/$kAppId.png
  [ -f "$icon" ] || fail "no icon $icon"
done
pass "the icon in every size is under /usr/share/icons/hicolor"
# The documents, compressed where debhelper finds them worth it.
for doc in copyright changelog README.md base-format.md random-source.md; do
  [ -f "/usr/share/doc/kvirlan/$doc" ] || [ -f "/usr/share/doc/kvirlan/$doc.gz" ] \
    || fail "no /usr/share/doc/kvirlan/$doc"
done
[ -f /usr/share/man/man6/kvirlan.6.gz ] && man -l /usr/share/man/man6/kvirlan.6.gz >/dev/null 2>&1 \
  && pass "the manual page kvirlan(6) is there and renders" || fail "the manual page kvirlan(6)"
[ -f /usr/share/man/man1/kvirlan-cli.1.gz ] && man -l /usr/share/man/man1/kvirlan-cli.1.gz >/dev/null 2>&1 \
  && pass "the manual page kvirlan-cli(1) is there and renders" || fail "the manual page kvirlan-cli(1)"
desktop-file-validate "/usr/share/applications/$kAppId.desktop" >"$work/validate.log" 2>&1 \
  && pass "desktop-file-validate accepts the desktop entry" \
  || fail "desktop-file-validate: $(cat "$work/validate.log")"
appstreamcli validate --no-net "/usr/share/metainfo/$kAppId.metainfo.xml" >"$work/validate.log" 2>&1 \
  && pass "appstreamcli validate accepts the metainfo" \
  || fail "appstreamcli validate: $(cat "$work/validate.log")"

# --- the installed program, as an ordinary user ------------------------------------
# That user reaches its folders through $work; the X server takes clients of any user.
chmod 755 "$work"
user="$work/user"
mkdir -p "$user/home" && mkdir -m 700 "$user/runtime"
chown -R "$kUser:$kUser" "$user"
user_home=$user/home
run_as=(setpriv --reuid="$kUser" --regid="$kUser" --clear-groups
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID
  HOME="$user_home" XDG_DATA_HOME="$user_home/.local/share" XDG_CONFIG_HOME="$user_home/.config"
  XDG_DATA_DIRS=/usr/share XDG_RUNTIME_DIR="$user/runtime"
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games)

out=$("${run_as[@]}" env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>&1)
[ "$out" = "kvirlan $version" ] && pass "--version without a display: $out" || fail "--version said $out"
# The tool finds the installed base as the window does, and the base checks clean.
# The findings go to standard output; the closing tally to standard error.
out=$("${run_as[@]}" env -u DISPLAY -u WAYLAND_DISPLAY "$kGames/kvirlan-cli" check 2>"$work/tally")
code=$?
tally=$(cat "$work/tally")
[ "$code" = 0 ] && [ -z "$out" ] && [[ "$tally" == *": level 2, 0 errors, 0 warnings" ]] \
  && pass "kvirlan-cli check passes the installed base: $tally" \
  || fail "kvirlan-cli check said (exit $code): $out $tally"

# Whether a line is a phrase of kind 1 of the base (values trimmed and unquoted as the store
# does). On the first level: one alternative of each of its slots, in order. On the second:
# its Phrase= with every {list} replaced by one text of the list, in any of its forms (marks
# and forms narrow what a press makes; the shape of a phrase is what is checked here).
is_phrase_of_kind1() { # base phrase
  PHRASE=$2 LC_ALL=C awk '
    function unquote(v) {
      gsub(/^[ \t]+|[ \t]+$/, "", v)
      if (v ~ /^".*"$/) v = substr(v, 2, length(v) - 2)
      return v
    }
    # The positions of the phrase that the literal text leads to from each of `starts`.
    function literal_ends(text, starts,    n, a, k, res) {
      res = ""; n = split(starts, a, " ")
      for (k = 1; k <= n; k++)
        if (substr(line, a[k] + 1, length(text)) == text) res = res " " (a[k] + length(text))
      return res
    }
    function list_ends(name, starts,    n, a, k, i, key, res) {
      res = ""; n = split(starts, a, " ")
      for (k = 1; k <= n; k++) {
        key = name SUBSEP a[k]
        if (!(key in memo)) {
          memo[key] = ""
          for (i = 1; i <= texts[name]; i++) memo[key] = memo[key] " " template_ends(text[name, i], a[k])
        }
        res = res " " memo[key]
      }
      return res
    }
    function template_ends(tpl, starts,    i, j, c, name, lit, cur) {
      cur = starts; lit = ""
      for (i = 1; i <= length(tpl); i++) {
        c = substr(tpl, i, 1)
        if ((c == "{" || c == "}") && substr(tpl, i + 1, 1) == c) { lit = lit c; i++; continue }
        if (c != "{") { lit = lit c; continue }
        if (lit != "") { cur = literal_ends(lit, cur); lit = "" }
        j = index(substr(tpl, i), "}"); name = tolower(substr(tpl, i + 1, j - 2)); sub(/:.*/, "", name)
        cur = list_ends(name, cur); i += j - 1
        if (cur ~ /^ *$/) return ""
      }
      if (lit != "") cur = literal_ends(lit, cur)
      return cur
    }
    { sub(/\r$/, "") }
    /^\[.*\]$/ { section = tolower(substr($0, 2, length($0) - 2)); next }
    {
      eq = index($0, "="); if (!eq) next
      key = substr($0, 1, eq - 1); value = unquote(substr($0, eq + 1))
      gsub(/^[ \t]+|[ \t]+$/, "", key); lkey = tolower(key)
      if (section == "config" && lkey == "level") level = value
      else if (section == "1" && lkey == "count") slots = value + 0
      else if (section == "1" && lkey == "phrase" && phrase == "") phrase = value
      else if (section ~ /^1\.[0-9]+$/ && key ~ /^[0-9]+$/) {
        s = substr(section, 3) + 0; alt[s, ++n[s]] = value
      } else if (section ~ /^@/ && lkey == "forms") forms[substr(section, 2)] = 1
      else if (section ~ /^@/ && key ~ /^\*/) {
        name = substr(section, 2)
        m = forms[name] ? split(value, part, "|") : split(value, part, "\001")
        for (i = 1; i <= m; i++) text[name, ++texts[name]] = unquote(part[i])
      }
    }
    END {
      line = ENVIRON["PHRASE"]
      if (level == "2" && phrase != "") {
        ends = " " template_ends(phrase, "0") " "
        exit !(index(ends, " " length(line) " ") > 0)
      }
      reach[0] = 1
      for (s = 1; s <= slots; s++) {
        split("", ahead)
        for (p in reach) for (i = 1; i <= n[s]; i++) {
          a = alt[s, i]
          if (substr(line, p + 1, length(a)) == a) ahead[p + length(a)] = 1
        }
        split("", reach); for (p in ahead) reach[p] = 1
      }
      exit !(slots > 0 && (length(line) in reach))
    }' "$1"
}

# Nothing the program wrote may lie under /usr: no file of that user, no list.
written_under_usr() {
  find /usr -xdev \( -user "$kUser" -o -name 'Narabotannoe.txt' -o -name '.Narabotannoe.txt.*' \) \
    -print 2>/dev/null | head -n 5
}

# --- bases, as the desktop and the editors see them ---------------------------------
opened="$user_home/Мои базы/my base.kvl"
mkdir -p "$(dirname "$opened")"
printf '[Config]\r\nCount=1\r\n[1]\r\nCount=1\r\n[1.1]\r\nCount=1\r\n1=from the opened file\r\n' >"$opened"
chown -R "$kUser:$kUser" "$user_home"
type=$("${run_as[@]}" xdg-mime query filetype "$opened" 2>&1)
[ "$type" = "$kBaseType" ] && pass "xdg-mime: a .kvl file is $type" || fail "xdg-mime: a .kvl file is '$type'"
handler=$("${run_as[@]}" xdg-mime query default "$kBaseType" 2>&1)
[ "$handler" = "$kAppId.desktop" ] && pass "xdg-mime: $kBaseType opens with $handler" \
  || fail "xdg-mime: $kBaseType opens with '$handler'"
if command -v kate-syntax-highlighter >/dev/null; then
  "${run_as[@]}" kate-syntax-highlighter --list 2>/dev/null | grep -x 'Kvirlan Base' >/dev/null \
    && pass "KSyntaxHighlighting finds the installed definition" \
    || fail "KSyntaxHighlighting does not list \"Kvirlan Base\""
fi
if command -v vim >/dev/null; then
  # Vim's own runtime path, as it comes: a base is of type kvirlan, coloured, and :make checks it.
  (cd "$user_home" && "${run_as[@]}" vim -es -N -u NONE -i NONE -c 'filetype plugin on' -c 'syntax on' \
    -c "edit $opened" -c "call writefile([&filetype, b:current_syntax, &makeprg], '$user_home/vim.out')" \
    -c 'qall!' </dev/null >/dev/null 2>&1)
  [ "$(cat "$user_home/vim.out" 2>/dev/null | tr '\n' ' ')" = "kvirlan kvirlan kvirlan-cli check %:S " ] \
    && pass "Vim finds the installed syntax, file type and compiler" \
    || fail "Vim: $(cat "$user_home/vim.out" 2>/dev/null | tr '\n' ' ')"
fi

x_start -ac || { fail "Xvfb did not start"; finish; }
saved="$user_home/Documents/Narabotannoe.txt"
entry="/usr/share/applications/$kAppId.desktop"
if open_app "$kGames" "${run_as[@]}"; then
  pass "the installed program opens its window"
  class=$(xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
  [ -n "$class" ] && [ "$class" = "$(sed -n 's/^StartupWMClass=//p' "$entry")" ] \
    && pass "the window's class $class is the installed entry's StartupWMClass" \
    || fail "the window's class '$class' is not the installed entry's StartupWMClass"
  [ "$(stat -c %u "/proc/$app_pid")" = "$kUser" ] && pass "it runs as uid $kUser" \
    || fail "it runs as uid $(stat -c %u "/proc/$app_pid")"
  [ -z "$(xdotool search --onlyvisible --name '^Ошибка$' 2>/dev/null)" ] \
    && pass "no error box: the installed base is found" || fail "an error box came up"
  press_new
  press_save
  wait_for 50 test -s "$saved"
  if [ -f "$saved" ]; then
    bytes=$(od -An -c "$saved" | tr -s ' \n' ' ')
    line=$(head -c -2 "$saved")
    [ "$(tail -c 2 "$saved" | od -An -tx1 | tr -d ' \n')" = 0d0a ] && [ "$(grep -c $'\r$' "$saved")" = 1 ] \
      && [ "$(wc -l <"$saved")" = 1 ] && pass "the documents folder holds one phrase ended by CR LF" \
      || fail "the saved file is $bytes"
    iconv -f UTF-8 -t UTF-8 "$saved" >/dev/null 2>&1 && pass "the phrase is UTF-8" || fail "the phrase is not UTF-8"
    is_phrase_of_kind1 /usr/share/kvirlan/base.kvl "$line" \
      && pass "it is a phrase of the installed base's first kind: $line" \
      || fail "\"$line\" is no phrase of the installed base's first kind"
    [ "$(stat -c %u "$saved")" = "$kUser" ] && pass "the file belongs to the user" \
      || fail "the file belongs to uid $(stat -c %u "$saved")"
  else
    fail "nothing saved in $saved; the home holds: $(find "$user_home" -type f)"
  fi
  press_exit
  expect_exit "the installed program"
else
  fail "the installed program did not open its window"
fi

# A base of the user's own comes first: its one phrase is known byte for byte.
own="$user_home/.local/share/kvirlan"
mkdir -p "$own" && printf "$base_text" >"$own/base.kvl" && chown -R "$kUser:$kUser" "$user_home/.local"
rm -f "$saved"
if open_app "$kGames" "${run_as[@]}"; then
  press_new
  press_new
  press_save
  wait_for 50 test -s "$saved"
  [ "$(od -An -tx1 <"$saved" 2>&1)" = "$(printf "$phrase$phrase" | od -An -tx1)" ] \
    && pass "with the user's own base, the list is saved byte for byte with CR LF" \
    || fail "with the user's own base, saved $(od -An -tx1 <"$saved" 2>&1)"
  press_exit
  expect_exit "the user's own base"
else
  fail "with the user's own base the window did not open"
fi

# A base opened from a file manager: the installed entry's command, found in the user's PATH,
# with the file's path for %f; Enter on the focused "Придумать" makes a phrase of that base.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
command=$("${run_as[@]}" sh -c "command -v ${exec_line%% *}")
rm -f "$saved"
if [ "$exec_line" = "kvirlan %f" ] && [ "$command" = "$program" ]; then
  pass "the entry runs $command with the file"
  app_args=("$opened")
  if open_app "$kGames" "${run_as[@]}"; then
    xdotool windowfocus --sync "$win"
    xdotool key Return
    sleep 0.3
    press_save
    wait_for 50 test -s "$saved"
    [ "$(cat "$saved" 2>&1)" = $'from the opened file\r' ] \
      && pass "Enter made a phrase of the opened base" || fail "with the opened base, saved: $(cat "$saved" 2>&1)"
    press_exit
    expect_exit "the opened base"
  else
    fail "the window did not open over the opened base"
  fi
  app_args=()
else
  fail "the entry's command is '$exec_line', found as '$command'"
fi
left=$(written_under_usr)
[ -z "$left" ] && pass "nothing was written under /usr" || fail "written under /usr: $left"

# --- purge ---------------------------------------------------------------------
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
if "${system[@]}" apt-get purge -y -q -o DPkg::Lock::Timeout=300 kvirlan >"$work/apt.log" 2>&1; then
  installed=""
  pass "apt-get purges the package"
else
  cat "$work/apt.log"
  fail "apt-get could not purge the package"
fi
dpkg-query -W -f='${Status}' kvirlan 2>/dev/null | grep -- 'ok installed' >/dev/null && fail "still installed"
left=$(for f in $files /usr/share/kvirlan /usr/share/doc/kvirlan; do [ -e "$f" ] && echo "$f"; done)
[ -z "$left" ] && pass "the purge left nothing of the package" || fail "left after the purge: $left"
type=$("${run_as[@]}" xdg-mime query filetype "$opened" 2>&1)
[ "$type" = text/plain ] && pass "after the purge a .kvl file is $type again" \
  || fail "after the purge a .kvl file is '$type'"

finish
