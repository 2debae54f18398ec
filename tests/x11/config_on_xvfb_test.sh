#!/usr/bin/env bash
# The configuration dialog in a real window through the SDL display, used with the real pointer
# and keyboard: xdotool types a name, clicks Add Bitmap, then OK, and control.ini holds the name.
# Where the buttons are comes from the headless run's window dump of the same dialog.
#   config_on_xvfb_test.sh <orvanel binary> <work directory> - <x11_client>
set -euo pipefail
# SDL's D-Bus connection (it holds off the desktop's own screen saver) leaves allocations behind
# at exit that are not ours; the headless tests check the program's and the platform's memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
orvanel=$1
work=$2
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo convert
rm -rf "$work" && mkdir -p "$work/win"
cd "$work"
convert -size 32x32 xc:red -type Palette BMP3:win/red.bmp

printf 'wait 500\ndump dialog.txt\nkey ESCAPE\n' >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /c 2>/dev/null || true
centre() {  # the centre of control $1's rectangle in the dump
  grep -E " id=$1( |$)" dialog.txt | head -1 | sed -E 's/.* rect=([-0-9]+),([-0-9]+),([-0-9]+),([-0-9]+) .*/\1 \2 \3 \4/' |
    awk '{ printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2 }'
}
read -r add_x add_y < <(centre 1001)
read -r ok_x ok_y < <(centre 1)
[ -n "${ok_x:-}" ] || { echo "FAIL: no OK button in the dump"; cat dialog.txt; exit 1; }
rm -f win/control.ini

start_x Xvfb -screen 0 640x480x24

start_orvanel dialog.log env WIN16_DISPLAY=sdl WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" "$orvanel" /c
wait_window Orvanel >/dev/null || { echo "FAIL: no dialog window"; cat dialog.log; exit 1; }
sleep 1
xdotool type --delay 50 red.bmp
xdotool mousemove "$add_x" "$add_y" click 1
sleep 0.5
xdotool mousemove "$ok_x" "$ok_y" click 1
wait_end 5
[ "$exit_code" = 1 ] || { echo "FAIL: the dialog did not end with 1 after OK (got $exit_code)"; cat dialog.log; exit 1; }
grep -q "^BITMAP1=red.bmp" win/control.ini || { echo "FAIL: control.ini lacks BITMAP1=red.bmp"; cat win/control.ini; exit 1; }
echo PASS
