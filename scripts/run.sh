#!/usr/bin/env bash
# Builds the program and starts it with the sample base beside it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kvirlan

program=build/release/bin/kvirlan
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<TXT
Kvirlan is built: $program (with base.kvl beside it).
There is no display here to show its window. Start it from a desktop session,
or over SSH with X forwarding (ssh -X), or inside a virtual X server:
  xvfb-run -s '-screen 0 1024x768x24' $program
TXT
  exit 1
fi
exec "$program"
