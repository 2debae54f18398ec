#!/usr/bin/env bash
# The saver on a Wayland compositor through the native Wayland display, with the pointer resting
# on the output from before it starts: it stays up; the screen is pixel for pixel the headless
# run's banner and then its first picture; it uses no CPU between ticks; 1 + 1 + 1 pixels of
# travel keep it up and the fourth pixel ends it with 0; a key ends it with 0, and so does a
# click. Where the compositor has the idle protocol (sway, kwin), swayidle's next timeout fires
# while it runs.
#   saver_native_test.sh <orvanel binary> <work directory> <compositor> <wl_input>
# variants: sway weston kwin
set -euo pipefail
orvanel=$1 work=$2 compositor=$3 wl_input=$4
. "$(dirname "$0")/compositor.sh"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
need convert compare
picture_windir "$work/win"

printf 'wait 3000\nshot headless-banner.png\nwait 9000\nshot headless-picture.png\nend\n' >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=${W}x${H} WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s 2>/dev/null || true
[ -s headless-picture.png ] || { echo "FAIL: the headless run wrote no screenshot"; exit 1; }

start_compositor "$compositor"
rest_pointer
status=0

start_orvanel saver.log env WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
await_screen banner.png headless-banner.png 8 || { status=1; cat saver.log; }
# Between the banner and the first tick (at 10 s) nothing is drawn: the saver sleeps.
cpu0=$(cpu_seconds "$saver_pid")
still_up 4 "the pointer resting on the output" || status=1
cpu1=$(cpu_seconds "$saver_pid")
awk -v a="$cpu0" -v b="$cpu1" 'BEGIN { exit !(b - a < 0.5) }' ||
  { echo "FAIL: the saver used $cpu0 -> $cpu1 CPU seconds over 4 s between ticks"; status=1; }
await_screen picture.png headless-picture.png 15 || status=1
# 15 s with the pointer resting on the output.
while [ $((SECONDS - saver_started)) -lt 15 ]; do still_up 1 "the pointer resting on the output" || { status=1; break; }; done

for step in 1 2 3; do
  move_pointer 1 0
  still_up 1 "travel of $step pixels" || status=1
done
move_pointer 1 0
wait_end 5
[ "$exit_code" = 0 ] || { echo "FAIL: the fourth pixel of travel did not end the saver with 0 (got $exit_code)"; cat saver.log; status=1; }

printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nBITMAP1=\r\n' >win/control.ini
for input in key click; do
  start_orvanel "saver-$input.log" env WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  await_screen "banner-$input.png" headless-banner.png 8 || status=1
  if [ $input = key ]; then press_key a; else click; fi
  wait_end 5
  [ "$exit_code" = 0 ] || { echo "FAIL: a $input did not end the saver with 0 (got $exit_code)"; cat "saver-$input.log"; status=1; }
done

# The saver holds no idle inhibitor: the compositor's idle timeouts go on (a locker after it).
if [ "$compositor" = weston ]; then
  echo "weston has no idle protocol for swayidle: its timeout is not checked there"
elif command -v swayidle >/dev/null; then
  start_orvanel saver-idle.log env WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  await_screen banner-idle.png headless-banner.png 8 || status=1
  swayidle -w timeout 2 "touch '$work/idle-fired'" >swayidle.log 2>&1 &
  w_pids+=($!)
  for _ in $(seq 150); do [ -e idle-fired ] && break; sleep 0.1; done
  [ -e idle-fired ] || { echo "FAIL: swayidle's timeout did not fire while the saver ran"; cat swayidle.log; status=1; }
  kill -0 "$saver_pid" 2>/dev/null || { echo "FAIL: the saver ended before the idle timeout"; status=1; }
else
  echo "swayidle is not installed: the idle timeout is not checked"
fi

[ $status = 0 ] && echo PASS
exit $status
