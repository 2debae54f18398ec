#!/usr/bin/env bash
# Closing is the program's business. Another client's WM_DELETE_WINDOW (what a window manager's
# close button sends) leaves the saver running, protected or not, its screen as it was; sent to
# the configuration dialog it closes it as Cancel would: exit code 1, control.ini untouched.
# While the saver runs no other client can grab the keyboard; under openbox its Alt+F4 and
# Alt+Tab come to the saver as key presses: a protected saver opens its prompt, keeps the
# screen and the keyboard, and the password then ends it.
#   desktop_close_test.sh <orvanel binary> <work directory> <wm> <x11_client>
# variants: none openbox twm
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 wm=$3 x11_client=$4
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo xwininfo import compare
rm -rf "$work" && mkdir -p "$work" && cd "$work"

start_x Xvfb -screen 0 640x480x24
start_wm "$wm"
status=0
open='[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nPWProtected=0\r\nBITMAP1=\r\n'
# "kiC" is the stored form of the password "abc".
protected='[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nPWProtected=1\r\nBITMAP1=\r\n[ScreenSaver]\r\nPassword=kiC\r\n'

saver() {  # control.ini contents, name: starts the saver and waits for its window
  rm -rf win && mkdir win
  printf "$1" >win/control.ini
  start_orvanel "$2.log" env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  window=$(wait_window Orvanel) || { echo "FAIL: $2: no saver window"; cat "$2.log"; exit 1; }
  sleep 1.5  # the banner is drawn
}
stop() { kill "$saver_pid" 2>/dev/null || true; wait_end 5; }

for kind in open protected; do
  saver "${!kind}" "close-$kind"
  import -window root "before-$kind.png"
  "$x11_client" close "$window"
  wait_end 2
  if [ "$exit_code" != 124 ]; then
    echo "FAIL: WM_DELETE_WINDOW ended the $kind saver with $exit_code"
    cat "close-$kind.log"
    status=1
    continue
  fi
  import -window root "after-$kind.png"
  diff=$(differ "before-$kind.png" "after-$kind.png")
  [ "$diff" = 0 ] || { echo "FAIL: WM_DELETE_WINDOW changed $diff pixels of the $kind saver's screen"; status=1; }
  if "$x11_client" grab >grab.txt; then
    echo "FAIL: another client grabbed the keyboard from the saver"
    status=1
  fi
  stop
done

if [ "$wm" = openbox ]; then
  saver "$open" alt-f4-open
  xdotool key alt+F4
  wait_end 5
  [ "$exit_code" = 0 ] || { echo "FAIL: Alt+F4 did not reach the open saver as a key press (got $exit_code)"; cat alt-f4-open.log; status=1; }
  for chord in alt+F4 alt+Tab; do
    saver "$protected" "$chord-protected"
    xdotool key "$chord"
    wait_end 1
    if [ "$exit_code" != 124 ]; then
      echo "FAIL: $chord ended the protected saver ($exit_code)"
      cat "$chord-protected.log"
      status=1
      continue
    fi
    check_covers "$window" 0 0 640 480 || status=1
    xdotool type --delay 30 abc
    xdotool key Return
    wait_end 5
    [ "$exit_code" = 0 ] || { echo "FAIL: after $chord the prompt did not take the password (got $exit_code)"; cat "$chord-protected.log"; status=1; }
  done
fi

# The configuration dialog closes as Cancel would.
rm -rf win && mkdir win
printf '[ScreenSaver.ORVANEL]\r\nSpeed=25\r\nBITMAP1=a.bmp\r\n' >win/control.ini
cp win/control.ini control.ini.before
start_orvanel dialog.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /c
# The window has the dialog's caption.
window=$(wait_window "Orvanel  -  Version 1.2.*") || { echo "FAIL: no dialog window"; cat dialog.log; exit 1; }
sleep 1
"$x11_client" close "$window"
wait_end 5
[ "$exit_code" = 1 ] || { echo "FAIL: WM_DELETE_WINDOW did not close the dialog with 1 (got $exit_code)"; status=1; }
cmp -s control.ini.before win/control.ini || { echo "FAIL: closing the dialog changed control.ini"; status=1; }

[ $status = 0 ] && echo PASS
exit $status
