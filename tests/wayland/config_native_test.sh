#!/usr/bin/env bash
# The configuration dialog on a Wayland compositor through the native display, in a window of its
# own: drawn at once (before any input comes), the keyboard reaches it (a name typed, Alt+A adds
# it, Return is OK, and control.ini holds the name; on sway a held key repeats), Escape ends it
# with 1, and the desktop's close request closes it as Cancel does.
#   config_native_test.sh <orvanel binary> <work directory> <compositor> <wl_input>
# variants: sway weston kwin
set -euo pipefail
orvanel=$1 work=$2 compositor=$3 wl_input=$4
. "$(dirname "$0")/compositor.sh"
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
need convert compare
convert -size 32x32 xc:red -type Palette BMP3:win/red.bmp

start_compositor "$compositor"
rest_pointer
status=0
shot desktop.png

# Drawn at once: the window shows the dialog with no input after it started.
start_orvanel dialog.log env WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" "$orvanel" /c
await_change dialog.png desktop.png 10 20000 || { echo "FAIL: the dialog was not drawn without input"; cat dialog.log; status=1; }

type_text red.bmp
if [ "$compositor" = sway ]; then
  # Key repeat, as the compositor says (sway: after 600 ms, 25 a second): Delete held for 1.5 s
  # from the start of the name deletes all of it, where one press would delete one letter.
  press_key Home
  send down Delete
  sleep 1.5  # the key is held this long
  send up Delete
  type_text red.bmp
fi
press_key Alt_L+a
press_key Return
wait_end 5
[ "$exit_code" = 1 ] || { echo "FAIL: the dialog did not end with 1 after Return on OK (got $exit_code)"; cat dialog.log; status=1; }
grep -q "^BITMAP1=red.bmp" win/control.ini 2>/dev/null || { echo "FAIL: the typed name did not reach control.ini"; cat win/control.ini 2>/dev/null; status=1; }

start_orvanel dialog-escape.log env WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" "$orvanel" /c
await_change dialog-escape.png desktop.png 10 20000 || status=1
press_key Escape
wait_end 5
[ "$exit_code" = 1 ] || { echo "FAIL: Escape did not end the dialog with 1 (got $exit_code)"; cat dialog-escape.log; status=1; }

# The desktop's close request (sway's kill, kwin's Alt+F4: xdg_toplevel.close) reaches the dialog
# as a click on its close box: it closes as Cancel does.
if [ "$compositor" = weston ]; then
  echo "weston has no close request for a window: not checked there"
else
  start_orvanel dialog-close.log env WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" "$orvanel" /c
  await_change dialog-close.png desktop.png 10 20000 || status=1
  if [ "$compositor" = sway ]; then
    swaymsg -s "$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)" kill >swaymsg.log 2>&1
  else
    xdotool key alt+F4
  fi
  wait_end 5
  [ "$exit_code" = 1 ] || { echo "FAIL: the desktop's close request did not close the dialog with 1 (got $exit_code)"; cat dialog-close.log; status=1; }
fi

[ $status = 0 ] && echo PASS
exit $status
