#!/usr/bin/env bash
# Remakes docs/screenshot.png: the real window under Xvfb with a few phrases
# made. Needs imagemagick (import) and x11-xserver-utils (xsetroot) besides
# what setup installs. Usage: scripts/screenshot.sh PATH_TO_KVIRLAN
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$(realpath "$1")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/app" && cp "$program" resources/base.kvl "$work/app/"

Xvfb :77 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=:77 XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
xsetroot -solid '#6f8fae'
"$work/app/kvirlan" >/dev/null 2>&1 &
sleep 1.5
win=$(xdotool search --onlyvisible --name 'Квирлан' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$win")"
press() { xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1; sleep 0.3; }
for _ in 1 2 3 4 5 6; do press 52 327; done
press 140 128; xdotool key Down Down Return; sleep 0.3
for _ in 1 2 3; do press 52 327; done
xdotool mousemove "$((X + 170))" "$((Y + 52))"; sleep 0.5
import -window root -crop "290x370+$((X - 10))+$((Y - 10))" +repage docs/screenshot.png
echo "docs/screenshot.png written"
