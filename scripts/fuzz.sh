#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them.
#   scripts/fuzz.sh short          about a minute in all, for every test run
#   scripts/fuzz.sh long RUNS      RUNS executions of the store target
# The seeds come from the test fixtures and the sample base; findings kept
# under fuzz/regressions/<target>/ are replayed first, every time.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
mode=${1:-short}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target store_fuzz strtoint_fuzz

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/store" "$corpus/strtoint"
cp tests/ini/data/* resources/base.kvl "$corpus/store/" 2>/dev/null || true
printf '12' >"$corpus/strtoint/a"; printf '$FFFFFFFF' >"$corpus/strtoint/b"
printf ' -2147483648' >"$corpus/strtoint/c"; printf '0x1F' >"$corpus/strtoint/d"

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in store strtoint; do
  regressions=fuzz/regressions/$target
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    echo "fuzz: replaying $regressions"
    build/fuzz/fuzz/${target}_fuzz "$regressions"/*
  fi
done

case "$mode" in
  short)
    build/fuzz/fuzz/store_fuzz -max_total_time=40 -rss_limit_mb=2048 -max_len=4096 \
      -artifact_prefix="$root/build/fuzz/" "$corpus/store"
    build/fuzz/fuzz/strtoint_fuzz -max_total_time=20 -artifact_prefix="$root/build/fuzz/" \
      "$corpus/strtoint"
    ;;
  long)
    runs=${2:-10000000}
    build/fuzz/fuzz/store_fuzz -runs="$runs" -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$root/build/fuzz/" "$corpus/store"
    ;;
  *) echo "usage: $0 short | long [RUNS]" >&2; exit 2 ;;
esac
