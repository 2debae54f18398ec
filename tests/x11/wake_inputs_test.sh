#!/usr/bin/env bash
# Every key press and every button press ends an unprotected saver: keys Windows 3.1 had no code
# for (Super, Menu, Print, Num Lock, Pause, a media key), a dead key alone, AltGr alone, the wheel
# and the side buttons, each with the layout of its row set by setxkbmap.
#   wake_inputs_test.sh <orvanel binary> <work directory> - <x11_client>
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 x11_client=$4
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo setxkbmap
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nBITMAP1=\r\n' >win/control.ini

start_x Xvfb -screen 0 640x480x24
status=0
while read -r layout input; do
  setxkbmap "$layout"
  log="saver-${input// /-}.log"
  start_orvanel "$log" env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  wait_window Orvanel >/dev/null || { echo "FAIL: no saver window"; cat "$log"; status=1; continue; }
  await_grabbed || { echo "FAIL: the saver never held the keyboard"; cat "$log"; status=1; continue; }
  xdotool $input
  wait_end 10
  [ "$exit_code" = 0 ] || { echo "FAIL: $layout '$input' did not end the saver with 0 (got $exit_code)"; cat "$log"; status=1; }
  kill "$saver_pid" 2>/dev/null || true
  wait_end 5
done <<'INPUTS'
us key Super_L
us key Menu
us key Print
us key Num_Lock
us key Pause
us key XF86AudioMute
us key XF86AudioRaiseVolume
fr key dead_circumflex
de key dead_acute
de key ISO_Level3_Shift
us click 4
us click 5
us click 8
us click 9
INPUTS
[ $status = 0 ] && echo PASS
exit $status
