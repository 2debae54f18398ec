#!/usr/bin/env bash
# The saver in a window another program hands it (xscreensaver's, or its settings preview's):
# it draws there as on a screen of the window's size; when the window is destroyed, or unmapped
# and not mapped again, it ends quietly with 0 within a second. The instance lock is per window
# or screen: copies in two windows both run; a second copy on the same window or screen ends at
# once. A window smaller than the monitor shows the monitor's screen in miniature, and one that
# changes size shows that screen scaled into it between black bars. (Two X screens under
# xscreensaver: xscreensaver_test.sh; the preview pane's size: preview_test.sh.)
#   window_mode_test.sh <orvanel binary> <work directory> <x11_client>
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 x11_client=$3
helpers="$(dirname "$0")/../x11/xserver.sh"
[ -f "$helpers" ] || { echo "SKIP: the X11 tests' helpers ($helpers) are not there"; exit 77; }
. "$helpers"
need Xvfb xdotool xwininfo import compare
rm -rf "$work" && mkdir -p "$work" && cd "$work"
demo_windir "$work/win"
status=0
fail() { echo "FAIL: $*"; status=1; }

# The banner of the monitor's screen (640 x 480), as the windows show it: in 320 x 240 halved,
# in 150 x 100 at 133 x 100 between bars, then grown to 300 x 200 at 266 x 200, and wider at
# 300 x 100 the same 133 x 100 between wider bars; each shrunk by area averaging.
printf 'wait 1500\nshot %s\nkey SPACE\n' "$work/banner.png" >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s
convert=/usr/bin/convert
"$convert" -version 2>/dev/null | grep -q ImageMagick || { echo "SKIP: no ImageMagick convert at $convert"; exit 77; }
"$convert" banner.png -scale '320x240!' banner-headless.png
# The letterbox's corner is at half the spare width, rounded down.
bars() {  # out window-size picture-size x
  "$convert" -size "$2" xc:black \( banner.png -scale "$3!" \) -geometry "+$4+0" -composite "$1"
}
bars small.png 150x100 133x100 8
bars twice.png 300x200 266x200 17
bars wide.png 300x100 133x100 83

start_x Xvfb -screen 0 640x480x24
display=${DISPLAY%.*}
export DISPLAY=$display.0

# A host window: host_in/host_out talk to it, host_window is its id.
host() {  # name geometry
  mkfifo "$1.in"
  "$x11_client" host "$2" <"$1.in" >"$1.out" 2>>host.log &
  x_pids+=($!)
  exec {fd}>"$1.in"
  eval "${1}_fd=$fd"
  for _ in $(seq 100); do [ -s "$1.out" ] && break; sleep 0.05; done
  eval "${1}_window=$(head -1 "$1.out")"
}
tell() { local fd="${1}_fd"; echo "$2" >&"${!fd}"; }

saver() {  # name window...: a saver drawing into that window, pid in <name>_pid
  "$orvanel" /s --window-id "$2" >"$1.log" 2>&1 &
  x_pids+=($!)
  eval "${1}_pid=$!"
}

# Waits up to $2 ms for process $1 to end: took is how many ms it took ("never" if it did not),
# ended_code its exit code.
time_end() {
  local start now
  start=$(date +%s%N)
  took=never ended_code=none
  while :; do
    now=$(date +%s%N)
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" && ended_code=0 || ended_code=$?
      took=$(((now - start) / 1000000))
      return
    fi
    [ $(((now - start) / 1000000)) -gt "$2" ] && return
    sleep 0.02
  done
}

export WIN16_DISPLAY=sdl WIN16_WINDIR="$work/win"
host a 320x240+20+20
host b 320x240+300+200
saver sa "$a_window"
saver sb "$b_window"
await_near a.png banner-headless.png 8 "" "$a_window" || fail "window a does not show the banner"
await_near b.png banner-headless.png 4 "" "$b_window" || fail "window b does not show the banner: copies in two windows block each other"

# ends_quietly PID LOG WHAT WHY: the saver whose window went ends with 0 within a second and
# says nothing.
ends_quietly() {
  time_end "$1" 3000
  echo "$3 window: the saver ended after $took ms with $ended_code"
  [ "$took" != never ] && [ "$took" -le 1000 ] || fail "the saver did not end within a second of its window's $4 ($took ms)"
  [ "$ended_code" = 0 ] || fail "the saver ended with $ended_code, not 0"
  [ ! -s "$2" ] || { fail "the saver said something:"; cat "$2"; }
}

# A second copy on window a: it sees the first and ends at once, leaving the window as it was.
saver again "$a_window"
time_end "$again_pid" 5000
[ "$took" != never ] && [ "$ended_code" = 0 ] || fail "a second saver on the same window did not end at once with 0 ($took ms, $ended_code)"
import -window "$a_window" a-again.png
[ "$(differ a.png a-again.png)" = 0 ] || fail "the second saver drew into the window"

# Destroyed while its host runs on: the saver ends with 0 within a second and says nothing.
tell a destroy
ends_quietly "$sa_pid" sa.log destroyed destruction

# Unmapped for a moment and mapped again: still running. Unmapped for good: ends as above.
tell b unmap
sleep 0.2
tell b map
sleep 1.5
kill -0 "$sb_pid" 2>/dev/null || fail "a window unmapped for 0.2 s ended the saver"
tell b unmap
ends_quietly "$sb_pid" sb.log unmapped unmapping

# Resized while the saver draws: below and right of the pointer, which stays at the server's
# centre and so reads as the screen's first pixel at every size (a pointer that moved would end
# the saver).
host c 150x100+330+250
saver sc "$c_window"
await_near c.png small.png 8 "" "$c_window" || fail "window c does not show the banner"
tell c "resize 300x200"
await_near c.png twice.png 5 "" "$c_window" || fail "at twice its size window c does not show the banner at twice the size"
tell c "resize 300x100"
await_near c.png wide.png 5 "" "$c_window" || fail "wider, window c does not show the banner between bars"
kill -0 "$sc_pid" 2>/dev/null || fail "the saver in the resized window ended: $(cat sc.log)"
kill "$sc_pid"

# Full screen on screen 0; a second copy, with the display named ":N" rather than ":N.0", or one
# on the screen's root window, sees the first and ends at once.
DISPLAY=$display.0 "$orvanel" /s >s0.log 2>&1 & s0=$!; x_pids+=($s0)
saver_pid=$s0
wait_window Orvanel >/dev/null || fail "the full-screen saver shows no window: $(cat s0.log)"
DISPLAY=$display "$orvanel" /s >s1.log 2>&1 & s1=$!; x_pids+=($s1)
time_end $s1 5000
[ "$took" != never ] && [ "$ended_code" = 0 ] || fail "a second saver on screen 0 did not end at once with 0 ($took ms, $ended_code)"
# Drawing on the screen's root is drawing on the screen: that one sees the first too.
env -u XSCREENSAVER_WINDOW -u WIN16_WINDOW DISPLAY=$display.0 "$orvanel" /s --root >s2.log 2>&1 & s2=$!; x_pids+=($s2)
time_end $s2 5000
[ "$took" != never ] && [ "$ended_code" = 0 ] || fail "a saver on the root of screen 0 did not end at once with 0 ($took ms, $ended_code)"

[ $status = 0 ] && echo PASS
exit $status
