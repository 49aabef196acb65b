#!/usr/bin/env bash
# Drives the real program under Xvfb with xdotool. Usage: e2e.sh PATH_TO_KVIRLAN
set -uo pipefail
program=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
failures=0

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# A display of our own; -displayfd picks a free number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 3>"$work/display" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

# The program finds its base beside itself, so it runs from a folder of ours.
mkdir -p "$work/app"
cp "$program" "$work/app/kvirlan"
# One kind of two slots, one alternative each: the phrase is known in advance.
# "Кот" and " учёный" in Windows-1251.
printf '[Config]\r\nCount=1\r\n[1]\r\nname=Test\r\nCount=2\r\n[1.1]\r\nCount=1\r\n1=\xca\xee\xf2\r\n[1.2]\r\nCount=1\r\n1=" \xf3\xf7\xb8\xed\xfb\xe9"\r\n' \
  >"$work/app/base.kvl"
expected=$(printf '\xca\xee\xf2 \xf3\xf7\xb8\xed\xfb\xe9\r\n\xca\xee\xf2 \xf3\xf7\xb8\xed\xfb\xe9\r\n' | od -An -tx1)

wait_window() { # name -> window id
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Starts the program and waits for a window of that name; sets app_pid and
# found (the window's id). Now and then the X server refuses a new client
# outright: that start is tried again, and said so, rather than failing.
launch() { # name
  local attempt
  for attempt in 1 2 3; do
    (cd / && exec "$work/app/kvirlan") >"$work/program.log" 2>&1 &
    app_pid=$!
    found=$(wait_window "$1") && return 0
    kill -0 "$app_pid" 2>/dev/null || ! grep -q 'could not connect to display' "$work/program.log" \
      && { cat "$work/program.log"; return 1; }
    echo "note: the X server refused the program (start $attempt); starting it again"
    wait "$app_pid" 2>/dev/null
  done
  return 1
}

window_at() { # x y -> id of the top-level window under the point, 0 for none
  xdotool mousemove --sync "$1" "$2" 2>/dev/null || xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'
}

geometry() { # id -> "X Y"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y"
}

click_at() { # window-relative x y of window $win
  read -r wx wy < <(geometry "$win")
  xdotool mousemove "$((wx + $1))" "$((wy + $2))"
  sleep 0.2
  xdotool click 1
  sleep 0.5
}

# --- a normal run -----------------------------------------------------------
launch '^Квирлан$' || { fail "the main window did not appear"; exit 1; }
win=$found
sleep 0.5
read -r wx wy < <(geometry "$win")
pass "window $win at $wx,$wy"

# Press "Придумать" twice, then "Сохранить", by their layout positions.
click_at 52 327
click_at 52 327
click_at 135 327
if [ -f "$work/app/Narabotannoe.txt" ]; then
  actual=$(od -An -tx1 <"$work/app/Narabotannoe.txt")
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

# Dragging the picture (the title band) moves the window by the pointer's way.
xdotool mousemove "$((wx + 200))" "$((wy + 10))"; sleep 0.2
xdotool mousedown 1; sleep 0.2
xdotool mousemove "$((wx + 230))" "$((wy + 30))"; sleep 0.2
xdotool mousemove "$((wx + 260))" "$((wy + 50))"; sleep 0.2
xdotool mouseup 1; sleep 0.5
read -r nx ny < <(geometry "$win")
[ "$((nx - wx))" = 60 ] && [ "$((ny - wy))" = 40 ] && pass "dragging moved the window by 60,40" \
  || fail "window moved from $wx,$wy to $nx,$ny, expected +60,+40"

# A press on a button does not drag.
read -r wx wy < <(geometry "$win")
xdotool mousemove "$((wx + 52))" "$((wy + 327))"; sleep 0.2
xdotool mousedown 1; xdotool mousemove "$((wx + 90))" "$((wy + 360))"; sleep 0.2
xdotool mouseup 1; sleep 0.5
read -r nx ny < <(geometry "$win")
[ "$nx $ny" = "$wx $wy" ] && pass "a press on a button does not move the window" \
  || fail "the window moved on a button press"

# "Выход" ends the program with exit code 0.
click_at 218 327
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the program did not end on Выход"
else
  wait "$app_pid"; code=$?
  [ "$code" = 0 ] && pass "Выход ends the program with code 0" || fail "exit code $code"
fi
app_pid=""

# --- a start without a base --------------------------------------------------
rm "$work/app/base.kvl"
box=""
launch '^Ошибка$' && box=$found || fail "no error box without a base"
if [ -n "$box" ]; then
  main_shown=$(xdotool search --onlyvisible --name '^Квирлан$' 2>/dev/null | head -n1)
  [ -z "$main_shown" ] && pass "the box comes before the main window is shown" \
    || fail "the main window is visible behind the box"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key --clearmodifiers Return
fi
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the program did not end after the box"
else
  wait "$app_pid"; code=$?
  [ "$code" = 0 ] && pass "without a base the program ends with code 0" || fail "exit code $code"
fi
app_pid=""

exit $((failures > 0))
