#!/usr/bin/env bash
# The saver on a desktop of two monitors (Xephyr with two Xinerama heads, 640x480 and 320x240
# beside it, where SDL sees one display): the second is black for as long as the saver runs, the
# first shows the screen, the banner and then the picture, pixel for pixel as the headless run
# of a 640x480 screen; another program's window under it shows nowhere.
#   two_heads_test.sh <orvanel binary> <work directory> - <x11_client>
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 x11_client=$4
. "$(dirname "$0")/xserver.sh"
need Xvfb Xephyr xdotool xdpyinfo import convert compare
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
convert -size 240x160 gradient:'#20c030-#d04020' -swirl 90 -type Palette -colors 200 -depth 8 BMP3:win/pic.bmp
printf '[ScreenSaver.ORVANEL]\r\nSpeed=10\r\nBITMAP1=pic.bmp\r\nBITMAP2=\r\n' >win/control.ini
convert -size 320x240 xc:black black.png

printf 'wait 3000\nshot headless-banner.png\nwait 9000\nshot headless-picture.png\nend\n' >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s 2>/dev/null || true
[ -s headless-picture.png ] || { echo "FAIL: the headless run wrote no screenshot"; exit 1; }

start_x Xvfb -screen 0 1024x768x24  # Xephyr's host
start_x Xephyr -screen 640x480 -screen 320x240 +xinerama
# Another program's white window over both heads: the saver must cover it.
"$x11_client" cover 60 &
x_pids+=($!)
sleep 0.5
xdotool mousemove 100 100
start_orvanel saver.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
wait_window Orvanel >/dev/null || { echo "FAIL: no saver window"; cat saver.log; exit 1; }
status=0
await_screen banner.png headless-banner.png 8 640x480+0+0 || status=1
await_screen second-head.png black.png 4 320x240+640+0 || status=1
sleep 8  # the first tick comes at 10 s
await_screen picture.png headless-picture.png 10 640x480+0+0 || status=1
await_screen second-head-later.png black.png 2 320x240+640+0 || status=1
kill -0 "$saver_pid" 2>/dev/null || { echo "FAIL: the saver ended by itself"; cat saver.log; status=1; }
[ $status = 0 ] && echo PASS
exit $status
