#!/usr/bin/env bash
# The saver follows a screen that changes while it runs (RandR on an Xvfb whose desktop is
# magenta): the screen grown past its monitor and the monitor grown with it, a second monitor
# added beside it, then that monitor taken away and the screen shrunk under the pointer (which
# the server moves inside). After each change, within a second no desktop pixel shows, the
# saver's window lies exactly on the primary monitor, and the saver is still running: neither
# the new size nor the pointer the server moved counts as travel. A real move still ends it.
#   saver_randr_test.sh <orvanel binary> <work directory> - <x11_client>
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 x11_client=$4
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo xwininfo import convert xrandr xsetroot
rm -rf "$work" && mkdir -p "$work" && cd "$work"
demo_windir "$work/win"
status=0
fail() { echo "FAIL: $*"; status=1; }

# Xvfb's screen can change size up to the size it started with; its one output cannot change
# mode, so the monitors are RandR's own (--setmonitor), as a desktop's outputs would make them.
# Setting those sends no event (a real output's change does), so each change ends with the
# screen's size set, whose event the saver sees.
start_x Xvfb -screen 0 1920x1080x24
xrandr --output screen --off 2>/dev/null || true
screen() {  # WxH, then the monitors as name:WxH+X+Y, the first the primary
  local size=$1 m name geometry w h x y primary='*'
  shift
  for m in $(xrandr --listmonitors | awk 'NR > 1 { print $2 }' | tr -d '*+'); do xrandr --delmonitor "$m"; done
  for m in "$@"; do
    name=${m%%:*} geometry=${m#*:}
    IFS='x+' read -r w h x y <<<"$geometry"
    xrandr --setmonitor "$primary$name" "$w/0x$h/0+$x+$y" none
    primary=
  done
  xrandr --fb "$size" 2>/dev/null || true
  [ "$(xdpyinfo | awk '/dimensions:/ { print $2 }')" = "$size" ] || { echo "FAIL: xrandr did not make the screen $size"; exit 1; }
}
screen 1024x768 main:1024x768+0+0
xsetroot -solid '#ff00ff'

# Pixels of the desktop (magenta) on the screen, polled for up to a second.
desktop_shows() {  # what
  local shown= start
  start=$(date +%s%N)
  while :; do
    import -window root shot.png 2>/dev/null && shown=$(convert shot.png -fuzz 5% -fill black +opaque '#ff00ff' \
      -fill white -opaque '#ff00ff' -format '%[fx:round(mean*w*h)]' info:)
    [ "$shown" = 0 ] && return 0
    [ $(($(date +%s%N) - start)) -gt 1000000000 ] && break
    sleep 0.05
  done
  cp shot.png "desktop-$1.png"
  fail "$1: $shown desktop pixels still show a second later (desktop-$1.png)"
}
alive() {  # what
  kill -0 "$saver_pid" 2>/dev/null || { fail "$1: the saver ended (exit code $(wait "$saver_pid"; echo $?))"; cat saver.log; exit 1; }
}

xdotool mousemove 1000 740  # near the corner the shrinking takes away
start_orvanel saver.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
window=$(wait_window Orvanel) || { echo "FAIL: no saver window"; cat saver.log; exit 1; }
desktop_shows "at start"

screen 1280x1024 main:1024x768+0+0
desktop_shows "the screen grown past its monitor"
screen 1280x960 main:1280x960+0+0
desktop_shows "the monitor grown with it"
check_covers "$window" 0 0 1280 960 || status=1
alive "grown"

screen 1920x1024 main:1280x1024+0+0 side:640x480+1280+0
desktop_shows "a monitor added"
check_covers "$window" 0 0 1280 1024 || status=1
alive "a monitor added"

xdotool mousemove 1200 1000
wait_end 1  # that was travel: the saver ends (then it is started again)
[ "$exit_code" = 0 ] || { fail "a real move of the pointer did not end the saver (exit $exit_code)"; }
start_orvanel saver2.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
window=$(wait_window Orvanel) || { echo "FAIL: no saver window the second time"; cat saver2.log; exit 1; }
desktop_shows "started again on two monitors"

screen 800x600 main:800x600+0+0
desktop_shows "the monitor taken away, the screen shrunk under the pointer"
check_covers "$window" 0 0 800 600 || status=1
[ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:799 y:599" ] || echo "note: the server put the pointer at $(xdotool getmouselocation)"
wait_end 2
[ "$exit_code" = 124 ] || { fail "the saver ended when the screen shrank under the pointer (exit $exit_code)"; cat saver2.log; }
xdotool mousemove_relative -- -10 -10
wait_end 5
[ "$exit_code" = 0 ] || fail "after the changes, a 20-pixel move did not end the saver with 0 (got $exit_code)"
[ $status = 0 ] && echo PASS
exit $status
