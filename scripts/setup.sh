#!/usr/bin/env bash
# Installs, only when missing, the Debian 12 packages that building and running the
# program need; with --test also those of the tests, benchmarks and fuzzing.
# Safe to run again; asks nothing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # the toolkit and its platform plugin for a real display
  qt6-base-dev qt6-qpa-plugins libgl-dev
  # the sans the window's texts are laid out in
  fonts-liberation fontconfig
  # Qt's own texts (context menus, standard buttons) in Russian
  qt6-translations-l10n
)
test_packages=(
  # formatting, the fuzzers' compiler and runtime
  git clang clang-format libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev libsimpleini-dev libinih-dev
  # the spelling check of the shipped base
  hunspell hunspell-ru
  # the end-to-end runs in a real X server
  xvfb xdotool x11-utils xauth util-linux x11-xserver-utils
  # ... and on a Wayland desktop nested in it
  weston qt6-wayland
  # a dark desktop (Qt's GTK theme with Adwaita's dark variant), and Debian's default sans
  # alone in place of the window's own sans
  qt6-gtk-platformtheme gnome-themes-extra fonts-dejavu-core
  # the package test: building the .deb the Debian way, checking it and the installed desktop
  # files, what the package itself recommends, and the MIME type as the desktop's tools see it
  dpkg-dev debhelper file lintian desktop-file-utils appstream man-db xdg-utils
  libfile-mimeinfo-perl
  # the editors whose highlighting of bases is tested: KSyntaxHighlighting's own command-line
  # highlighter, and Vim
  libkf5syntaxhighlighting-tools vim
)
[ "${1:-}" = --test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
