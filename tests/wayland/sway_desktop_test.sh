#!/usr/bin/env bash
# The native saver's hold on a sway desktop: an overlay-layer bar made after the saver (as a
# notification is) stays covered; the compositor's own key bindings reach the saver instead of
# running; a second output is black while the first shows the screen, and so is one that comes
# while it runs; a keyboard that comes and
# goes neither ends nor crashes it, and the next one's key ends it with 0.
#   sway_desktop_test.sh <orvanel binary> <work directory> - <wl_input>
set -euo pipefail
orvanel=$1 work=$2 wl_input=$4
. "$(dirname "$0")/compositor.sh"
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
need convert compare
shared_dir bound
chmod 777 "$bound"  # sway runs as nobody under root
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nBITMAP1=\r\n' >win/control.ini
printf 'wait 2000\nshot headless-banner.png\nend\n' >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=${W}x${H} WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s 2>/dev/null || true
[ -s headless-banner.png ] || { echo "FAIL: the headless run wrote no screenshot"; exit 1; }

sway_extra="bindsym Mod4+Return exec touch $bound/ran" start_compositor sway 2
rest_pointer
status=0

# A window of another program's on the second output (a bar filling it, on the top layer, where
# panels are), red until the saver covers it.
rm -f full.in full.out && mkfifo full.in full.out
"$wl_input" <full.in >full.out 2>>input.log &
w_pids+=($!)
exec 3>full.in 4<full.out
echo "overlay $W $H top 1" >&3
read -r -t 30 reply <&4 || reply="no answer"
[ "$reply" = ok ] || { echo "FAIL: the second output's window could not be shown: $reply"; exit 1; }
shot second-before.png HEADLESS-2
[ "$(convert second-before.png -format '%[fx:p{10,10}.r==1]' info:)" = 1 ] || { echo "FAIL: no red window on the second output"; exit 1; }

start_orvanel saver.log env WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
await_screen banner.png headless-banner.png 8 || { status=1; cat saver.log; }
black=
for _ in $(seq 20); do
  shot second.png HEADLESS-2
  [ "$(convert second.png -format '%[fx:maxima]' info:)" = 0 ] && { black=1; break; }
  sleep 0.25
done
[ -n "$black" ] || { echo "FAIL: the second output is not black"; status=1; }
exec 3>&- 4<&-

# A notification's bar, made after the saver on the overlay layer too, stays under it. The bar's
# client is one of its own, alive until the end of this part.
rm -f bar.in bar.out && mkfifo bar.in bar.out
"$wl_input" <bar.in >bar.out 2>>input.log &
w_pids+=($!)
exec 5>bar.in 6<bar.out
echo "overlay $W 40" >&5
read -r -t 30 reply <&6 || reply="no answer"
[ "$reply" = ok ] || { echo "FAIL: the bar could not be shown: $reply"; exit 1; }
for _ in 1 2 3 4; do
  shot overlay.png
  [ "$(differ headless-banner.png overlay.png)" = 0 ] || { echo "FAIL: the overlay bar shows over the saver"; status=1; break; }
  sleep 0.25
done

# sway's Mod4+Return reaches the saver (a key: it ends with 0) instead of running the binding.
send key Super_L+Return
wait_end 5
[ "$exit_code" = 0 ] || { echo "FAIL: Mod4+Return (a sway binding) did not reach the saver (got $exit_code)"; status=1; }
[ ! -e "$bound"/ran ] || { echo "FAIL: sway ran its binding while the saver held the keyboard"; status=1; }
# Without the saver the bar shows, and the binding runs: both were real.
red=
for _ in $(seq 20); do
  shot bar.png
  [ "$(convert bar.png -format '%[fx:p{10,10}.r==1 && p{10,10}.g==0]' info:)" = 1 ] && { red=1; break; }
  sleep 0.25
done
[ -n "$red" ] || { echo "FAIL: the bar does not show without the saver either (the check of it proves nothing)"; status=1; }
exec 5>&- 6<&-
send key Super_L+Return
for _ in $(seq 50); do [ -e "$bound"/ran ] && break; sleep 0.1; done
[ -e "$bound"/ran ] || { echo "FAIL: the binding does not run without the saver either (the check of it proves nothing)"; status=1; }

# An output that comes while the saver runs is covered black.
if command -v swaymsg >/dev/null; then
  start_orvanel saver-output.log env WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  await_screen banner-output.png headless-banner.png 8 || status=1
  swaymsg -s "$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)" create_output >swaymsg.log 2>&1
  covered=
  for _ in $(seq 40); do
    if shot third.png HEADLESS-3 2>/dev/null && [ "$(convert third.png -format '%[fx:maxima]' info:)" = 0 ] &&
      [ "$(differ headless-banner.png "$(shot first.png && echo first.png)")" = 0 ]; then
      covered=1
      break
    fi
    sleep 0.25
  done
  [ -n "$covered" ] || { echo "FAIL: an output that came while the saver ran was not covered black"; status=1; }
  kill "$saver_pid"
  wait_end 5
fi

# Keyboards that come and go: the saver starts with a pointer alone.
w_cleanup
w_pids=()
start_compositor sway 1
send nokeyboard
rest_pointer
start_orvanel saver-hotplug.log env WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
await_screen banner-hotplug.png headless-banner.png 8 || status=1
for round in 1 2 3; do
  start_input keyboard
  send nokeyboard
done
still_up 2 "a keyboard that came and went" || { status=1; cat saver-hotplug.log; }
start_input keyboard
# The saver binds the new keyboard when the seat says it came: keys until one reaches it.
for _ in $(seq 20); do
  press_key a
  wait_end 1
  [ "$exit_code" = 124 ] || break
done
[ "$exit_code" = 0 ] || { echo "FAIL: a key on a keyboard that came later did not end the saver with 0 (got $exit_code)"; cat saver-hotplug.log; status=1; }

[ $status = 0 ] && echo PASS
exit $status
