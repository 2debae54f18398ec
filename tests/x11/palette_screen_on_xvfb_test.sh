#!/usr/bin/env bash
# The saver on a 256-colour and on a 16-colour screen (WIN16_SCREEN=640x480x8, x4) through the
# SDL display on a real X server, against the headless run of the same scenario: the banner and
# a picture with its own palette, then a true-colour picture on the nearest colours, pixel for
# pixel the same; then at 8 bits in a window handed in.
#   palette_screen_on_xvfb_test.sh <orvanel binary> <work directory> - <x11_client>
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
convert -size 240x160 gradient:'#c03020-#2040d0' -swirl 120 -type Palette -colors 250 -depth 8 BMP3:win/pic.bmp
convert -size 200x120 gradient:'#10e080-#f0a010' -swirl 90 -type TrueColor BMP3:win/true.bmp
printf '[ScreenSaver.ORVANEL]\r\nSpeed=10\r\nBITMAP1=pic.bmp\r\nBITMAP2=true.bmp\r\nBITMAP3=\r\n' >win/control.ini

start_x Xvfb -screen 0 640x480x24
status=0
for bits in 8 4; do
  printf 'wait 3000\nshot headless-banner-%s.png\nwait 9000\nshot headless-picture-%s.png\nwait 10000\nshot headless-true-%s.png\nend\n' \
    $bits $bits $bits >steps.txt
  WIN16_DISPLAY=headless WIN16_SCREEN=640x480x$bits WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s 2>/dev/null || true
  [ -s headless-true-$bits.png ] || { echo "FAIL: the headless run at $bits bits wrote no screenshot"; exit 1; }

  start_orvanel saver-$bits.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_SCREEN=640x480x$bits WIN16_WINDIR="$work/win" "$orvanel" /s
  wait_window Orvanel >/dev/null || { echo "FAIL: no saver window at $bits bits"; cat saver-$bits.log; exit 1; }
  await_screen x11-banner-$bits.png headless-banner-$bits.png 8 || status=1
  # The first tick comes at 10 s, the second at 20 s.
  await_screen x11-picture-$bits.png headless-picture-$bits.png 25 || status=1
  await_screen x11-true-$bits.png headless-true-$bits.png 25 || status=1
  xdotool mousemove 320 240
  sleep 0.5
  xdotool mousemove_relative 10 0
  wait_end 5
  [ "$exit_code" = 0 ] || { echo "FAIL: the saver at $bits bits did not end with 0 (got $exit_code)"; cat saver-$bits.log; status=1; }
done

# Drawing into another program's window (the root window, as xscreensaver hands one over) at 8
# bits: the window's pixels are not lent for the screen's, and the picture still matches.
root=$(xwininfo -root | awk '/Window id/ { print $4 }')
start_orvanel foreign.log env XSCREENSAVER_WINDOW=$root WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_SCREEN=640x480x8 \
  WIN16_WINDIR="$work/win" "$orvanel" /s
await_screen foreign-picture.png headless-picture-8.png 25 || status=1
kill -TERM "$saver_pid"
wait_end 5
if [ "$exit_code" = 124 ]; then echo "FAIL: the saver in the foreign window did not stop"; status=1; fi

[ $status = 0 ] && echo "PASS"
exit $status
