#!/usr/bin/env bash
# The real program on a Wayland desktop: weston nested in Xvfb. There the window's shape only
# stops the mouse, so what lies behind shows through the cut-out only if the window paints
# it transparent; and the window moves only by the compositor's own move.
# Usage: wayland.sh PATH_TO_KVIRLAN PATH_TO_SCREENPROBE RESOURCES_DIR
set -uo pipefail
program=$1
probe=$2
picture=$3/background.png
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v weston >/dev/null || skip "weston is not installed"
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1 || skip "Qt's Wayland plugin is not installed"
x_start || exit 1
wayland_start || skip "weston cannot start here"
# The compositor draws the pointer into its output: it waits in a corner while the screen
# is looked at.
park_pointer() { xdotool mousemove 1020 760; sleep 0.3; }
# The desktop as it is before the window comes, to see through the cut-out.
park_pointer
sleep 1
"$probe" grab "$work/before.png" || { fail "no screenshot"; finish; }

# Prints "X Y" of the window on the screen, waiting up to 10 s for it to show.
locate_window() {
  for _ in $(seq 20); do
    "$probe" grab "$work/shot.png" && "$probe" locate "$work/shot.png" "$picture" 2>/dev/null &&
      return 0
    sleep 0.5
  done
  return 1
}

app="$work/app"
make_app "$app"
(cd / && exec "$app/kvirlan") >>"$work/program.log" 2>&1 &
app_pid=$!
if ! position=$(locate_window); then
  fail "the window did not show on the Wayland desktop"
  finish
fi
read -r wx wy <<<"$position"
pass "the window shows at $wx,$wy"

if "$probe" cut "$work/shot.png" "$work/before.png" "$picture" "$wx" "$wy" 1; then
  pass "the corners and the ring around the face show the desktop, no key colour"
else
  fail "the cut-out is not see-through"
fi

# Dragging the title band by two steps of (30, 20): the compositor moves the window.
xdotool mousemove "$((wx + 200))" "$((wy + 10))"; sleep 0.3
xdotool mousedown 1; sleep 0.3
xdotool mousemove "$((wx + 230))" "$((wy + 30))"; sleep 0.3
xdotool mousemove "$((wx + 260))" "$((wy + 50))"; sleep 0.3
xdotool mouseup 1; sleep 0.5
park_pointer
read -r nx ny < <(locate_window)
if [ "${nx:-}" = "$((wx + 60))" ] && [ "${ny:-}" = "$((wy + 40))" ]; then
  pass "dragging the picture moved the window by 60,40"
else
  fail "after dragging by 60,40 the window is at ${nx:-nowhere},${ny:-} (was $wx,$wy)"
fi

# "Выход" in its new place ends the program: the window takes clicks after the move.
xdotool mousemove "$((nx + 218))" "$((ny + 327))"; sleep 0.5
xdotool mousedown 1; sleep 0.2
xdotool mouseup 1
expect_exit "Выход on Wayland"

finish
