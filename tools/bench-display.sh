#!/usr/bin/env bash
# Benchmarks of the SDL display on a real X server (Xvfb), not tests:
#   1. the saver's CPU time over 20 seconds of waiting between ticks (goal: none);
#   2. how long a paced reveal of a 640x480 picture takes on the screen (goal: one to two
#      seconds for a full-screen reveal), timed from the first strip to the last through the
#      copy log the platform writes (WIN16_BLTLOG).
# Usage: tools/bench-display.sh [build directory]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
orvanel=$PWD/$build/orvanel
[ -x "$orvanel" ] || { echo "build $orvanel first (tools/run-demo.sh does)"; exit 1; }
for tool in Xvfb convert; do command -v $tool >/dev/null || { echo "needs $tool"; exit 1; }; done
work=$(mktemp -d)
trap 'kill ${xvfb:-} ${saver:-} 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/win"
convert -size 640x480 plasma:fractal -type Palette -colors 256 -depth 8 BMP3:"$work/win/full.bmp"

display=:$((200 + RANDOM % 50))
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# 1. Idle: a delay of 60 s, so no tick comes in the 20 s measured.
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nBITMAP1=full.bmp\r\n' >"$work/win/control.ini"
WIN16_DISPLAY=sdl WIN16_WINDIR="$work/win" "$orvanel" /s >/dev/null 2>&1 &
saver=$!
sleep 2
before=$(ticks $saver)
sleep 20
after=$(ticks $saver)
kill $saver; wait $saver 2>/dev/null || true
echo "idle: $(( (after - before) * 1000 / hz )) ms of CPU over 20 s of waiting between ticks"

# 2. A paced reveal, several times (each tick picks its own transition).
printf '[ScreenSaver.ORVANEL]\r\nSpeed=10\r\nBITMAP1=full.bmp\r\n' >"$work/win/control.ini"
log=$work/blt.log
WIN16_DISPLAY=sdl WIN16_BLTLOG="$log" WIN16_WINDIR="$work/win" "$orvanel" /s >/dev/null 2>&1 &
saver=$!
python3 - "$log" <<'PY'
import os, sys, time
log = sys.argv[1]
def lines():
    try:
        with open(log, 'rb') as f:
            return f.read().count(b'\n')
    except OSError:
        return 0
seen, shown = lines(), 0
start = last = None
deadline = time.monotonic() + 45
while time.monotonic() < deadline and shown < 3:
    n = lines()
    now = time.monotonic()
    if n > seen:
        if start is None:
            start, first = now, seen
        last = now
        seen = n
    elif start is not None and now - last > 1.0:
        if seen - first > 100:  # a reveal, not the banner's single copy
            print(f"paced reveal of a 640x480 picture: {last - start:.2f} s ({seen - first} copies)")
            shown += 1
        start = None
    time.sleep(0.005)
PY
