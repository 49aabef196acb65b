#!/usr/bin/env bash
# Builds and runs every test, each suite from its preset:
#   format   every tracked C++ file as clang-format would write it
#   test     unit, widget (offscreen) and end-to-end (Xvfb) tests, warnings as errors
#   package  the .deb of debian/ (dpkg-buildpackage): lintian, installed with apt-get, run as
#            an ordinary user under Xvfb, purged (needs root; skipped elsewhere)
#   asan     the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz     a short run of every fuzz target, after replaying its kept findings
# Stops at the first suite that fails, with a non-zero exit. The closing line names the suites
# that passed and, per suite, the tests that were skipped (what could not be staged here).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/setup.sh --test
jobs=$(nproc)
suites=()
skipped=()

echo "== format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
suites+=(format)

# The tests a ctest JUnit report marks as not run (skipped), one name a line: a test that
# exited 77 or one that gtest skipped. ctest writes each testcase as one line with its name
# first and its status last.
skipped_in() { # junit-file
  sed -n 's/^[[:space:]]*<testcase name="\([^"]*\)".* status="notrun".*/\1/p' "$1" |
    sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g'
}

run_preset() { # preset
  echo "== $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  local report=$PWD/build/$1/junit.xml
  ctest --preset "$1" -j "$jobs" --output-junit "$report"
  suites+=("$1")
  local names
  names=$(skipped_in "$report" | tr '\n' ' ')
  [ -z "$names" ] || skipped+=("$1: ${names% }")
}

run_preset test

echo "== package"
code=0
JOBS=$jobs bash tests/package/package.sh || code=$?
case $code in
  0) suites+=(package) ;;
  77) skipped+=("package: the whole suite") ;;
  *) exit "$code" ;;
esac

run_preset asan

echo "== fuzz"
scripts/fuzz.sh short
suites+=(fuzz)

summary="every suite passed: ${suites[*]}"
for entry in "${skipped[@]}"; do
  summary+="; skipped in $entry"
done
echo "$summary"
