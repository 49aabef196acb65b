#!/usr/bin/env bash
# The program as the desktop starts it: with a base named on its command line, as a file
# manager hands it a double-clicked *.kvl; driven by real keys, Enter and the keypad's Enter
# on the focused button and Tab between the buttons; and its window's class matched against
# the desktop entry's StartupWMClass, as launchers and task bars match them.
# Usage: open.sh PATH_TO_KVIRLAN DESKTOP_ENTRY
set -uo pipefail
program=$1
entry=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
command -v xprop >/dev/null || skip "xprop is missing (x11-utils)"
x_start || exit 1

# A copy with no base beside it, so that only the named base can give its phrase; the base is
# named relative to the folder the program starts in, with a blank in its name.
app="$work/app"
mkdir -p "$app" "$work/bases"
cp "$program" "$app/kvirlan"
printf "$base_text" >"$work/bases/my base.kvl"
app_cwd="$work/bases"
app_args=("my base.kvl")
if open_app "$app"; then
  pass "kvirlan 'my base.kvl' opens its window with no base beside it"
  class=$(xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
  wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
  [ -n "$class" ] && [ "$class" = "$wanted" ] \
    && pass "the window's class $class is the desktop entry's StartupWMClass" \
    || fail "the window's class is '$class', the desktop entry's StartupWMClass '$wanted'"

  # The focus opens on "Придумать": Enter, the keypad's Enter; five Tabs on to "Сохранить".
  xdotool windowfocus --sync "$win"
  for key in Return KP_Enter Tab Tab Tab Tab Tab Return; do
    xdotool key "$key"
    sleep 0.2
  done
  saved="$HOME/Documents/Narabotannoe.txt"
  wait_for 50 test -s "$saved"
  [ "$(od -An -tx1 <"$saved" 2>&1)" = "$(printf "$phrase$phrase" | od -An -tx1)" ] \
    && pass "Enter and the keypad's Enter made the named base's phrase twice, Enter saved them" \
    || fail "saved $(od -An -tx1 <"$saved" 2>&1)"
  # Back to "Выход", and the keypad's Enter.
  xdotool key shift+Tab
  sleep 0.2
  xdotool key KP_Enter
  expect_exit "the keypad's Enter on \"Выход\""
else
  fail "kvirlan 'my base.kvl': the main window did not appear"
fi

# A named base that is missing gets the box a missing base gets, before any window.
app_args=("gone.kvl")
if app_start "$app" '^Ошибка$'; then
  pass "a missing named base brings up the box \"Ошибка\""
  [ -z "$(xdotool search --onlyvisible --name '^Квирлан$' 2>/dev/null)" ] \
    && pass "the box comes before the main window is shown" \
    || fail "the main window is visible behind the box"
  dismiss "$found" || fail "the box did not go on Return"
else
  fail "no error box for a missing named base"
fi
expect_exit "a missing named base"

finish
