#!/usr/bin/env bash
# The saver in a window handed in that then changes size (xscreensaver's preview, a resized
# host): its screen keeps the size the window had, and the window shows it scaled into its new
# size, centred between black bars, pixel for pixel as a headless run's banner scaled by whole
# pixels; the saver goes on drawing.
#   window_resize_test.sh <orvanel binary> <work directory> <x11_host>
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 x11_host=$3
helpers="$(dirname "$0")/../x11/xserver.sh"
[ -f "$helpers" ] || { echo "SKIP: the X11 tests' helpers ($helpers) are not there"; exit 77; }
. "$helpers"
need Xvfb import compare
convert=/usr/bin/convert
"$convert" -version 2>/dev/null | grep -q ImageMagick || { echo "SKIP: no ImageMagick convert at $convert"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cd "$work"
demo_windir "$work/win"
status=0
fail() { echo "FAIL: $*"; status=1; }

printf 'wait 1500\nshot %s\nkey SPACE\n' "$work/banner.png" >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=320x240 WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s
# Twice the size: every pixel doubled. Wider only: the screen as it was, between bars.
"$convert" banner.png -sample 200% twice.png
"$convert" banner.png -background black -gravity center -extent 480x240 wide.png

start_x Xvfb -screen 0 1600x1200x24
export DISPLAY=${DISPLAY%.*}.0
mkfifo host.in
# Below and right of the pointer, which stays at the server's centre: it reads as the screen's
# first pixel at every size, so that no change of size moves it (which would end the saver).
"$x11_host" 320x240+820+620 <host.in >host.out 2>>host.log &
x_pids+=($!)
exec {host}>host.in
for _ in $(seq 100); do [ -s host.out ] && break; sleep 0.05; done
window=$(head -1 host.out)
WIN16_DISPLAY=sdl WIN16_WINDIR="$work/win" "$orvanel" /s --window-id "$window" >saver.log 2>&1 &
saver=$!
x_pids+=($saver)

# Waits up to 5 s for the window to show picture $1.
shows() {
  for _ in $(seq 20); do
    import -window "$window" now.png 2>/dev/null && [ "$(differ now.png "$1")" = 0 ] && return 0
    sleep 0.25
  done
  return 1
}
shows banner.png || fail "the window does not show the banner ($(differ now.png banner.png) pixels differ)"
echo "resize 640x480" >&"$host"
shows twice.png || fail "at 640x480 the window does not show the banner doubled ($(differ now.png twice.png) pixels differ)"
echo "resize 480x240" >&"$host"
shows wide.png || fail "at 480x240 the window does not show the banner between bars ($(differ now.png wide.png) pixels differ)"
kill -0 "$saver" 2>/dev/null || fail "the saver ended: $(cat saver.log)"
[ $status = 0 ] && echo PASS
exit $status
