#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test.
#
#   ./scripts/test.sh                # every test
#   ./scripts/test.sh -LE slow       # leaves out the slow ones (a developer's loop)
#   ./scripts/test.sh -R Telnet      # any other ctest selection
#   ./scripts/test.sh --build-only   # builds, runs nothing
#
# The tests are built with clang (CTS_TEST_CXX names another compiler), which
# builds them in half the time GCC takes; CI's Release build is GCC's, with
# warnings as errors. Most tests spend their time waiting for the programs
# they run, so CTS_TEST_JOBS (default: three per job of the build) run side
# by side.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/setup.sh"
BUILD=${CTS_TEST_BUILD:-build-test}
JOBS=${CTS_JOBS:-$(nproc)}
TEST_JOBS=${CTS_TEST_JOBS:-$((JOBS * 3))}
CXX_FOR_TESTS=$(command -v "${CTS_TEST_CXX:-clang++}")
# A build directory made with another compiler is made afresh.
if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$CXX_FOR_TESTS" "$BUILD/CMakeCache.txt"; then
  rm -rf "$BUILD"
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$CXX_FOR_TESTS" \
  -DCTS_SANITIZE=ON -DCTS_WERROR=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
[ "${1:-}" = --build-only ] && exit 0
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD" --output-on-failure -j "$TEST_JOBS" "$@"
