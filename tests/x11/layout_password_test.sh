#!/usr/bin/env bash
# Passwords typed with the layouts' own keys (setxkbmap us, de, fr; real key presses through
# xdotool): AltGr characters, umlauts, ß, letters with no key of a US keyboard and a dead-key
# composition. Set through the change-password dialog, the stored value is what the same
# characters give typed by the headless driver (the program's encoding of exactly them); typing
# other letters does not unlock the saver, typing them does; woken by a dead-key composition the
# prompt is left empty.
#   layout_password_test.sh <orvanel binary> <work directory> - <x11_client>
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 x11_client=$4
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo xwininfo setxkbmap
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
start_x Xvfb -screen 0 640x480x24
status=0
fail() { echo "FAIL: $*"; status=1; }
stored() { LC_ALL=C sed -n 's/^Password=\(.*\)\r$/\1/p' win/control.ini; }

# layout | the password's keys | the password | other keys | what wakes the saver
while IFS='|' read -r layout keys password wrong wake; do
  row="$layout '$password'"
  # The program's encoding of exactly these characters.
  printf '[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\n' >win/control.ini
  printf 'wait 300\nkey ALT+S\ntype %s\nkey TAB\ntype %s\nkey RETURN\nkey ESCAPE\n' "$password" "$password" >steps.txt
  WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /c >headless.log 2>&1 || true
  expected=$(stored)
  [ -n "$expected" ] || { fail "$row: the headless run stored no password"; cat headless.log; continue; }

  setxkbmap "$layout"
  printf '[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\n' >win/control.ini
  start_orvanel "config-$layout.log" env WIN16_DISPLAY=sdl WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" "$orvanel" /c
  window=$(wait_window Orvanel) || { fail "$row: no dialog window"; cat "config-$layout.log"; continue; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --delay 40 alt+s $keys Tab $keys Return
  xdotool key Escape
  wait_end 20
  got=$(stored)
  [ "$got" = "$expected" ] || { fail "$row: stored as '$got', not '$expected'"; cat "config-$layout.log"; continue; }

  printf 'Speed=60\r\nBITMAP1=\r\n' >>win/control.ini
  start_orvanel "saver-$layout.log" env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  wait_window Orvanel >/dev/null || { fail "$row: no saver window"; continue; }
  await_grabbed || { fail "$row: the saver never held the keyboard"; continue; }
  xdotool key space
  xdotool key --delay 40 $wrong Return
  xdotool key Return  # the notice of a wrong password
  wait_end 3
  [ "$exit_code" = 124 ] || { fail "$row: other letters ended the saver ($exit_code)"; continue; }
  xdotool key $wake
  xdotool key --delay 40 $keys Return
  wait_end 10
  [ "$exit_code" = 0 ] || { fail "$row: woken by '$wake', typing the password did not end the saver (got $exit_code)"; kill "$saver_pid" 2>/dev/null; wait_end 5; }
done <<'ROWS'
us|p a s s|pass|p a s t|space
de|p ISO_Level3_Shift+q s ISO_Level3_Shift+e|p@s€|p q s e|space
de|p odiaeresis adiaeresis ssharp|pöäß|p udiaeresis udiaeresis udiaeresis|space
fr|a ISO_Level3_Shift+agrave b|a@b|a agrave b|space
fr|o ugrave|où|o u|space
fr|dead_circumflex e t e|ête|e t e|dead_circumflex e
ROWS
[ $status = 0 ] && echo PASS
exit $status
