#!/usr/bin/env bash
# X errors do not end the saver: while a protected saver runs, another client a hundred times
# offers its window a drag from a window it destroys at once (the saver's answer goes to a window
# that is gone) and maps a window over it that it destroys before the saver raises itself over it
# and takes the focus back. The saver keeps running, says once per kind what it ignored, and its
# password still ends it with 0. Only the server going away ends it, with 1 and a line saying so.
#   x_errors_test.sh <orvanel binary> <work directory> <wm> <x11_client>
# variants: none openbox
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 wm=$3 x11_client=$4
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"

start_x Xvfb -screen 0 640x480x24
start_wm "$wm"
# "kiC" is the stored form of the password "abc".
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nPWProtected=1\r\nBITMAP1=\r\n[ScreenSaver]\r\nPassword=kiC\r\n' >win/control.ini
start_orvanel saver.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
window=$(wait_window Orvanel) || { echo "FAIL: no saver window"; cat saver.log; exit 1; }
await_grabbed || { echo "FAIL: the saver never held the keyboard"; cat saver.log; exit 1; }
status=0
for round in 1 2 3 4; do
  "$x11_client" vanish 25 "$window"
  kill -0 "$saver_pid" 2>/dev/null || { wait_end 1; echo "FAIL: after $((round * 25)) vanished windows the saver ended ($exit_code)"; cat saver.log; exit 1; }
done
# Whatever the server answered has come back by the time the saver answers a key.
xdotool key space
for _ in $(seq 50); do grep -q 'X error ignored' saver.log && break; sleep 0.1; done
grep -q 'X error ignored' saver.log || { echo "FAIL: no X error was provoked (the test proves nothing)"; cat saver.log; status=1; }
repeated=$(grep 'X error ignored' saver.log | sed -E 's/, resource 0x[0-9a-f]+//' | sort | uniq -d)
[ -z "$repeated" ] || { echo "FAIL: an X error was logged more than once: $repeated"; status=1; }
xdotool type --delay 30 abc
xdotool key Return
wait_end 10
[ "$exit_code" = 0 ] || { echo "FAIL: the password did not end the saver with 0 (got $exit_code)"; cat saver.log; status=1; }

start_orvanel gone.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
wait_window Orvanel >/dev/null || { echo "FAIL: no saver window"; cat gone.log; exit 1; }
kill "${x_pids[0]}"  # the X server
wait_end 20
[ "$exit_code" = 1 ] || { echo "FAIL: with the server gone the saver ended with $exit_code, not 1"; cat gone.log; status=1; }
grep -q 'the X server at .* closed the connection' gone.log || { echo "FAIL: the saver did not say the server went"; cat gone.log; status=1; }
[ $status = 0 ] && echo PASS
exit $status
