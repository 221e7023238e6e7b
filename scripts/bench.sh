#!/usr/bin/env bash
# Builds CTS and the benchmark program optimised (RelWithDebInfo, in
# build-bench/) and runs every figure of the benchmark: each several times,
# with its reference (cat of the same files or bytes) in the same run, printed
# as min / median / max and the ratio of the medians.
#
#   ./scripts/bench.sh            # 5 runs per figure
#   ./scripts/bench.sh --runs 3   # fewer runs
#   ./scripts/bench.sh --quick    # shorter idle window, no 2 x 10^5 save
#   ./scripts/bench.sh --only 8   # one group of figures (see cts_bench's groups)
#   ./scripts/bench.sh --only 12  # the CI figures alone
#
# Group 12 times, on a fresh clone of the last commit with 4 cores
# (taskset -c 0-3) and no compiler cache, ./scripts/test.sh and .ci/run
# (about five minutes; left out by --quick).
#
# System-call counts need strace; without it those figures are left out.
# Timings depend on the machine and on what else runs on it: compare ratios
# from one run, never figures from two machines. This is not a test.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${CTS_BENCH_BUILD:-build-bench}
# The sysop's Release build of CTS as well: the display over telnet is
# measured for both.
RELEASE=${CTS_BENCH_RELEASE_BUILD:-build-bench-release}

only=0 quick=0 prev=
for a in "$@"; do
  [ "$prev" = --only ] && only=$a
  [ "$a" = --quick ] && quick=1
  prev=$a
done

# The time of one command on a fresh clone, 4 cores, nothing cached.
ci_seconds() {
  local tmp start status=0
  tmp=$(mktemp -d)
  chmod 755 "$tmp"  # the tests run some programs as the user nobody
  git clone -q "$PWD" "$tmp/clone"
  start=$(date +%s.%N)
  (cd "$tmp/clone" && CCACHE_DISABLE=1 taskset -c 0-3 "$@" >"$tmp/log" 2>&1) || status=$?
  local end
  end=$(date +%s.%N)
  if [ "$status" != 0 ]; then
    echo "    FAILED ($status); its output: $tmp/log" >&2
    return 1
  fi
  rm -rf "$tmp"
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

ci_figures() {
  local t
  t=$(ci_seconds ./scripts/test.sh)
  printf 'scripts/test.sh on a fresh clone, 4 cores\n    measured   %.0f s\n    ratio      -    (target <= 180 s)\n' "$t"
  t=$(ci_seconds ./.ci/run)
  printf '.ci/run on a fresh clone, 4 cores\n    measured   %.0f s\n    ratio      -    (target <= 300 s)\n' "$t"
}

if [ "$only" != 12 ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCTS_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j"${CTS_JOBS:-3}" --target CTS cts_bench >/dev/null
  cmake -S . -B "$RELEASE" -DCMAKE_BUILD_TYPE=Release -DCTS_TESTS=OFF >/dev/null
  cmake --build "$RELEASE" -j"${CTS_JOBS:-3}" --target CTS >/dev/null
  "$BUILD/cts_bench" "$BUILD/CTS" --release "$RELEASE/CTS" "$@"
fi
if [ "$only" = 12 ] || { [ "$only" = 0 ] && [ "$quick" = 0 ]; }; then
  ci_figures
fi
