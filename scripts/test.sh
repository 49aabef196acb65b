#!/usr/bin/env bash
# Builds and runs every test, each suite from its preset:
#   format   every tracked C++ file as clang-format would write it
#   test     unit, widget (offscreen) and end-to-end (Xvfb) tests, warnings as errors
#   package  the .deb of debian/ (dpkg-buildpackage): lintian, installed with apt-get, run as
#            an ordinary user under Xvfb, purged (needs root; skipped elsewhere)
#   asan     the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz     a short run of every fuzz target, after replaying its kept findings
# Stops at the first suite that fails, with a non-zero exit.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/setup.sh --test
jobs=$(nproc)
suites=()
skipped=()

echo "== format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
suites+=(format)

run_preset() { # preset
  echo "== $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
  suites+=("$1")
}

run_preset test

echo "== package"
code=0
JOBS=$jobs bash tests/package/package.sh || code=$?
case $code in
  0) suites+=(package) ;;
  77) skipped+=(package) ;;
  *) exit "$code" ;;
esac

run_preset asan

echo "== fuzz"
scripts/fuzz.sh short
suites+=(fuzz)

echo "every suite passed: ${suites[*]}${skipped[*]:+ (skipped: ${skipped[*]})}"
