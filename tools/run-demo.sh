#!/usr/bin/env bash
# Builds the saver and runs it on the demo Windows directory (build/demo, drawn by tools/make_demo.cpp).
# On a desktop it runs full screen through SDL; without a display it runs headless, takes a
# screenshot of the banner and of each picture, and says where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVANEL_TESTS=OFF >/dev/null
cmake --build build -j "$jobs" --target orvanel demo
demo=$PWD/build/demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${WIN16_DISPLAY:-sdl}" != headless ]; then
  echo "Running the saver on $demo: move the mouse or press a key to end it."
  WIN16_WINDIR="$demo" exec build/orvanel /s
fi
shots=$PWD/build/demo-shots
mkdir -p "$shots"
script=$shots/steps.txt
{
  echo "wait 1000"
  echo "shot $shots/0-banner.png"
  for i in 1 2 3 4 5; do
    echo "wait 10000"
    echo "shot $shots/$i-picture.png"
  done
  echo "key SPACE"
} >"$script"
echo "No display here: running the demo headless (1024x768)."
status=0
WIN16_DISPLAY=headless WIN16_SCREEN=1024x768 WIN16_WINDIR="$demo" WIN16_SCRIPT="$script" build/orvanel /s || status=$?
echo "The saver ended with exit code $status. Screenshots of the banner and of each picture:"
ls -1 "$shots"/*.png
