#!/usr/bin/env bash
# The saver in a window smaller than its monitor (xscreensaver's settings preview, about
# 635 x 357 on a 1920 x 1080 screen): the monitor's whole screen in miniature, the banner and
# then the first picture as a headless run of the full screen shows them, shrunk by area
# averaging (ImageMagick's -scale, computed here independently). The window then grows under the
# pointer (the settings window maximised): the saver is still running and draws the same screen
# into the new size, the pointer's new place in the window being no travel.
#   preview_test.sh <orvanel binary> <work directory> <x11_client>
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 x11_client=$3
helpers="$(dirname "$0")/../x11/xserver.sh"
[ -f "$helpers" ] || { echo "SKIP: the X11 tests' helpers ($helpers) are not there"; exit 77; }
. "$helpers"
need Xvfb xdotool import compare
convert=/usr/bin/convert
"$convert" -version 2>/dev/null | grep -q ImageMagick || { echo "SKIP: no ImageMagick convert at $convert"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cd "$work"
# One picture, so that the screen stays the same from the first picture on.
mkdir -p win
"$convert" -size 1280x800 gradient:'#20c030-#d04020' -swirl 90 -type Palette -colors 200 -depth 8 BMP3:win/pic.bmp
printf '[ScreenSaver.ORVANEL]\r\nSpeed=10\r\nBITMAP1=pic.bmp\r\nBITMAP2=\r\n' >win/control.ini
status=0
fail() { echo "FAIL: $*"; status=1; }

# The full screen, headless: the banner, then the first picture.
printf 'wait 3000\nshot %s\nwait 9000\nshot %s\nkey SPACE\n' "$work/banner.png" "$work/picture.png" >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=1920x1080 WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s 2>/dev/null || true
[ -s picture.png ] || { echo "FAIL: the headless run wrote no screenshot"; exit 1; }
# Shrunk as the preview must show them: the letterbox of 1920 x 1080 in 635 x 357 is 634 x 357,
# in 881 x 495 it is 880 x 495, both at the window's left edge (half of the one spare column).
for shot in banner picture; do
  "$convert" $shot.png -scale '634x357!' $shot-small.png
  "$convert" $shot.png -scale '880x495!' $shot-large.png
done

start_x Xvfb -screen 0 1920x1080x24
mkfifo host.in
"$x11_client" host 635x357+600+300 pane <host.in >host.out 2>>host.log &
x_pids+=($!)
exec {host_fd}>host.in
for _ in $(seq 100); do [ -s host.out ] && break; sleep 0.05; done
window=$(head -1 host.out)
[ -n "$window" ] || { echo "FAIL: the host made no window"; exit 1; }
xdotool mousemove 900 450  # over the window, where the settings box's pointer would be

start_orvanel saver.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s --window-id "$window"
await_near shown-banner.png banner-small.png 10 634x357+0+0 "$window" || fail "the preview does not show the whole banner in miniature"
await_near shown-picture.png picture-small.png 15 634x357+0+0 "$window" || fail "the preview does not show the whole first picture in miniature"

# Maximised under the pointer, which stays where it is.
echo "resize 881x495" >&"$host_fd"
await_near grown.png picture-large.png 5 880x495+0+0 "$window" || fail "the grown window does not show the screen in its new size"
wait_end 3
[ "$exit_code" = 124 ] || { fail "the saver ended when its window grew under the pointer (exit $exit_code)"; cat saver.log; }
[ $status = 0 ] && echo PASS
exit $status
