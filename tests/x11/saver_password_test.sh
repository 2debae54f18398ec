#!/usr/bin/env bash
# A password-protected saver on a real X display, woken by a letter, Space, Return or a click:
# the prompt opens with nothing typed into it (the waking key's character went to the saver's
# window, where the key went), so typing the password and Return ends the saver with 0.
#   saver_password_test.sh <orvanel binary> <work directory> <wm> <x11_client>
# variants: none openbox twm
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 wm=$3 x11_client=$4
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo
rm -rf "$work" && mkdir -p "$work" && cd "$work"

start_x Xvfb -screen 0 640x480x24
start_wm "$wm"
status=0
for wake in "key a" "key space" "key Return" "click 1"; do
  rm -rf win && mkdir win
  # "kiC" is the stored form of the password "abc".
  printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nPWProtected=1\r\nBITMAP1=\r\n[ScreenSaver]\r\nPassword=kiC\r\n' >win/control.ini
  start_orvanel "saver-${wake// /-}.log" env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  wait_window Orvanel >/dev/null || { echo "FAIL: no saver window"; cat "saver-${wake// /-}.log"; exit 1; }
  sleep 1
  xdotool $wake
  wait_end 1
  if [ "$exit_code" != 124 ]; then
    echo "FAIL: $wake ended the protected saver without a password ($exit_code)"
    cat "saver-${wake// /-}.log"
    status=1
    continue
  fi
  xdotool type --delay 30 abc
  xdotool key Return
  wait_end 5
  [ "$exit_code" = 0 ] || { echo "FAIL: woken by '$wake', the password did not end the saver (got $exit_code)"; cat "saver-${wake// /-}.log"; status=1; }
  kill "$saver_pid" 2>/dev/null || true
  wait_end 5
done
[ $status = 0 ] && echo PASS
exit $status
