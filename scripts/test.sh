#!/usr/bin/env bash
# Builds and runs every test, each suite from its preset:
#   format   every tracked C++ file as clang-format would write it
#   test     unit, widget (offscreen) and end-to-end (Xvfb) tests, warnings as errors
#   asan     the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz     a short run of every fuzz target, after replaying its kept findings
# Stops at the first suite that fails, with a non-zero exit.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/setup.sh --test
jobs=$(nproc)
suites=()

echo "== format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
suites+=(format)

for preset in test asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  suites+=("$preset")
done

echo "== fuzz"
scripts/fuzz.sh short
suites+=(fuzz)

echo "every suite passed: ${suites[*]}"
