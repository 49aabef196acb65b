# The X harness every script shares: a private Xvfb, the program started in a folder of
# its own, its windows found by name, and the window's buttons pressed by their places.
# Source it, then call x_init once; everything it starts is stopped on exit.
#   x_init                      a work folder ($work) and the cleanup on exit
#   x_start [Xvfb options...]   a server on a free display; sets DISPLAY
#   wayland_start               a Wayland compositor shown in that server; sets WAYLAND_DISPLAY
#   app_start DIR NAME [prefix...]   DIR/kvirlan, waits for a window named NAME; sets app_pid, found
#                               (the program's arguments are app_args, its folder app_cwd)
#   press_new | press_save | press_exit   click the buttons of window $win

# The buttons' middles in window coordinates, as the form lays them out.
readonly kButtonNew="52 327"
readonly kButtonSave="135 327"
readonly kButtonExit="218 327"

work=""
xvfb_pid=""
weston_pid=""
app_pid=""
win=""
found=""
# Further cleanup a script needs (a command name), run before the server stops.
cleanup_extra=:
# The arguments app_start gives the program, and the folder it starts it in.
app_args=()
app_cwd=/

x_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  $cleanup_extra
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
}

x_init() {
  work=$(mktemp -d)
  trap x_cleanup EXIT
}

# Polls a command until it succeeds, every 0.1 s for at most `tenths` tries.
wait_for() { # tenths command...
  local tries=$1
  shift
  for ((; tries > 0; tries--)); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A display of our own: -displayfd makes the server pick a free number and print it
# once it accepts clients, so no fixed display and no sleep.
x_start() { # [Xvfb options...]
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 \
    3>"$work/display" &
  xvfb_pid=$!
  if ! wait_for 100 test -s "$work/display"; then
    echo "Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
  export QT_QPA_PLATFORM=xcb
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY
}

# A Wayland desktop inside the X server of x_start: weston's X11 back end shows its output as
# one X window over the whole screen, so X screenshots show what it composited, and the X
# pointer moved over it is weston's pointer, at the same coordinates. Programs started
# afterwards use it (QT_QPA_PLATFORM=wayland). Returns 1 when weston cannot start here.
wayland_start() {
  local socket=kvirlan-wayland
  weston --backend=x11-backend.so --socket="$socket" --no-config --idle-time=0 --use-pixman \
    --width=1024 --height=768 >"$work/weston.log" 2>&1 &
  weston_pid=$!
  if ! wait_for 100 test -S "$XDG_RUNTIME_DIR/$socket" ||
    ! wait_for 100 eval 'xwininfo -root -tree | grep "\"Weston Compositor" >/dev/null'; then
    echo "weston did not start" >&2
    cat "$work/weston.log" >&2
    return 1
  fi
  # Weston follows the X pointer by its moves, not by its place, and lets the first move
  # go: driven into the top-left corner, both pointers meet there and move together after.
  local corner
  for corner in "1023 767" "0 0" "0 0"; do
    xdotool mousemove $corner
    sleep 0.2
  done
  export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
}

# Prints the id of a visible window whose name matches the regex, waiting up to 10 s.
wait_window() { # name-regex
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

alive() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; }

# Starts DIR/kvirlan with app_args from app_cwd, behind an optional command prefix, and waits
# for a window of that name; sets app_pid and found. Now and then the X server refuses a new client
# outright: that start is tried again, and said so, rather than failing.
app_start() { # dir name-regex [command prefix...]
  local dir=$1 name=$2 attempt
  shift 2
  for attempt in 1 2 3; do
    (cd "$app_cwd" && exec "$@" "$dir/kvirlan" "${app_args[@]}") >"$work/start.log" 2>&1 &
    app_pid=$!
    found=$(wait_window "$name") && { cat "$work/start.log" >>"$work/program.log"; return 0; }
    cat "$work/start.log" >>"$work/program.log"
    alive || ! grep -q 'could not connect to display' "$work/start.log" && return 1
    echo "note: the X server refused the program (start $attempt); starting it again"
    wait "$app_pid" 2>/dev/null
  done
  return 1
}

is_visible() { # id
  xwininfo -id "$1" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null
}

# OK by its default button, then wait until the box has gone.
dismiss() { # id
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --clearmodifiers Return
  wait_for 50 eval '! is_visible '"$1"
}

geometry() { # id -> "X Y"
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y"
}

# Clicks a point of window $win given in window coordinates.
click_at() { # x y
  local wx wy
  read -r wx wy < <(geometry "$win")
  xdotool mousemove "$((wx + $1))" "$((wy + $2))"
  sleep 0.2
  xdotool click 1
  sleep 0.5
}

press_new() { click_at $kButtonNew; }
press_save() { click_at $kButtonSave; }
press_exit() { click_at $kButtonExit; }
