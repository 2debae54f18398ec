#!/usr/bin/env bash
# A protected saver keeps the keyboard and the pointer: woken by a left, middle or right click, a
# key or a turn of the wheel, then with its prompt up for 2 s, and after Escape took the prompt
# away, another client can grab neither, and under openbox a key the window manager binds (Super+E
# running a command) does nothing. The password still ends it with 0. Then two savers on one
# screen: the second gives up, and the first still holds both.
#   saver_grabs_test.sh <orvanel binary> <work directory> <wm> <x11_client>
# variants: none openbox
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 wm=$3 x11_client=$4
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
cat >rc.xml <<RC
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="W-e"><action name="Execute"><command>touch $work/hotkey-ran</command></action></keybind>
  </keyboard>
</openbox_config>
RC

start_x Xvfb -screen 0 640x480x24
start_wm "$wm" "$work/rc.xml"
status=0
fail() { echo "FAIL: $*"; status=1; }

if [ "$wm" = openbox ]; then
  # The binding works while nothing holds the keyboard.
  # Openbox binds its keys a moment after it announces itself: pressed again each second.
  for i in $(seq 100); do
    [ $((i % 10)) = 1 ] && xdotool key super+e
    [ -e hotkey-ran ] && break
    sleep 0.1
  done
  [ -e hotkey-ran ] || { echo "FAIL: openbox's Super+E binding does not run (the test proves nothing)"; exit 1; }
  rm -f hotkey-ran
fi

# Another client's grabs fail at every look for $1 tenths of a second; says which one got through.
held_for() {
  local tenths=$1 i
  for ((i = 0; i < tenths; i++)); do
    "$x11_client" grab >/dev/null && { echo "the keyboard was free after $i tenths"; return 1; }
    "$x11_client" grab-pointer >/dev/null && { echo "the pointer was free after $i tenths"; return 1; }
    sleep 0.1
  done
}
hotkey_blocked() {  # Super+E types nothing into the prompt, and wakes a saver without one
  xdotool key super+e
  # Openbox runs a binding as it reads the key; a moment later it would have.
  for _ in $(seq 10); do [ -e hotkey-ran ] && { rm -f hotkey-ran; return 1; }; sleep 0.1; done
}

# "kiC" is the stored form of the password "abc".
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nPWProtected=1\r\nBITMAP1=\r\n[ScreenSaver]\r\nPassword=kiC\r\n' >win/control.ini
for wake in "click 1" "click 2" "click 3" "key a" "click 4"; do
  log="saver-${wake// /-}.log"
  start_orvanel "$log" env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  wait_window Orvanel >/dev/null || { fail "no saver window"; cat "$log"; continue; }
  await_grabbed || { fail "the saver never held the keyboard"; cat "$log"; continue; }
  xdotool $wake
  why=$(held_for 1) || fail "woken by '$wake', at once: $why"
  why=$(held_for 20) || fail "woken by '$wake', within 2 s: $why"
  hotkey_blocked || fail "woken by '$wake', openbox's Super+E ran"
  xdotool key Escape
  why=$(held_for 10) || fail "woken by '$wake', after Escape: $why"
  hotkey_blocked || fail "woken by '$wake', after Escape, openbox's Super+E ran"
  xdotool type --delay 30 abc
  xdotool key Return
  wait_end 10
  [ "$exit_code" = 0 ] || { fail "woken by '$wake', the password did not end the saver (got $exit_code)"; cat "$log"; }
  kill "$saver_pid" 2>/dev/null || true
  wait_end 5
done

# Two savers: the second sees the first and ends; the first keeps both grabs.
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nBITMAP1=\r\n' >win/control.ini
for trial in 1 2 3 4 5; do
  start_orvanel "first-$trial.log" env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  first=$saver_pid
  wait_window Orvanel >/dev/null || { fail "no first saver window"; cat "first-$trial.log"; break; }
  await_grabbed || { fail "the first saver never held the keyboard"; break; }
  start_orvanel "second-$trial.log" env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  wait_end 20
  [ "$exit_code" != 124 ] || { fail "trial $trial: the second saver did not give up"; kill "$saver_pid"; }
  saver_pid=$first
  why=$(held_for 20) || fail "trial $trial: after the second saver gave up, $why"
  kill -0 "$first" 2>/dev/null || fail "trial $trial: the first saver ended"
  kill "$first" 2>/dev/null || true
  wait_end 5
done
[ $status = 0 ] && echo PASS
exit $status
