#!/usr/bin/env bash
# Faults survived by the real program under Xvfb, driven with xdotool, one scenario a run:
#   files        the base deleted while it runs, saving over a read-only file, saving after
#                its directory is gone
#   disk-full    saving on a full disk
#   unreadable   a base its user cannot read
# Usage: faults.sh PATH_TO_KVIRLAN SCENARIO
set -uo pipefail
program=$1
scenario=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
mounted=""
cleanup_extra=unmount
unmount() { [ -n "$mounted" ] && umount -l "$mounted" 2>/dev/null; }

# The unprivileged user of the last case must reach the program's folder.
chmod 755 "$work"
# Access control is off (-ac) so that a program started as another user may
# connect; the server listens on local sockets only.
x_start -ac || exit 1

# Saves, and waits until the file holds exactly `count` phrases of the base,
# each with CR LF. A file that holds them already is removed first, so that
# only this save can make it so.
saves_phrases() { # file count
  local expected="$work/expected" i
  : >"$expected"
  for ((i = 0; i < $2; i++)); do printf "$phrase" >>"$expected"; done
  cmp -s "$1" "$expected" 2>/dev/null && rm -f "$1"
  press_save
  for _ in $(seq 50); do
    cmp -s "$1" "$expected" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The exception display takes the program's title, as the main window does,
# so a box is any visible window of that name other than the main window.
wait_box() { # name regex -> id of a visible window so named that is not $win
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [ "$id" != "$win" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# A press expected to bring up a box: checks it, dismisses it and checks that
# the program is still there.
expect_box() { # what name-regex
  local box
  if box=$(wait_box "$2"); then
    pass "$1: the box \"$(xdotool getwindowname "$box")\" comes up"
    dismiss "$box" || fail "$1: the box did not go on Return"
  else
    fail "$1: no box"
  fi
  alive && is_visible "$win" && pass "$1: the program goes on" || fail "$1: the program is gone"
}

# "Выход" ends the program with exit code 0.
exit_app() { # what
  press_exit
  expect_exit "$1: Выход"
}

leftovers() { # dir -> temporary files a save left beside its target
  find "$1" -maxdepth 1 -name '.Narabotannoe.txt.*' 2>/dev/null
}

# --- the base deleted, a read-only target, the directory removed --------------
scenario_files() {
app="$work/app"
out="$app/Narabotannoe.txt"
make_app "$app"
open_app "$app" || { fail "the main window did not appear"; return; }
press_new
saves_phrases "$out" 1 && pass "a phrase is made and saved" || fail "the first save is wrong"

# (a) Each press without the base shows the message and adds nothing.
mv "$app/base.kvl" "$work/base.away"
press_new
expect_box "base deleted, first press" '^Ошибка$'
press_new
expect_box "base deleted, second press" '^Ошибка$'
saves_phrases "$out" 1 && pass "presses without the base added nothing" \
  || fail "presses without the base changed the list"
mv "$work/base.away" "$app/base.kvl"
press_new
saves_phrases "$out" 2 && pass "with the base back, a press makes a phrase again" \
  || fail "no phrase after the base came back"

# (b) A target without write bits is refused, even for root; the old file stays.
chmod 0444 "$out"
cp -p "$out" "$work/before"
press_new
press_save
expect_box "save over a read-only file" '^Квирлан$'
cmp -s "$out" "$work/before" && pass "the read-only file is byte-identical" \
  || fail "the read-only file changed"
[ "$(stat -c %a "$out")" = 444 ] && pass "the read-only file keeps its mode" \
  || fail "the read-only file's mode is $(stat -c %a "$out")"
[ -z "$(leftovers "$app")" ] && pass "no temporary file is left" || fail "left: $(leftovers "$app")"
chmod 0644 "$out"
press_new
saves_phrases "$out" 4 && pass "once writable, a save holds every phrase" \
  || fail "the save after chmod 644 is wrong"

# (c) The program's directory removed: the box, then the program goes on.
rm -rf "$app"
press_save
expect_box "save after the directory is removed" '^Квирлан$'
[ ! -e "$app" ] && pass "the save recreated nothing" || fail "the directory came back"
press_new
expect_box "press after the directory is removed" '^Ошибка$'
exit_app "without its directory"
}

# --- (d) the disk full --------------------------------------------------------
scenario_disk_full() {
# The program must run from the full file system, so it is sized for the
# program and the base with room to spare, then filled.
full="$work/full"
mkdir -p "$full"
size_k=$(($(stat -c %s "$program") / 1024 + 512))
if mount -t tmpfs -o "size=${size_k}k,mode=0755" tmpfs "$full" 2>"$work/mount.log"; then
  mounted=$full
  make_app "$full"
  out="$full/Narabotannoe.txt"
  if open_app "$full"; then
    press_new
    saves_phrases "$out" 1 && pass "disk full: the first save is written" || fail "disk full: first save"
    cp "$out" "$work/before"
    # Fill every page; the last partial block is refused too.
    dd if=/dev/zero of="$full/filler" bs=4096 >/dev/null 2>&1
    dd if=/dev/zero of="$full/filler2" bs=1 >/dev/null 2>&1
    [ "$(stat -f -c %a "$full")" = 0 ] && pass "disk full: no free block is left" \
      || fail "disk full: $(stat -f -c %a "$full") blocks still free"
    press_new
    press_save
    expect_box "save on a full disk" '^Квирлан$'
    cmp -s "$out" "$work/before" && pass "disk full: the old file is intact" \
      || fail "disk full: the old file changed"
    [ -z "$(leftovers "$full")" ] && pass "disk full: no temporary file is left" \
      || fail "disk full: left $(leftovers "$full")"
    rm -f "$full/filler" "$full/filler2"
    press_new
    saves_phrases "$out" 3 && pass "disk full: with room again, a save holds every phrase" \
      || fail "disk full: the save after freeing room is wrong"
    exit_app "disk full"
  else
    fail "disk full: the main window did not appear"
  fi
  umount "$full" && mounted=""
else
  skip "disk full: cannot mount a tmpfs here ($(head -c 200 "$work/mount.log"))"
fi
}

# --- (e) a base its user cannot read --------------------------------------------
scenario_unreadable() {
# Root reads anything, so as root the program runs as the unprivileged user
# 65534 from a folder of that user's, with a base of root's of mode 0000.
run_as=()
nobody="$work/nobody"
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null; then
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups
      env HOME="$nobody/home" XDG_RUNTIME_DIR="$nobody/runtime")
  else
    run_as=(none)
  fi
fi
if [ "${run_as[0]:-}" = none ]; then
  skip "unreadable base: setpriv is missing, cannot run as another user"
else
  make_app "$nobody"
  chmod 0755 "$nobody/kvirlan"
  chmod 0000 "$nobody/base.kvl"
  if [ "$(id -u)" = 0 ]; then
    mkdir -p "$nobody/home" && mkdir -m 700 "$nobody/runtime"
    chown 65534:65534 "$nobody" "$nobody/home" "$nobody/runtime"
    # A sanitizer build reads its suppressions at exit: give that user a copy
    # it can read, wherever the clone lies.
    if [ -n "${LSAN_OPTIONS:-}" ]; then
      cp "$(dirname "${BASH_SOURCE[0]}")/../lsan.supp" "$nobody/lsan.supp"
      chmod 644 "$nobody/lsan.supp"
      run_as+=(LSAN_OPTIONS="suppressions=$nobody/lsan.supp:print_suppressions=0")
    fi
  fi
  out="$nobody/Narabotannoe.txt"
  # The refusal is named before the window shows; once the box is closed the window opens.
  if app_start "$nobody" '^Ошибка$' "${run_as[@]}"; then
    pass "unreadable base: the box \"Ошибка\" comes up at start"
    user=$(stat -c %u "/proc/$app_pid")
    [ "$(id -u)" != 0 ] || [ "$user" = 65534 ] && pass "unreadable base: the program runs as uid $user" \
      || fail "unreadable base: the program runs as uid $user, not 65534"
    dismiss "$found" || fail "unreadable base: the box did not go on Return"
  else
    fail "unreadable base: no box at start"
  fi
  if win=$(wait_window '^Квирлан$'); then
    pass "unreadable base: the window comes up"
    sleep 0.5
    press_new
    if box=$(wait_window '^Ошибка$'); then
      pass "unreadable base: a press names the refusal again"
      dismiss "$box" || fail "unreadable base: the box did not go on Return"
    else
      fail "unreadable base: a press brought up no box"
    fi
    press_save
    for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
    if [ -f "$out" ] && [ "$(od -An -tx1 <"$out" | tr -d ' \n')" = 0d0a ]; then
      pass "unreadable base: the press appended an empty phrase (the file is CR LF alone)"
    else
      fail "unreadable base: saved $(od -An -tx1 <"$out" 2>&1)"
    fi
    exit_app "unreadable base"
  else
    fail "unreadable base: the main window did not appear"
  fi
fi
}

case "$scenario" in
  files) scenario_files ;;
  disk-full) scenario_disk_full ;;
  unreadable) scenario_unreadable ;;
  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
finish
