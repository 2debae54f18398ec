#!/usr/bin/env bash
# The saver on a real X display through the SDL display, against the headless run of the same
# scenario: before the first tick the banner, after it the picture, pixel for pixel the same;
# moving the pointer by 10 pixels ends it with exit code 0. Then the same saver drawing into
# another program's window (here the root window, as xscreensaver hands one over), stopped as
# xscreensaver stops it.
#   saver_on_xvfb_test.sh <orvanel binary> <work directory> - <x11_client>
set -euo pipefail
# SDL's D-Bus connection (it holds off the desktop's own screen saver) leaves allocations behind
# at exit that are not ours; the headless tests check the program's and the platform's memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
orvanel=$1
work=$2
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo xwininfo import convert compare
rm -rf "$work" && mkdir -p "$work/win"
cd "$work"
convert -size 240x160 gradient:'#c03020-#2040d0' -swirl 120 -type Palette -colors 200 -depth 8 BMP3:win/pic.bmp
printf '[ScreenSaver.ORVANEL]\r\nSpeed=10\r\nBITMAP1=pic.bmp\r\nBITMAP2=\r\n' >win/control.ini

# The headless run of the same scenario.
printf 'wait 3000\nshot headless-banner.png\nwait 9000\nshot headless-picture.png\nend\n' >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s 2>/dev/null || true
[ -s headless-picture.png ] || { echo "FAIL: the headless run wrote no screenshot"; exit 1; }

start_x Xvfb -screen 0 640x480x24

start_orvanel saver.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
wait_window Orvanel >/dev/null || { echo "FAIL: no saver window"; cat saver.log; exit 1; }
status=0
await_screen x11-banner.png headless-banner.png 8 || status=1
sleep 8  # the first tick comes at 10 s
await_screen x11-picture.png headless-picture.png 10 || status=1

xdotool mousemove 320 240
sleep 0.5
xdotool mousemove_relative 10 0
wait_end 5
[ "$exit_code" = 0 ] || { echo "FAIL: the saver did not end with 0 after the pointer moved (got $exit_code)"; cat saver.log; status=1; }

root=$(xwininfo -root | awk '/Window id/ { print $4 }')
start_orvanel foreign.log env XSCREENSAVER_WINDOW=$root WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
sleep 10
await_screen foreign-picture.png headless-picture.png 10 || status=1
kill -TERM "$saver_pid"
wait_end 5
if [ "$exit_code" = 124 ]; then echo "FAIL: the saver in the foreign window did not stop"; status=1; fi

[ $status = 0 ] && echo "PASS"
exit $status
