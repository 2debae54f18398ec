#!/usr/bin/env bash
# A compositor without a seat (weston's headless back-end has no input at all): the native saver
# shows, says on stderr that no input can end it, and runs until a signal ends it; the SDL display
# refuses with its reason instead of crashing in SDL_Init, for the saver and the dialog alike.
#   no_seat_test.sh <orvanel binary> <work directory> - <wl_input>
set -euo pipefail
orvanel=$1 work=$2 wl_input=$4
. "$(dirname "$0")/compositor.sh"
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nBITMAP1=\r\n' >win/control.ini
start_compositor weston-headless
status=0

start_orvanel saver.log env WIN16_WINDIR="$work/win" "$orvanel" /s
for _ in $(seq 100); do grep -q "no seat" saver.log && break; kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
grep -q "no key or pointer can end the saver" saver.log || { echo "FAIL: the saver did not say that no input can end it"; cat saver.log; status=1; }
still_up 3 "a compositor without a seat" || { cat saver.log; status=1; }
kill -TERM "$saver_pid"
wait_end 10
[ "$exit_code" = 143 ] || { echo "FAIL: SIGTERM did not end the saver as a signal does (got $exit_code)"; cat saver.log; status=1; }

for form in /s /c; do
  rc=0 log=sdl-${form#/}.log
  WIN16_DISPLAY=sdl WIN16_WINDIR="$work/win" timeout 20 "$orvanel" $form >"$log" 2>&1 || rc=$?
  [ $rc = 1 ] && grep -q "has no seat" "$log" ||
    { echo "FAIL: the SDL display on a compositor without a seat ($form) ended with $rc, not 1 with its reason:"; cat "$log"; status=1; }
done
[ $status = 0 ] && echo PASS
exit $status
