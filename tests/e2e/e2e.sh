#!/usr/bin/env bash
# Drives the real program under Xvfb with xdotool: making and saving phrases,
# the window's outline, dragging, "Выход", a folder name in another code page,
# a start without a base; and the command line without any display.
# Usage: e2e.sh PATH_TO_KVIRLAN
set -uo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# --- the command line, with no display at all ----------------------------------
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
out=$("${no_display[@]}" "$program" --version 2>"$work/err")
code=$?
[ "$code" = 0 ] && [[ "$out" =~ ^kvirlan\ [0-9.]+$ ]] && [ ! -s "$work/err" ] \
  && pass "--version prints \"$out\" without a display" || fail "--version: code $code, \"$out\""
"${no_display[@]}" "$program" --help >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 0 ] && grep -q -- --version "$work/out" && pass "--help prints the usage without a display" \
  || fail "--help: code $code"
"${no_display[@]}" "$program" --bogus >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 2 ] && [ ! -s "$work/out" ] && [ "$(wc -l <"$work/err")" = 1 ] \
  && pass "an unknown option: exit 2 and one line: $(cat "$work/err")" \
  || fail "an unknown option: code $code, said $(cat "$work/out" "$work/err")"

x_start || exit 1

# --- a normal run -----------------------------------------------------------
app="$work/app"
make_app "$app"
open_app "$app" || { fail "the main window did not appear"; finish; }
read -r wx wy < <(geometry "$win")
pass "window $win at $wx,$wy"

press_new
press_new
press_save
expected=$(printf "$phrase$phrase" | od -An -tx1)
if [ -f "$app/Narabotannoe.txt" ]; then
  actual=$(od -An -tx1 <"$app/Narabotannoe.txt")
  [ "$actual" = "$expected" ] && pass "saved file holds the two phrases byte for byte" \
    || fail "saved bytes differ: $actual"
else
  fail "Narabotannoe.txt was not written"
fi

# The outline: the top-left corner is cut out, the body is not.
read -r wx wy < <(geometry "$win")
corner=$(window_at "$((wx + 1))" "$((wy + 1))")
body=$(window_at "$((wx + 135))" "$((wy + 200))")
[ "$body" = "$win" ] && pass "the body belongs to the window" || fail "body point is $body, not $win"
[ "$corner" != "$win" ] && pass "the cut-out corner does not belong to the window" \
  || fail "the corner belongs to the window"

# Dragging from (x0, y0) by two steps of (dx, dy); prints the window's move.
drag_by() { # window-relative x0 y0, dx dy
  read -r wx wy < <(geometry "$win")
  xdotool mousemove "$((wx + $1))" "$((wy + $2))"; sleep 0.2
  xdotool mousedown 1; sleep 0.2
  xdotool mousemove "$((wx + $1 + $3))" "$((wy + $2 + $4))"; sleep 0.2
  xdotool mousemove "$((wx + $1 + 2 * $3))" "$((wy + $2 + 2 * $4))"; sleep 0.2
  xdotool mouseup 1; sleep 0.5
  read -r nx ny < <(geometry "$win")
  echo "$((nx - wx)) $((ny - wy))"
}
moved=$(drag_by 200 10 30 20)
[ "$moved" = "60 40" ] && pass "dragging the picture moved the window by 60,40" \
  || fail "dragging the picture moved the window by $moved, expected 60 40"
moved=$(drag_by 52 327 20 15)
[ "$moved" = "0 0" ] && pass "a press on a button does not move the window" \
  || fail "a press on a button moved the window by $moved"

press_exit
expect_exit "Выход"

# --- a folder whose name is not UTF-8 (Прог in Windows-1251) --------------------
odd="$work/$(printf '\xcf\xf0\xee\xe3')"
make_app "$odd"
if open_app "$odd"; then
  press_new
  press_save
  wait_for 50 test -s "$odd/Narabotannoe.txt"
  [ "$(od -An -tx1 <"$odd/Narabotannoe.txt" 2>&1)" = "$(printf "$phrase" | od -An -tx1)" ] \
    && pass "from a Windows-1251 folder the base beside the program is read and the list saved there" \
    || fail "the Windows-1251 folder: saved $(od -An -tx1 <"$odd/Narabotannoe.txt" 2>&1)"
  press_exit
  expect_exit "the Windows-1251 folder"
else
  fail "the Windows-1251 folder: the main window did not appear"
fi

# --- a start without a base --------------------------------------------------
rm "$app/base.kvl"
if app_start "$app" '^Ошибка$'; then
  pass "without a base the box \"Ошибка\" comes up"
  for place in "$app/base.kvl" "$XDG_DATA_HOME/kvirlan/base.kvl" "$XDG_DATA_DIRS/kvirlan/base.kvl"; do
    grep -qxF "  $place" "$work/program.log" && pass "standard error lists $place" \
      || fail "standard error does not list $place"
  done
  [ -z "$(xdotool search --onlyvisible --name '^Квирлан$' 2>/dev/null)" ] \
    && pass "the box comes before the main window is shown" \
    || fail "the main window is visible behind the box"
  dismiss "$found" || fail "the box did not go on Return"
else
  fail "no error box without a base"
fi
expect_exit "without a base"

finish
