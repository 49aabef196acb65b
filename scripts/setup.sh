#!/usr/bin/env bash
# Installs, only when missing, every Debian 12 package that building, running
# and testing the program needs. Safe to run again; asks nothing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # the toolkit and its platform plugins (xcb for a real display, offscreen for tests)
  qt6-base-dev qt6-qpa-plugins libgl-dev
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev libsimpleini-dev libinih-dev
  # the spelling check of the shipped base
  hunspell hunspell-ru
  # the end-to-end run in a real X server
  xvfb xdotool x11-utils xauth
  # the sans that stands in for the design font
  fonts-liberation fontconfig
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
