#!/usr/bin/env bash
# Remakes docs/screenshot.png: the real window under Xvfb with a few phrases made.
# Needs imagemagick (import) and x11-xserver-utils (xsetroot) besides what setup installs.
# Usage: scripts/screenshot.sh PATH_TO_KVIRLAN
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$(realpath "$1")
source scripts/lib/xsession.sh
x_init
mkdir "$work/app" && cp "$program" resources/base.kvl "$work/app/"

x_start
xsetroot -solid '#6f8fae'
app_start "$work/app" '^Квирлан$'
win=$found
sleep 0.5
for _ in 1 2 3 4 5 6; do press_new; done
click_at 140 128
xdotool key Down Down Return
sleep 0.3
for _ in 1 2 3; do press_new; done
read -r X Y < <(geometry "$win")
xdotool mousemove "$((X + 170))" "$((Y + 52))"
sleep 0.5
import -window root -crop "290x370+$((X - 10))+$((Y - 10))" +repage docs/screenshot.png
echo "docs/screenshot.png written"
