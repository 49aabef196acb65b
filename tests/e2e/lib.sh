# The harness the end-to-end scripts share: a private Xvfb, the program in a
# folder of its own with a small base, and xdotool by layout positions.
# Sourced by a script that has set `program`; sets work, win and app_pid.

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
win=""
failures=0
cleanup_extra=:

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  $cleanup_extra
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
skip() { echo "skip: $*"; }

# A display of our own; -displayfd picks a free number. Extra server options
# (such as -ac) may be given.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 \
    3>"$work/display" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  export QT_QPA_PLATFORM=xcb
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY
}

# One kind of two slots, one alternative each, so every phrase is known:
# "Кот" and " учёный" in Windows-1251.
base_text='[Config]\r\nCount=1\r\n[1]\r\nname=Test\r\nCount=2\r\n[1.1]\r\nCount=1\r\n1=\xca\xee\xf2\r\n[1.2]\r\nCount=1\r\n1=" \xf3\xf7\xb8\xed\xfb\xe9"\r\n'
phrase='\xca\xee\xf2 \xf3\xf7\xb8\xed\xfb\xe9\r\n'

# A folder holding the program and its base, as the program expects.
make_app() { # dir
  mkdir -p "$1"
  cp "$program" "$1/kvirlan"
  printf "$base_text" >"$1/base.kvl"
}

wait_window() { # name regex -> window id
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

alive() { kill -0 "$app_pid" 2>/dev/null; }

# Starts DIR/kvirlan, behind an optional command prefix, and waits for a
# window of that name; sets app_pid and found (the window's id). Now and then
# the X server refuses a new client outright: that start is tried again, and
# said so, rather than failing.
start_app() { # dir name [command prefix...]
  local dir=$1 name=$2 attempt
  shift 2
  for attempt in 1 2 3; do
    (cd / && exec "$@" "$dir/kvirlan") >"$work/start.log" 2>&1 &
    app_pid=$!
    found=$(wait_window "$name") && { cat "$work/start.log" >>"$work/program.log"; return 0; }
    cat "$work/start.log" >>"$work/program.log"
    alive || ! grep -q 'could not connect to display' "$work/start.log" && return 1
    echo "note: the X server refused the program (start $attempt); starting it again"
    wait "$app_pid" 2>/dev/null
  done
  return 1
}

# Waits for the program to end by itself and checks its exit code is 0.
expect_exit() { # what
  local code
  for _ in $(seq 50); do alive || break; sleep 0.1; done
  if alive; then
    fail "$1: the program did not end"
    kill "$app_pid" 2>/dev/null
  else
    wait "$app_pid"
    code=$?
    [ "$code" = 0 ] && pass "$1: the program ends with code 0" || fail "$1: exit code $code"
  fi
  app_pid=""
  win=""
}

is_visible() { # id
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# OK by its default button, then wait until the box has gone.
dismiss() { # id
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --clearmodifiers Return
  for _ in $(seq 50); do is_visible "$1" || return 0; sleep 0.1; done
  return 1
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

# The buttons, by their layout positions.
press_new() { click_at 52 327; }
press_save() { click_at 135 327; }
press_exit() { click_at 218 327; }
