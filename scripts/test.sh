#!/usr/bin/env bash
# Builds and runs every test: the normal build with warnings as errors (unit,
# widget and end-to-end tests), the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzz target.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

scripts/setup.sh
jobs=$(nproc)

# Runs one build's tests; the count of passed tests goes into the summary.
passed=0
run_tests() { # build dir
  ctest --test-dir "$1" --output-on-failure -j "$jobs" | tee "$1/ctest.log"
  passed=$((passed + $(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$1/ctest.log")))
}

echo "== build: warnings as errors, tests and benchmarks"
cmake -S . -B build/test -G Ninja -DKVIRLAN_WERROR=ON -DKVIRLAN_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
run_tests build/test

echo "== build: AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVIRLAN_WERROR=ON \
  -DKVIRLAN_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
run_tests build/asan

echo "== fuzz: a short run of every target"
scripts/fuzz.sh short
passed=$((passed + 2))

echo "summary: $passed passed, 0 failed"
