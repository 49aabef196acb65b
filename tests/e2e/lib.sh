# What the end-to-end tests share on top of the X harness: results, a small base whose
# every phrase is known, and a folder holding the program beside its base.
# Sourced by a test script that has set `program`.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xsession.sh"
x_init

# A test that cannot run here exits with this code; ctest reports it as skipped.
readonly kSkipped=77
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
skip() { echo "skipped: $*"; exit "$kSkipped"; }
# Ends the test: 1 when any check failed, else 0.
finish() {
  if ((failures > 0)) && [ -s "$work/program.log" ]; then
    echo "--- the program's output"
    cat "$work/program.log"
  fi
  exit $((failures > 0))
}

# Every test runs with a home and data folders of its own, so that a base installed on
# the machine, or one of the user's, never stands in for the one the test expects.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$work/none"
export XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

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

# Starts DIR/kvirlan (behind an optional command prefix) and waits for its main window;
# sets win.
open_app() { # dir [command prefix...]
  app_start "$1" '^Квирлан$' "${@:2}" || return 1
  win=$found
  sleep 0.5
}

# The pointer moves to a point of the screen.
window_at() { # x y -> id of the top-level window under the point
  xdotool mousemove --sync "$1" "$2" 2>/dev/null || xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'
}

# Waits for the program to end by itself and checks its exit code is 0.
expect_exit() { # what
  local code
  wait_for 50 eval '! alive'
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
