#!/usr/bin/env bash
# A password-protected saver on a Wayland compositor through the native display, the pointer
# resting on the output: no prompt opens by itself; woken by a key or a click, the prompt opens
# with nothing typed into it (typing the password then ends the saver, which "a" + "abc" would
# not); a wrong password shows the notice (pixel for pixel the headless run's, but for the
# cursor the compositor draws), after which the saver goes on; the right one ends it with 0.
#   saver_password_native_test.sh <orvanel binary> <work directory> <compositor> <wl_input>
# variants: sway weston kwin
set -euo pipefail
orvanel=$1 work=$2 compositor=$3 wl_input=$4
. "$(dirname "$0")/compositor.sh"
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
need convert compare
# "kiC" is the stored form of the password "abc".
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nPWProtected=1\r\nBITMAP1=\r\n[ScreenSaver]\r\nPassword=kiC\r\n' >win/control.ini

printf 'wait 2000\nshot headless-banner.png\nkey A\nwait 500\ntype abd\nkey RETURN\nwait 500\nshot headless-notice.png\nend\n' >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=${W}x${H} WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s 2>/dev/null || true
[ -s headless-notice.png ] || { echo "FAIL: the headless run wrote no screenshot"; exit 1; }
# The notice differs from the banner in far more pixels than a cursor covers.
cursor=400
[ "$(differ headless-banner.png headless-notice.png)" -gt $((cursor * 10)) ] || { echo "FAIL: the notice looks like the banner"; exit 1; }

start_compositor "$compositor"
rest_pointer
status=0
for wake in key click; do
  start_orvanel "saver-$wake.log" env WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  await_screen "banner-$wake.png" headless-banner.png 8 || status=1
  still_up 3 "the pointer resting on the protected saver" || status=1
  shot "rested-$wake.png"
  [ "$(differ headless-banner.png "rested-$wake.png")" = 0 ] || { echo "FAIL: something opened by itself over the protected saver"; status=1; }

  press_key a
  type_text abd
  press_key Return
  await_screen "notice-$wake.png" headless-notice.png 8 $cursor || status=1
  press_key Return  # the notice goes, and the prompt with it
  still_up 2 "a wrong password" || status=1

  if [ $wake = key ]; then press_key a; else click; fi
  still_up 1 "a wake with protection" || status=1
  type_text abc
  press_key Return
  wait_end 5
  [ "$exit_code" = 0 ] || { echo "FAIL: woken by a $wake, the password did not end the saver (got $exit_code)"; cat "saver-$wake.log"; status=1; }
  kill "$saver_pid" 2>/dev/null || true
done
[ $status = 0 ] && echo PASS
exit $status
