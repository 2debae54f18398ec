#!/usr/bin/env bash
# A benchmark, not a test: orvanel-import's time per 12-megapixel JPEG (4000 x 3000, fitted to a
# 1920 x 1080 screen, written as a 24-bit BMP) beside ImageMagick's `convert -resize` of the same
# file to the same BMP, and beside `convert` told the size first (-define jpeg:size, its own
# shrink-on-load). Whole processes, start-up included, run in turn A B C A B C ... so that a drift
# of the machine's speed touches each alike; the ratios are the medians of each round's ratio.
#   tools/bench-import.sh [ROUNDS]     default 15
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-15}
. tools/bench_build.sh
build_bench bench-import import-build.log 8 orvanel-import
convert=/usr/bin/convert
"$convert" -version | grep -q ImageMagick || { echo "bench-import: /usr/bin/convert is not ImageMagick" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-import-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A photo-like picture: smooth shapes with grain, as a camera's JPEG at quality 92.
"$convert" -size 4000x3000 -seed 12 plasma:fractal -attenuate 0.3 +noise Gaussian -quality 92 "$work/photo.jpg"
mkdir -p "$work/win"
python3 - "$rounds" "$work" "$PWD/build-bench/tools/import/orvanel-import" "$convert" <<'PY'
import os, statistics, subprocess, sys, time
rounds, work, tool, convert = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
photo = os.path.join(work, "photo.jpg")
env = dict(os.environ, WIN16_WINDIR=os.path.join(work, "win"))
commands = {
    "orvanel-import": [tool, "--size", "1920x1080", photo],
    "convert -resize": [convert, photo, "-resize", "1920x1080", "-type", "truecolor", "BMP3:" + os.path.join(work, "im.bmp")],
    "convert -define jpeg:size -resize": [convert, "-define", "jpeg:size=1920x1080", photo, "-resize", "1920x1080",
                                          "-type", "truecolor", "BMP3:" + os.path.join(work, "im2.bmp")],
}
def run(argv):
    start = time.perf_counter()
    subprocess.run(argv, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start
for argv in commands.values():  # warm the page cache and check that each runs
    run(argv)
times = {name: [] for name in commands}
for _ in range(rounds):
    for name, argv in commands.items():
        times[name].append(run(argv))
ours = times["orvanel-import"]
print(f"12-megapixel JPEG (4000x3000) to a 24-bit BMP for 1920x1080, {rounds} rounds, whole processes")
print(f"{'command':36} {'median':>9} {'min':>9} {'max':>9} {'ours/theirs':>12}")
for name, t in times.items():
    ratio = statistics.median(a / b for a, b in zip(ours, t))
    print(f"{name:36} {statistics.median(t) * 1000:7.1f}ms {min(t) * 1000:7.1f}ms {max(t) * 1000:7.1f}ms {ratio:12.2f}")
PY
