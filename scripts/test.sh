#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test.
#
#   ./scripts/test.sh                # every test
#   ./scripts/test.sh -LE slow       # leaves out the slow ones (a developer's loop)
#   ./scripts/test.sh -R Telnet      # any other ctest selection
#   ./scripts/test.sh --build-only   # builds, runs nothing
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/setup.sh"
BUILD=${CTS_TEST_BUILD:-build-test}
JOBS=${CTS_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCTS_SANITIZE=ON -DCTS_WERROR=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
[ "${1:-}" = --build-only ] && exit 0
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@"
