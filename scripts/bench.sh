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
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCTS_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"${CTS_JOBS:-3}" --target CTS cts_bench >/dev/null
cmake -S . -B "$RELEASE" -DCMAKE_BUILD_TYPE=Release -DCTS_TESTS=OFF >/dev/null
cmake --build "$RELEASE" -j"${CTS_JOBS:-3}" --target CTS >/dev/null
exec "$BUILD/cts_bench" "$BUILD/CTS" --release "$RELEASE/CTS" "$@"
