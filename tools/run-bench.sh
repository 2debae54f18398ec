#!/usr/bin/env bash
# Builds the benchmarks in Release (no sanitizers) into build-bench/, makes the pictures and
# prints the table of ratios, every figure measured in this one run.
#   tools/run-bench.sh           the full run (about two minutes)
#   tools/run-bench.sh --quick   fewer rounds and a 5 s idle wait, to check that it runs
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/bench_build.sh
build_bench run-bench build.log 0 orvanel_bench orvanel make_bench_pictures
pictures=build-bench/bench-pictures
if [ ! -f "$pictures/rle4_noisy_1920x1080.bmp" ]; then
  mkdir -p "$pictures"
  build-bench/bench/make_bench_pictures "$pictures"
fi
exec build-bench/bench/orvanel_bench "$pictures" "$PWD/build-bench/orvanel" "$@"
