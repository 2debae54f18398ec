#!/usr/bin/env bash
# The configuration dialog in a real window through the SDL display, used with the real pointer
# and keyboard: xdotool types a name, clicks Add Bitmap, then OK, and control.ini holds the name.
# Where the buttons are comes from the headless run's window dump of the same dialog.
#   config_on_xvfb_test.sh <orvanel binary> <work directory>
set -euo pipefail
# SDL's D-Bus connection (it holds off the desktop's own screen saver) leaves allocations behind
# at exit that are not ours; the headless tests check the program's and the platform's memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
orvanel=$1
work=$2
for tool in Xvfb xdotool convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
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

display=:$((140 + RANDOM % 50))
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >xvfb.log 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; kill $dialog 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

WIN16_DISPLAY=sdl WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" "$orvanel" /c >dialog.log 2>&1 &
dialog=$!
sleep 2
xdotool type --delay 50 red.bmp
xdotool mousemove "$add_x" "$add_y" click 1
sleep 0.5
xdotool mousemove "$ok_x" "$ok_y" click 1
exit_code=124
for _ in $(seq 50); do
  if ! kill -0 $dialog 2>/dev/null; then
    wait $dialog && exit_code=0 || exit_code=$?
    break
  fi
  sleep 0.1
done
[ "$exit_code" = 1 ] || { echo "FAIL: the dialog did not end with 1 after OK (got $exit_code)"; cat dialog.log; exit 1; }
grep -q "^BITMAP1=red.bmp" win/control.ini || { echo "FAIL: control.ini lacks BITMAP1=red.bmp"; cat win/control.ini; exit 1; }
echo PASS
