#!/usr/bin/env bash
# The Debian package as a user meets it: built from the release preset, checked by lintian,
# installed with apt-get, the installed program run under Xvfb as an ordinary user (uid 65534)
# with a home and XDG folders of its own, then purged, leaving nothing behind.
# Usage: tests/package/package.sh   (as root; exits 77, skipped, where it cannot run)
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source=$PWD
readonly kAppId=org.example.kv.Kvirlan
readonly kIconSizes="16 22 24 32 48 64 128 256"
readonly kUser=65534
program=/usr/bin/kvirlan
# The package tools run as the system would run them: the packages' triggers read the XDG
# variables, which lib.sh points at the test's own folders.
system=(env -u XDG_DATA_HOME -u XDG_DATA_DIRS -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR
  HOME="${HOME:-/root}" DEBIAN_FRONTEND=noninteractive)
source tests/e2e/lib.sh

[ "$(id -u)" = 0 ] || skip "installing a package needs root"
for tool in apt-get dpkg-deb cpack lintian setpriv desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup.sh --test installs it)"
done
if dpkg-query -W -f='${Status}' kvirlan 2>/dev/null | grep -q 'ok installed'; then
  skip "a kvirlan package is installed on this machine already; the test does not replace it"
fi

# --- build ---------------------------------------------------------------------
echo "building the package"
rm -f build/release/kvirlan_*.deb
if ! { cmake --preset release >/dev/null && cmake --build --preset release -j "${JOBS:-2}" >/dev/null &&
  cpack --preset release >"$work/cpack.log" 2>&1; }; then
  cat "$work/cpack.log" 2>/dev/null
  fail "the package did not build"
  finish
fi
debs=(build/release/kvirlan_*.deb)
deb="$source/${debs[0]}"
version=$(build/release/bin/kvirlan --version | sed -n 's/^kvirlan //p')
arch=$(dpkg --print-architecture)
[ "${#debs[@]}" = 1 ] && [ "$(basename "$deb")" = "kvirlan_${version}_${arch}.deb" ] \
  && pass "the package is $(basename "$deb")" || fail "the package is ${debs[*]}, expected kvirlan_${version}_${arch}.deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] && pass "section games" || fail "section $(field Section)"
for dependency in 'libqt6widgets6' 'libc6' 'fonts-liberation' 'qt6-translations-l10n' 'qt6-qpa-plugins'; do
  [[ ", $(field Depends)," == *", $dependency"[\ ,]* ]] && pass "depends on $dependency" \
    || fail "no dependency on $dependency: $(field Depends)"
done
[ "$(field Recommends)" = xdg-utils ] && pass "recommends xdg-utils" || fail "recommends $(field Recommends)"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] && pass "a description of several lines" \
  || fail "the description is $(field Description)"

# --- lintian: no errors; its other findings are listed ---------------------------
"${system[@]}" lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1
code=$?
sed 's/^/  lintian: /' "$work/lintian.log"
[ "$code" = 0 ] && pass "lintian finds no error" || fail "lintian finds errors (exit $code)"

# --- install -------------------------------------------------------------------
installed=""
purge() { [ -n "$installed" ] && "${system[@]}" apt-get purge -y -q kvirlan >/dev/null 2>&1; }
cleanup_extra=purge
if "${system[@]}" apt-get install -y -q "$deb" >"$work/apt.log" 2>&1; then
  installed=yes
  pass "apt-get installs the package"
else
  cat "$work/apt.log"
  fail "apt-get could not install the package"
  finish
fi

[ -x "$program" ] && pass "$program is there" || fail "$program is missing"
others=$(dpkg -L kvirlan | grep '^/usr/bin/.' | while read -r f; do [ -f "$f" ] && [ ! -x "$f" ] && echo "$f"; done)
[ -z "$others" ] && pass "nothing but programs in /usr/bin" || fail "non-programs in /usr/bin: $others"
cmp -s /usr/share/kvirlan/base.kvl resources/base.kvl && pass "the base is /usr/share/kvirlan/base.kvl" \
  || fail "the installed base differs or is missing"
for size in $kIconSizes; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/$kAppId.png
  [ -f "$icon" ] || fail "no icon $icon"
done
pass "the icon in every size is under /usr/share/icons/hicolor"
for doc in copyright changelog.gz README.md LICENSE; do
  [ -f "/usr/share/doc/kvirlan/$doc" ] || fail "no /usr/share/doc/kvirlan/$doc"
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
  env HOME="$user_home" XDG_DATA_HOME="$user_home/.local/share" XDG_CONFIG_HOME="$user_home/.config"
  XDG_DATA_DIRS=/usr/share XDG_RUNTIME_DIR="$user/runtime")

out=$("${run_as[@]}" env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>&1)
[ "$out" = "kvirlan $version" ] && pass "--version without a display: $out" || fail "--version said $out"
# The tool finds the installed base as the window does, and the base checks clean.
out=$("${run_as[@]}" env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/kvirlan-cli check 2>&1)
code=$?
[ "$code" = 0 ] && [ -z "$out" ] && pass "kvirlan-cli check passes the installed base" \
  || fail "kvirlan-cli check said (exit $code): $out"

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

x_start -ac || { fail "Xvfb did not start"; finish; }
saved="$user_home/Documents/Narabotannoe.txt"
if open_app /usr/bin "${run_as[@]}"; then
  pass "the installed program opens its window"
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
if open_app /usr/bin "${run_as[@]}"; then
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
left=$(written_under_usr)
[ -z "$left" ] && pass "nothing was written under /usr" || fail "written under /usr: $left"

# --- purge ---------------------------------------------------------------------
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
if "${system[@]}" apt-get purge -y -q kvirlan >"$work/apt.log" 2>&1; then
  installed=""
  pass "apt-get purges the package"
else
  cat "$work/apt.log"
  fail "apt-get could not purge the package"
fi
dpkg-query -W -f='${Status}' kvirlan 2>/dev/null | grep -q 'ok installed' && fail "still installed"
left=$(for f in $files /usr/share/kvirlan /usr/share/doc/kvirlan; do [ -e "$f" ] && echo "$f"; done)
[ -z "$left" ] && pass "the purge left nothing of the package" || fail "left after the purge: $left"

finish
