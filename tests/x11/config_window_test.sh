#!/usr/bin/env bash
# The configuration dialog on a desktop (openbox on Xvfb, no screen size given): its window is
# the dialog, at the dialog's size and with its caption, showing exactly what a headless run
# shows inside the dialog's rectangle (no desktop around it); the Change Password dialog and a
# message box opened from it show whole, the window then covering what they cover.
#   config_window_test.sh <orvanel binary> <work directory> - <x11_client>
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
orvanel=$1
work=$2
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xwininfo xdpyinfo import compare convert openbox
rm -rf "$work" && mkdir -p "$work/win"
cd "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

# The same steps headless, on the screen the SDL display makes for the dialog (800 x 600): the
# dialog, then Password Protected and Set Password..., then Notes... (a box wider than the dialog).
cat >steps.txt <<'STEPS'
wait 500
dump d0.txt
shot s0.png
key ALT+P
key ALT+S
wait 500
dump d1.txt
shot s1.png
key ESCAPE
wait 500
dump d2.txt
shot s2.png
key ALT+N
wait 500
dump d3.txt
shot s3.png
key RETURN
wait 500
dump d4.txt
shot s4.png
key ESCAPE
STEPS
WIN16_DISPLAY=headless WIN16_SCREEN=800x600 WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /c >headless.log 2>&1 || true
# What the top-level windows of dump $1 cover: "W H X Y".
covered() {
  grep '^window ' "$1" | grep ' visible=1' | sed -E 's/.* rect=([-0-9]+),([-0-9]+),([-0-9]+),([-0-9]+) .*/\1 \2 \3 \4/' |
    awk 'NR == 1 { l = $1; t = $2; r = $3; b = $4 }
         { if ($1 < l) l = $1; if ($2 < t) t = $2; if ($3 > r) r = $3; if ($4 > b) b = $4 }
         END { print r - l, b - t, l, t }'
}
for n in 0 1 2 3 4; do [ -f "d$n.txt" ] || { echo "FAIL: the headless run made no d$n.txt"; cat headless.log; exit 1; }; done
grep -q 'text="Change Password"' d1.txt || { echo "FAIL: no Change Password dialog headless"; exit 1; }
[ "$(grep -c '^window ' d3.txt)" -ge 2 ] || { echo "FAIL: no message box headless"; exit 1; }

start_x Xvfb -screen 0 1024x768x24
start_wm openbox
start_orvanel dialog.log env WIN16_DISPLAY=sdl WIN16_WINDIR="$work/win" "$orvanel" /c
window=$(wait_window "Orvanel  -  Version 1.2  \\(Nov\\. 1994\\)") || { echo "FAIL: no window with the dialog's caption"; cat dialog.log; exit 1; }

# Waits until the window has state $1's size and shows what the headless screen shows there (a
# blinking caret may differ: at most 40 pixels).
shows() {
  local w h x y size diff=
  read -r w h x y < <(covered "d$1.txt")
  convert "s$1.png" -crop "${w}x${h}+${x}+${y}" +repage "want$1.png"
  for _ in $(seq 60); do
    size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    if [ "$size" = "${w}x${h}" ] && import -window "$window" "got$1.png" 2>/dev/null; then
      diff=$(differ "want$1.png" "got$1.png")
      [ "$diff" -le 40 ] 2>/dev/null && return 0
    fi
    sleep 0.25
  done
  fail "state $1: the window is $size, not ${w}x${h}, or shows ${diff:-?} pixels unlike the headless run's"
  return 1
}

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
shows 0 || true
xdotool key alt+p
xdotool key alt+s
shows 1 || true
xdotool key Escape
shows 2 || true
xdotool key alt+n
shows 3 || true
xdotool key Return
shows 4 || true
xdotool key Escape
wait_end 10
[ "$exit_code" = 1 ] || fail "Cancel did not end the dialog with 1 (got $exit_code)"
[ $status = 0 ] && echo PASS
exit $status
