#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer, runs the fuzz targets
# for a bounded time each, then every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANEL_SANITIZE=ON
cmake --build build-test -j "$jobs"
# A longer fuzz campaign: FUZZ_SECONDS=600 tools/run-fuzz.sh
FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash tools/run-fuzz.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure -j "$jobs"
