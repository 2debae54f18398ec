#!/usr/bin/env bash
# Builds the benchmarks in Release (no sanitizers) into build-bench/, makes the pictures and
# prints the table of ratios, every figure measured in this one run.
#   tools/run-bench.sh           the full run (about two minutes)
#   tools/run-bench.sh --quick   fewer rounds and a 5 s idle wait, to check that it runs
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build-bench
if ! { cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORVANEL_BENCH=ON -DORVANEL_TESTS=OFF \
         -DORVANEL_SANITIZE=OFF &&
       cmake --build build-bench -j "$jobs" --target orvanel_bench orvanel make_bench_pictures; } \
     >build-bench/build.log 2>&1; then
  tail -30 build-bench/build.log >&2
  echo "run-bench: the build failed (build-bench/build.log)" >&2
  exit 1
fi
pictures=build-bench/bench-pictures
if [ ! -f "$pictures/rle4_noisy_1920x1080.bmp" ]; then
  mkdir -p "$pictures"
  build-bench/bench/make_bench_pictures "$pictures"
fi
exec build-bench/bench/orvanel_bench "$pictures" "$PWD/build-bench/orvanel" "$@"
