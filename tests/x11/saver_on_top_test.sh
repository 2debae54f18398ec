#!/usr/bin/env bash
# The saver stays on top under openbox with a compositor (which redirects windows, so that no
# window is told it is covered): an override-redirect window mapped over it (a notification) and
# a normal window that a restack puts over it are each covered again within half a second, in
# the stacking order and then on the screen (no pixel of theirs shows within a second); the saver
# is still running.
#   saver_on_top_test.sh <orvanel binary> <work directory> <compositor> <x11_client>
# variants: picom xcompmgr
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 compositor=$3 x11_client=$4
. "$(dirname "$0")/xserver.sh"
need Xvfb xdotool xdpyinfo import convert openbox "$compositor"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
demo_windir "$work/win"
status=0
fail() { echo "FAIL: $*"; status=1; }

start_x Xvfb -screen 0 640x480x24
start_wm openbox
case $compositor in
picom) picom --backend xrender --no-fading-openclose >>picom.log 2>&1 & ;;
xcompmgr) xcompmgr >>xcompmgr.log 2>&1 & ;;
esac
x_pids+=($!)
for _ in $(seq 100); do "$x11_client" cm-ready && break; sleep 0.05; done
"$x11_client" cm-ready || { echo "FAIL: $compositor did not start"; cat ./*.log; exit 1; }

xdotool mousemove 211 157
start_orvanel saver.log env WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
wait_window Orvanel >/dev/null || { echo "FAIL: no saver window"; cat saver.log; exit 1; }

# Magenta pixels on the screen as the compositor shows it.
magenta() {
  import -window root shot.png 2>/dev/null || { echo unknown; return; }
  convert shot.png -fuzz 5% -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' -format '%[fx:round(mean*w*h)]' info:
}

clients=()
for kind in override normal; do
  mkfifo "$kind.in"
  "$x11_client" covered "$kind" 500 <"$kind.in" >"$kind.out" 2>&1 &
  x_pids+=($!)
  clients+=($!)
  exec {fd}>"$kind.in"
  for _ in $(seq 100); do [ -s "$kind.out" ] && break; sleep 0.05; done
  echo "$kind window: $(cat "$kind.out")"
  grep -q '^covered after' "$kind.out" || fail "the $kind window was not covered within half a second"
  shown=
  for _ in $(seq 8); do
    shown=$(magenta)
    [ "$shown" = 0 ] && break
    sleep 0.1
  done
  [ "$shown" = 0 ] || fail "$shown pixels of the $kind window still show on the screen a second later"
done
kill -0 "$saver_pid" 2>/dev/null || { fail "the saver ended by itself"; cat saver.log; }
[ $status = 0 ] && echo PASS
exit $status
