#!/usr/bin/env bash
# Without --size or WIN16_SCREEN, orvanel-import fits the pictures to the desktop's size, read
# from a real X display (an Xvfb of 800 x 600): a 1600 x 900 photo becomes 800 x 450.
#   import_on_xvfb_test.sh <orvanel-import binary> <work directory>
set -euo pipefail
# SDL's video start-up leaves allocations of its own libraries behind at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
tool=$1 work=$2
for t in Xvfb /usr/bin/convert identify; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is not installed"; exit 77; }
done
/usr/bin/convert -version | grep -q ImageMagick || { echo "SKIP: /usr/bin/convert is not ImageMagick"; exit 77; }
rm -rf "$work" && mkdir -p "$work/win"
cd "$work"
/usr/bin/convert -size 1600x900 gradient:red-blue photo.jpg

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>display.txt 2>xvfb.log &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || { echo "FAIL: Xvfb did not start"; cat xvfb.log; exit 1; }

env -u WIN16_SCREEN DISPLAY=":$(head -1 display.txt)" SDL_VIDEODRIVER=x11 WIN16_WINDIR="$work/win" \
  "$tool" photo.jpg >out.txt 2>err.txt || { echo "FAIL: exit $?"; cat err.txt; exit 1; }
size=$(identify -format "%wx%h" win/PHOTO.BMP)
[ "$size" = 800x450 ] || { echo "FAIL: the picture is $size, not 800x450"; cat out.txt err.txt; exit 1; }

# With no display at all it says what to do instead, and changes nothing.
status=0
env -u WIN16_SCREEN -u DISPLAY -u WAYLAND_DISPLAY WIN16_WINDIR="$work/win" "$tool" photo.jpg >out.txt 2>err.txt || status=$?
[ "$status" = 2 ] || { echo "FAIL: exit $status without a display"; cat err.txt; exit 1; }
grep -q -- "give --size WxH" err.txt || { echo "FAIL: no hint at --size:"; cat err.txt; exit 1; }
echo "fitted to the desktop's 800x600"
