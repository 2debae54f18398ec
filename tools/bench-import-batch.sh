#!/usr/bin/env bash
# A benchmark, not a test: orvanel-import on a folder of 30 12-megapixel JPEGs (4000 x 3000,
# photo-like grain, fitted to 1920 x 1080) beside vipsthumbnail's one call on the same 30 files,
# and beside the import told to decode one photo after another (--jobs 1). The saver lists at
# most 15 pictures, so the import decodes the first 15 and leaves the rest out unread; the last
# row is vipsthumbnail on those 15 alone. Whole processes, start-up included, run in turn
# A B C D A B C D ... so that a drift of the machine's speed touches each alike; each ratio is the
# median of the rounds' ratios. "cores" is CPU time over wall time. The machine's load is printed
# before and after: on a shared machine the parallel import gets only the cores left over.
#   tools/bench-import-batch.sh [ROUNDS]     default 5, at least 3
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
[ "$rounds" -ge 3 ] || { echo "bench-import-batch: at least 3 rounds" >&2; exit 1; }
. tools/bench_build.sh
build_bench bench-import-batch import-build.log 4 orvanel-import
convert=/usr/bin/convert
"$convert" -version | grep -q ImageMagick || { echo "bench-import-batch: /usr/bin/convert is not ImageMagick" >&2; exit 1; }
command -v vipsthumbnail >/dev/null || { echo "bench-import-batch: vipsthumbnail is not installed (libvips-tools)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-import-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos" "$work/first15" "$work/win" "$work/win1" "$work/thumbs"
# One photo-like picture, and 30 photos of it each shifted its own way (no two files alike).
"$convert" -size 4000x3000 -seed 12 plasma:fractal -attenuate 0.3 +noise Gaussian -quality 92 "$work/base.jpg"
seq 1 30 | xargs -P "$jobs" -I{} sh -c \
  "'$convert' '$work/base.jpg' -roll +\$(({} * 131))+\$(({} * 71)) -quality 92 \"\$(printf '$work/photos/photo-%02d.jpg' {})\""
for i in $(seq -w 1 15); do ln -s "$work/photos/photo-$i.jpg" "$work/first15/"; done
python3 - "$rounds" "$work" "$PWD/build-bench/tools/import/orvanel-import" <<'PY'
import glob, os, resource, statistics, subprocess, sys, time
rounds, work, tool = int(sys.argv[1]), sys.argv[2], sys.argv[3]
photos = sorted(glob.glob(os.path.join(work, "photos", "*.jpg")))
first15 = sorted(glob.glob(os.path.join(work, "first15", "*.jpg")))
thumbs = os.path.join(work, "thumbs", "%s.jpg")
commands = {
    "orvanel-import (30 photos)": ([tool, "--size", "1920x1080", os.path.join(work, "photos")], "win"),
    "orvanel-import --jobs 1 (30 photos)": ([tool, "--jobs", "1", "--size", "1920x1080", os.path.join(work, "photos")], "win1"),
    "vipsthumbnail (30 photos)": (["vipsthumbnail", "--size", "1920x1080", "-o", thumbs] + photos, None),
    "vipsthumbnail (the 15 imported)": (["vipsthumbnail", "--size", "1920x1080", "-o", thumbs] + first15, None),
}
def run(argv, windir):
    env = dict(os.environ, WIN16_WINDIR=os.path.join(work, windir or "win"))
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode not in (0, 1):  # 1: the import left the photos past the fifteenth out
        sys.exit(f"bench-import-batch: {argv[0]} exited {done.returncode}")
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])
for argv, windir in commands.values():  # warm the page cache and check that each runs
    run(argv, windir)
print(f"load average before: {load()} on {os.cpu_count()} processors")
walls = {name: [] for name in commands}
cpus = {name: [] for name in commands}
for _ in range(rounds):
    for name, (argv, windir) in commands.items():
        wall, cpu = run(argv, windir)
        walls[name].append(wall)
        cpus[name].append(cpu)
print(f"load average after:  {load()}")
theirs = walls["vipsthumbnail (30 photos)"]
print(f"30 JPEGs of 4000x3000 fitted to 1920x1080, {rounds} rounds, whole processes")
print(f"{'command':36} {'median':>8} {'min':>8} {'max':>8} {'cores':>6} {'/ vipsthumbnail 30':>19}")
for name in commands:
    w = walls[name]
    ratio = statistics.median(a / b for a, b in zip(w, theirs))
    cores = statistics.median(c / a for c, a in zip(cpus[name], w))
    print(f"{name:36} {statistics.median(w):7.2f}s {min(w):7.2f}s {max(w):7.2f}s {cores:6.2f} {ratio:19.2f}")
ours, serial = walls["orvanel-import (30 photos)"], walls["orvanel-import --jobs 1 (30 photos)"]
same15 = walls["vipsthumbnail (the 15 imported)"]
print(f"orvanel-import / its --jobs 1:                {statistics.median(a / b for a, b in zip(ours, serial)):.2f}")
print(f"orvanel-import / vipsthumbnail on its 15:     {statistics.median(a / b for a, b in zip(ours, same15)):.2f}")
PY
