#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, clang) and runs every one of them:
#   scripts/fuzz.sh short [TARGET...]        about a minute in all, for every test run;
#                                            new inputs are thrown away, the kept corpus
#                                            is left as it is
#   scripts/fuzz.sh long [RUNS [TARGET...]]  RUNS executions of each target (default
#                                            10 000 000), then each kept corpus is
#                                            minimised again together with what the run
#                                            found (-merge=1) and replaced by the result
# Without TARGETs every target runs: store, strtoint, phrase, save.
# Each target starts from its kept corpus, fuzz/corpus/<target>/. Its findings, kept in
# fuzz/regressions/<target>/, are replayed first, every time; the test build replays
# both folders too. A new finding is written to build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
usage() {
  echo "usage: $0 short [TARGET...] | long [RUNS [TARGET...]]" >&2
  exit 2
}
all_targets=(store strtoint phrase save)
mode=${1:-short}
shift || true
runs=10000000
case "$mode" in
  short) ;;
  long)
    if [ $# -gt 0 ]; then
      runs=$1
      shift
    fi
    ;;
  *) usage ;;
esac
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=("${all_targets[@]}")
fi
[[ $runs =~ ^[0-9]+$ ]] || usage
for target in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $target "* ]] || usage
done

# The store reads whole bases, so its inputs may be large; a phrase base needs far less
# to reach every rule, and a larger one only slows each of its many reads.
declare -A max_len=([store]=65536 [strtoint]=64 [phrase]=4096 [save]=4096)
# Tokens of the base's syntax and the integer edges (fuzz/dict/), for the targets that read a base.
declare -A dict=([store]=base [phrase]=base)
# Seconds of a short run; about a minute in all.
declare -A short_seconds=([store]=20 [strtoint]=8 [phrase]=22 [save]=10)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target "${targets[@]/%/_fuzz}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$root/build/fuzz/artifacts
mkdir -p "$artifacts"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

fuzz() {
  local target=$1
  shift
  local options=(-max_len="${max_len[$target]}" -rss_limit_mb=2048 -timeout=30
                 -artifact_prefix="$artifacts/$target-")
  if [ -n "${dict[$target]:-}" ]; then
    options+=(-dict="fuzz/dict/${dict[$target]}.dict")
  fi
  "build/fuzz/fuzz/${target}_fuzz" "${options[@]}" "$@"
}

files() { find "$1" -type f | wc -l; }
kib() { du -sk --apparent-size "$1" | cut -f1; }

for target in "${targets[@]}"; do
  regressions=fuzz/regressions/$target
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    echo "fuzz: replaying $regressions"
    fuzz "$target" "$regressions"/*
  fi
done

summary=()
for target in "${targets[@]}"; do
  corpus=fuzz/corpus/$target
  mkdir -p "$corpus" "$work/$target/new"
  echo "fuzz: $target ($mode)"
  start=$SECONDS
  if [ "$mode" = short ]; then
    fuzz "$target" -max_total_time="${short_seconds[$target]}" "$work/$target/new" "$corpus"
    continue
  fi

  before="$(files "$corpus") files, $(kib "$corpus") KiB"
  fuzz "$target" -runs="$runs" -print_final_stats=1 "$work/$target/new" "$corpus" 2>&1 |
    tee "$work/$target/log"
  fuzzed=$((SECONDS - start))
  mkdir "$work/$target/min"
  fuzz "$target" -merge=1 "$work/$target/min" "$corpus" "$work/$target/new" 2>&1 | tail -n 2
  find "$corpus" -type f -delete
  cp "$work/$target/min"/* "$corpus"/

  log=$work/$target/log
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  summary+=("$target: $executions executions in ${fuzzed}s ($((executions / (fuzzed > 0 ? fuzzed : 1))) exec/s), \
$coverage, corpus $before -> $(files "$corpus") files, $(kib "$corpus") KiB after $((SECONDS - start - fuzzed))s of merging")
done

if [ "$mode" = long ]; then
  echo "fuzz: long run of $runs executions a target"
  printf '  %s\n' "${summary[@]}"
fi
