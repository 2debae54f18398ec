#!/usr/bin/env bash
# The saver under a window manager (or none), with the screen at the desktop's size, half of it
# and twice it: untouched it stays up for 10 s, covering the desktop; a 10-pixel move of the
# pointer then ends it with 0.
#   saver_wm_test.sh <orvanel binary> <work directory> <wm[:half|:twice]> <x11_client>
# variants: none openbox twm none:half openbox:half twm:half none:twice openbox:twice twm:twice
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 variant=$3 x11_client=$4
wm=${variant%%:*}
scale=${variant#"$wm"}
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo xwininfo
rm -rf "$work" && mkdir -p "$work" && cd "$work"
demo_windir "$work/win"

start_x Xvfb -screen 0 640x480x24
start_wm "$wm"
case $scale in
"") screen= ;;
:half) screen=320x240 ;;
:twice) screen=1280x960 ;;
esac
xdotool mousemove 211 157  # anywhere but the centre
start_orvanel saver.log env WIN16_DISPLAY=sdl WIN16_WINDIR="$work/win" ${screen:+WIN16_SCREEN=$screen} "$orvanel" /s
window=$(wait_window Orvanel) || { echo "FAIL: no saver window"; cat saver.log; exit 1; }
status=0
check_covers "$window" 0 0 640 480 || status=1
wait_end 10
[ "$exit_code" = 124 ] || { echo "FAIL: untouched, the saver ended by itself with $exit_code"; cat saver.log; exit 1; }
xdotool mousemove_relative 10 0
wait_end 5
[ "$exit_code" = 0 ] || { echo "FAIL: a 10-pixel move did not end the saver with 0 (got $exit_code)"; cat saver.log; status=1; }
[ $status = 0 ] && echo PASS
exit $status
