#!/usr/bin/env bash
# Benchmarks of the SDL display on a real X server (Xvfb), not tests; every figure is a ratio of
# two measurements made in this one run, at 1920x1080 and 3840x2160 (bench/display_bench.py):
#   - the CPU of a 34-second SDL show with three picture changes (at 10, 20 and 30 s), against
#     the same show's headless, unpaced run plus the floor of its presents: a plain SDL loop that
#     puts the same rectangles on the screen (bench/present_floor.cpp, from the log that
#     bench/present_log.c keeps of the saver's presents) (goal: at most 1.5);
#   - presents per second during each paced reveal, against the refresh rate (goal: at least
#     0.9 at 3840x2160);
#   - peak RSS of the SDL saver against the headless run's (goal: at most 1.3 at 3840x2160);
#   - the show's presents replayed through the window surface (as the SDL display presents) and
#     through a streaming texture with SDL's software and OpenGL renderers
#     (bench/present_methods.cpp): CPU per present, the program's own and with the X server's,
#     and peak RSS, each against the window surface's (no goal; on Xvfb both renderers run in
#     software, the OpenGL one on Mesa's);
#   - a row reveal at 3840x2160 pinned to two processors (taskset) against its time on all of
#     them, timed from its first strip to its last through the copy log (WIN16_BLTLOG), the
#     medians of three of each, alternated (goal: at most 1.1);
#   - every reveal kind's time on the screen at 1920x1080, from several savers at once until each
#     kind has been seen;
#   - exec to the banner on the screen and the configuration dialog drawn and waiting for input,
#     at 1920x1080 (goal: at most 0.3 s each): the last present of the start-up; peak RSS of /c
#     (goal: at most 40 MiB).
# Every picture list cycles (an empty entry after the last picture), so a saver shows a new
# picture every 10 s for as long as it runs; the transition of each is the program's own choice.
# Takes about ten minutes.
# Usage: tools/bench-display.sh [build directory]   (default: build-bench, made by run-bench.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
[ -f "$build/CMakeCache.txt" ] || { echo "configure $build first: tools/run-bench.sh"; exit 1; }
# The program and the bench's own tools, up to date with the sources.
if ! cmake --build "$build" -j 6 --target orvanel present_log present_floor present_methods \
     >"$build/bench-display-build.log" 2>&1; then
  tail -20 "$build/bench-display-build.log" >&2
  echo "bench-display: the build failed ($build/bench-display-build.log; configure with -DORVANEL_BENCH=ON)" >&2
  exit 1
fi
for tool in Xvfb taskset python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
magick=/usr/bin/convert
"$magick" -version 2>/dev/null | grep -q ImageMagick || { echo "needs ImageMagick's convert at $magick"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An upper bound on the whole run: on TERM the bench ends its savers and X servers itself.
timeout --kill-after=30 2400 python3 bench/display_bench.py "$PWD/$build/orvanel" \
  "$PWD/$build/bench/libpresent_log.so" "$PWD/$build/bench/present_floor" "$PWD/$build/bench/present_methods" \
  "$magick" "$work"
