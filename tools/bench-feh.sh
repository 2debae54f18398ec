#!/usr/bin/env bash
# The show's CPU beside feh's on the same three pictures (bench/feh_bench.py), at 1920x1080 and
# 3840x2160, on Xvfb, in alternating rounds, then the first tick's presents at 3840x2160
# (bench/first_tick.py); a benchmark, not a test. ORVANEL_BEFORE=path/to/another/orvanel runs that
# build beside this one in every round of both. Needs feh, which no test
# needs, so it is not in tools/install-packages.sh: install it with
#   apt-get install -y feh
# Usage: tools/bench-feh.sh [build directory] [rounds]   (default: build-bench, 3; about 10 minutes)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
rounds=${2:-3}
[ -f "$build/CMakeCache.txt" ] || { echo "configure $build first: tools/run-bench.sh"; exit 1; }
cmake --build "$build" -j 6 --target orvanel present_log >"$build/bench-feh-build.log" 2>&1 ||
  { tail -20 "$build/bench-feh-build.log" >&2; exit 1; }
for tool in Xvfb feh python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install -y feh xvfb)"; exit 1; }
done
magick=/usr/bin/convert
"$magick" -version 2>/dev/null | grep -q ImageMagick || { echo "needs ImageMagick's convert at $magick"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
timeout --kill-after=30 1800 python3 bench/feh_bench.py "$PWD/$build/orvanel" "$magick" "$work" "$rounds"
timeout --kill-after=30 600 python3 bench/first_tick.py "$PWD/$build/orvanel" "$PWD/$build/bench/libpresent_log.so" \
  "$magick" "$work" "$rounds"
