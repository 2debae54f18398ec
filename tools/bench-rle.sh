#!/usr/bin/env bash
# Builds the run-length bench in Release (no sanitizers) into build-bench/ and prints, for
# pictures of 640x480, 1920x1080 and 3840x2160, the time and instructions of SetDIBits of a
# BI_RLE8 / BI_RLE4 picture beside the same pixels as plain 8-bit / 4-bit rows, measured in turn
# in this one run.
#   tools/bench-rle.sh           the full run (about a minute)
#   tools/bench-rle.sh --quick   three rounds each, to check that it runs
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build-bench
if ! { cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORVANEL_BENCH=ON -DORVANEL_TESTS=OFF \
         -DORVANEL_SANITIZE=OFF &&
       cmake --build build-bench -j "$jobs" --target rle_bench; } >build-bench/build-rle.log 2>&1; then
  tail -30 build-bench/build-rle.log >&2
  echo "bench-rle: the build failed (build-bench/build-rle.log)" >&2
  exit 1
fi
exec build-bench/bench/rle_bench "$@"
