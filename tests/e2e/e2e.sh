#!/usr/bin/env bash
# Drives the real program under Xvfb with xdotool: making and saving phrases,
# the window's outline, dragging, "Выход", and a start without a base.
# Usage: e2e.sh PATH_TO_KVIRLAN
set -uo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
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

# --- a start without a base --------------------------------------------------
rm "$app/base.kvl"
if app_start "$app" '^Ошибка$'; then
  pass "without a base the box \"Ошибка\" comes up"
  [ -z "$(xdotool search --onlyvisible --name '^Квирлан$' 2>/dev/null)" ] \
    && pass "the box comes before the main window is shown" \
    || fail "the main window is visible behind the box"
  dismiss "$found" || fail "the box did not go on Return"
else
  fail "no error box without a base"
fi
expect_exit "without a base"

finish
