#!/usr/bin/env bash
# Time from start to the shown window: the program against a bare Qt window
# and against a bare window with one line of text, each started RUNS times in a
# private Xvfb; the moment of showing is the MapNotify that xev sees on the
# root window. Prints the medians and the ratios. BASE is the dictionary base
# the program starts with: a file, or "large" or "huge" for the generated bases
# of about 4.5 MB and 45 MB (made by make_base beside bare_window); by default
# the base beside the program.
# On a machine busy with other work, run it at a real-time priority (chrt -f 1, as root), so
# that it measures starting rather than waiting for a core.
# Usage: startup.sh PATH_TO_KVIRLAN PATH_TO_BARE_WINDOW [RUNS] [BASE]
set -euo pipefail
program=$(realpath "$1")
bare=$(realpath "$2")
runs=${3:-30}
base=${4:-$(dirname "$program")/base.kvl}
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xsession.sh"
x_init

mkdir "$work/app"
cp "$program" "$work/app/kvirlan"
case $base in
  large | huge) "$(dirname "$bare")/make_base" "$base" "$work/app/base.kvl" ;;
  *) cp "$base" "$work/app/base.kvl" ;;
esac
echo "base: $base, $(stat -c %s "$work/app/base.kvl") bytes"
x_start

# Milliseconds from start to the first MapNotify of a new top-level window.
time_to_map() {
  local fifo=$work/events start now line pid
  rm -f "$fifo"; mkfifo "$fifo"
  xev -root -event substructure -event property >"$fifo" &
  local xev_pid=$!
  exec 4<"$fifo"
  # The clock starts once xev listens, which it shows by reporting a change of a root
  # property; a fixed sleep can end before it does on a busy machine, and its MapNotify is lost.
  local listening=""
  while [ -z "$listening" ]; do
    kill -0 "$xev_pid" 2>/dev/null || { echo "xev stopped" >&2; return 1; }
    xprop -root -f KVIRLAN_STARTUP_PROBE 8s -set KVIRLAN_STARTUP_PROBE "$RANDOM"
    while read -r -t 1 -u 4 line; do
      if [[ $line == PropertyNotify* ]]; then listening=yes; break; fi
    done
  done
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 &
  pid=$!
  while read -r -u 4 line; do
    if [[ $line == MapNotify* ]]; then now=$EPOCHREALTIME; break; fi
  done
  kill "$pid" "$xev_pid" 2>/dev/null; wait "$pid" "$xev_pid" 2>/dev/null || true
  exec 4<&-
  echo "$(( (${now/./} - ${start/./}) / 1000 ))"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

time_to_map "$bare" text >/dev/null; time_to_map "$work/app/kvirlan" >/dev/null   # warm the caches
for _ in $(seq "$runs"); do
  time_to_map "$bare" >>"$work/bare"
  time_to_map "$bare" text >>"$work/text"
  time_to_map "$work/app/kvirlan" >>"$work/kvirlan"
done
b=$(median <"$work/bare"); t=$(median <"$work/text"); k=$(median <"$work/kvirlan")
ratio() { awk "BEGIN{printf \"%.2f\", $1/$2}"; }
echo "medians of $runs runs: bare window $b ms, bare window with text $t ms, kvirlan $k ms"
echo "kvirlan / bare window: $(ratio "$k" "$b"); kvirlan / window with text: $(ratio "$k" "$t")"
