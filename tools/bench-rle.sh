#!/usr/bin/env bash
# Builds the run-length bench in Release (no sanitizers) into build-bench/ and prints, for
# pictures of 640x480, 1920x1080 and 3840x2160, the time and instructions of SetDIBits of a
# BI_RLE8 / BI_RLE4 picture beside the same pixels as plain 8-bit / 4-bit rows, measured in turn
# in this one run.
#   tools/bench-rle.sh           the full run (about a minute)
#   tools/bench-rle.sh --quick   three rounds each, to check that it runs
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/bench_build.sh
build_bench bench-rle build-rle.log 0 rle_bench
exec build-bench/bench/rle_bench "$@"
