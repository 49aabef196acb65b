#!/usr/bin/env bash
# The real program on a dense X11 screen, scaled by Qt (QT_SCALE_FACTOR) at 2, 1.5 and 1.25,
# without a compositor, where only the window's shape cuts it: the cut-out corner lies
# outside the window, the shape and the painted picture agree to the device pixel, at 2 the
# picture is the double-size drawing, and at fractional scales the fields keep their borders.
# Usage: hidpi.sh PATH_TO_KVIRLAN PATH_TO_SCREENPROBE RESOURCES_DIR
set -uo pipefail
program=$1
probe=$2
resources=$3
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v xsetroot >/dev/null || skip "xsetroot is not installed (x11-xserver-utils)"
# The desktop is magenta, which the picture never shows; -noreset keeps it when the last
# client leaves.
x_start -noreset || exit 1
xsetroot -solid '#ff00ff'
"$probe" grab "$work/before.png" || { fail "no screenshot"; finish; }

# A logical coordinate of the window in device pixels at the present scale.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s }'; }

app="$work/app"
make_app "$app"
for scale in 2 1.5 1.25; do
  if ! open_app "$app" env QT_SCALE_FACTOR="$scale"; then
    fail "at scale $scale the window did not appear"
    continue
  fi
  read -r wx wy < <(geometry "$win")
  corner=$(window_at "$((wx + 1))" "$((wy + 1))")
  body=$(window_at "$((wx + $(px 135)))" "$((wy + $(px 200))))")
  [ "$body" = "$win" ] && pass "scale $scale: the body belongs to the window" \
    || fail "scale $scale: the body point is $body, not $win"
  [ "$corner" != "$win" ] && pass "scale $scale: the cut-out corner is outside the window" \
    || fail "scale $scale: the corner belongs to the window"
  xdotool mousemove 0 0
  sleep 0.3
  "$probe" grab "$work/shot.png"
  "$probe" cut "$work/shot.png" "$work/before.png" "$resources/background.png" "$wx" "$wy" \
    "$scale" && pass "scale $scale: shape and picture agree to the device pixel" \
    || fail "scale $scale: shape and picture disagree"
  if [ "$scale" = 2 ]; then
    "$probe" match "$work/shot.png" "$resources/background@2x.png" "$wx" "$wy" \
      && pass "scale 2: the picture is the double-size drawing" \
      || fail "scale 2: the picture is not the double-size drawing"
  else
    for field in "8 161 254 105 the list" "8 287 254 21 the field"; do
      read -r left top width height name <<<"$field"
      "$probe" edges "$work/shot.png" "$wx" "$wy" "$scale" "$left" "$top" "$width" "$height" \
        && pass "scale $scale: $name has all four borders" \
        || fail "scale $scale: $name lost a border"
    done
  fi
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=""
done

finish
