#!/usr/bin/env bash
# Builds the fuzz programs (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for a while.
#
#   scripts/fuzz.sh [seconds per target] [target ...]
#   scripts/fuzz.sh 0                # builds them, runs none
#
# Default: 60 seconds for every target of fuzz/targets; CTS_JOBS targets
# (default 3) run side by side, each on one core. Each target starts
# from its seeds in fuzz/corpus/<target>/ (left as they are); what it finds
# on the way grows build-fuzz/corpus/<target>/. An input that breaks a
# target is written to build-fuzz/findings/<target>/: once the fault is
# mended, copy it to fuzz/regressions/<target>/ so that every test run
# replays it. The script prints the executions of each target and ends
# non-zero when any target broke.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
CTS_FUZZ=1 ./scripts/setup.sh
BUILD=${CTS_FUZZ_BUILD:-build-fuzz}
JOBS=${CTS_JOBS:-3}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/targets/*_fuzz.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n%_fuzz}")
  done
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCTS_FUZZ=ON -DCTS_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
[ "$SECONDS_EACH" = 0 ] && exit 0

# One target's run; its result goes to $BUILD/fuzz_<target>.result.
run_target() {
  local t=$1 work="$BUILD/corpus/$1" findings="$BUILD/findings/$1" log="$BUILD/fuzz_$1.log"
  mkdir -p "$work" "$findings"
  if "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    echo ok >"$BUILD/fuzz_$t.result"
  else
    echo "BROKEN: see $log and $findings/" >"$BUILD/fuzz_$t.result"
  fi
}
running=0
for t in "${targets[@]}"; do
  rm -f "$BUILD/fuzz_$t.result"
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

broken=0
printf '%-16s %14s  %s\n' target executions result
for t in "${targets[@]}"; do
  result=$(cat "$BUILD/fuzz_$t.result" 2>/dev/null || echo "BROKEN: no result")
  [ "$result" = ok ] || broken=1
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$BUILD/fuzz_$t.log" | tail -1)
  printf '%-16s %14s  %s\n' "$t" "${runs:-?}" "$result"
done
exit $broken
