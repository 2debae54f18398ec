#!/usr/bin/env bash
# The saver through SDL's Wayland driver (WIN16_DISPLAY=sdl), mended where SDL allows: with the
# pointer resting on the output from before it starts it stays up (an enter places no cursor),
# 1 + 1 + 1 pixels of travel keep it up and the fourth ends it with 0, and it holds no idle
# inhibitor, so swayidle's next timeout fires while it runs (sway, kwin).
#   saver_sdl_wayland_test.sh <orvanel binary> <work directory> <compositor> <wl_input>
# variants: sway weston kwin
set -euo pipefail
# SDL's D-Bus connection leaves allocations behind at exit that are not ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
orvanel=$1 work=$2 compositor=$3 wl_input=$4
. "$(dirname "$0")/compositor.sh"
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
need convert compare
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nBITMAP1=\r\n' >win/control.ini

start_compositor "$compositor"
rest_pointer
status=0
shot desktop.png
start_orvanel saver.log env WIN16_DISPLAY=sdl SDL_VIDEODRIVER=wayland WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
# SDL places its window as it likes (on weston not exactly over the output): the banner is
# looked for as any drawing.
await_change banner.png desktop.png 10 2000 || { status=1; cat saver.log; }
still_up 3 "the pointer resting on the output" || { status=1; cat saver.log; }

if [ "$compositor" = weston ]; then
  echo "weston has no idle protocol for swayidle: its timeout is not checked there"
elif command -v swayidle >/dev/null; then
  swayidle -w timeout 2 "touch '$work/idle-fired'" >swayidle.log 2>&1 &
  w_pids+=($!)
  for _ in $(seq 150); do [ -e idle-fired ] && break; sleep 0.1; done
  [ -e idle-fired ] || { echo "FAIL: swayidle's timeout did not fire while the SDL saver ran"; status=1; }
fi

for step in 1 2 3; do
  move_pointer 1 0
  still_up 1 "travel of $step pixels" || status=1
done
move_pointer 1 0
wait_end 5
[ "$exit_code" = 0 ] || { echo "FAIL: the fourth pixel of travel did not end the SDL saver with 0 (got $exit_code)"; cat saver.log; status=1; }
[ $status = 0 ] && echo PASS
exit $status
