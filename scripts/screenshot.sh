#!/usr/bin/env bash
# Remakes docs/screenshot.png: the real window under Xvfb with a few phrases made; with
# --dark, docs/screenshot-dark.png: the same on a dark desktop (Qt's GTK theme in Adwaita's
# dark variant, from qt6-gtk-platformtheme and gnome-themes-extra).
# Needs imagemagick (import) and x11-xserver-utils (xsetroot) besides what setup installs.
# Usage: scripts/screenshot.sh PATH_TO_KVIRLAN [--dark]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$(realpath "$1")
out=docs/screenshot.png
desktop='#6f8fae'
if [ "${2:-}" = --dark ]; then
  out=docs/screenshot-dark.png
  desktop='#242424'
  export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
fi
source scripts/lib/xsession.sh
x_init
mkdir "$work/app" && cp "$program" resources/base.kvl "$work/app/"

# -noreset: the server keeps the desktop's colour when xsetroot, its last client, leaves.
x_start -noreset
xsetroot -solid "$desktop"
app_start "$work/app" '^Квирлан$'
win=$found
sleep 0.5
for _ in 1 2 3 4 5 6; do press_new; done
click_at 140 128
xdotool key Down Down Return
sleep 0.3
for _ in 1 2 3; do press_new; done
read -r X Y < <(geometry "$win")
crop="290x370+$((X - 10))+$((Y - 10))"
if [ "$out" = docs/screenshot-dark.png ]; then
  # The phrase field's menu, in the desktop's dark colours and in Russian, beside the
  # window that keeps its own light look.
  xdotool mousemove "$((X + 60))" "$((Y + 297))"
  sleep 0.2
  xdotool click 3
  crop="430x470+$((X - 10))+$((Y - 10))"
else
  xdotool mousemove "$((X + 170))" "$((Y + 52))"
fi
sleep 0.5
import -window root -crop "$crop" +repage "$out"
echo "$out written"
