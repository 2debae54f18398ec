#!/usr/bin/env bash
# The saver on XWayland, under a Wayland compositor of its own with a private runtime directory:
# sway headless, weston and kwin nested in an Xvfb of their own. On each: the saver's window
# shows the banner soon after it is mapped, as the headless screen does; it uses next to no CPU
# while nothing changes (no fight with the compositor's window manager over the focus); a key
# ends it with 0; a protected one woken by a key opens its prompt and stays up, and on weston
# and kwin its password typed ends it with 0. Measured and not held here: on sway, wtype brings
# a keymap of its own each run, and SDL, which reads the keyboard's key codes once at start,
# reports most of its keys as text alone: the password's letters reach the prompt, its Return
# never does (a real keyboard keeps its keymap).
#   xwayland_test.sh <orvanel binary> <work directory> <compositor> <x11_client>
# variants: sway weston kwin
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # SDL's D-Bus leaves allocations behind
orvanel=$1 work=$2 compositor=$3
. "$(dirname "$0")/xserver.sh"
need Xwayland xdotool import convert compare
case $compositor in
sway) need sway grim wtype ;;
weston) need weston Xvfb ;;
kwin) need kwin_wayland Xvfb ;;
esac
rm -rf "$work" && mkdir -p "$work" && cd "$work"
demo_windir "$work/win"
status=0
fail() { echo "FAIL: $*"; status=1; }

printf 'wait 1500\nshot %s\nkey SPACE\n' "$work/banner.png" >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=1024x768 WIN16_WINDIR="$work/win" WIN16_SCRIPT=steps.txt "$orvanel" /s

# The compositor's files: a folder anyone can enter (sway runs as nobody when the test runs as
# root: it refuses root), with a runtime directory only its user can.
place=$(mktemp -d "${TMPDIR:-/tmp}/xwayland.XXXXXX")
chmod 755 "$place"
mkdir -m 700 "$place/run"
x_cleanup_place() { x_cleanup; rm -rf "$place"; }
trap x_cleanup_place EXIT
as_user=()
if [ "$compositor" = sway ] && [ "$(id -u)" = 0 ]; then
  need runuser xhost
  chown nobody "$place/run"
  as_user=(runuser -u nobody --)
fi
export XDG_RUNTIME_DIR=$place/run

# Starts the compositor; sets xwayland (its X display) and the functions shot, press and wake_and_type.
case $compositor in
sway)
  printf 'output HEADLESS-1 resolution 1024x768\nxwayland enable\nexec env > %s/run/env.txt\n' "$place" >"$place/config"
  chmod 644 "$place/config"
  "${as_user[@]}" env -i PATH="$PATH" HOME="$place/run" XDG_RUNTIME_DIR="$place/run" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$place/config" >>sway.log 2>&1 &
  x_pids+=($!)
  for _ in $(seq 200); do [ -s "$place/run/env.txt" ] && grep -q '^DISPLAY=' "$place/run/env.txt" && break; sleep 0.05; done
  xwayland=$(sed -n 's/^DISPLAY=//p' "$place/run/env.txt" 2>/dev/null)
  export WAYLAND_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$place/run/env.txt" 2>/dev/null)
  # XWayland lets in its own user; root, running the saver, is let in by that user.
  [ ${#as_user[@]} = 0 ] || "${as_user[@]}" env DISPLAY="$xwayland" xhost +si:localuser:root >/dev/null
  shot() { grim "$1"; }
  # One virtual keyboard for the waking key and the password: each wtype brings a keymap of
  # its own. XWayland may lose the first key after a new keymap (measured: now and then the
  # first of a wtype's keys never reaches any X client), so each starts with a Shift, which
  # types nothing and, should it arrive, wakes the saver as any key does.
  press() { wtype -k Shift_L -s 300 "$1"; }
  wake_and_type() { wtype -k Shift_L -s 300 -k Shift_L -s 1500 abc -k Return; }
  ;;
weston | kwin)
  start_x Xvfb -screen 0 1024x768x24
  outer=$DISPLAY
  if [ "$compositor" = weston ]; then
    weston --backend=x11-backend.so --xwayland --width=1024 --height=768 --socket=wl-orvanel --log="$work/weston.log" &
    x_pids+=($!)
    for _ in $(seq 200); do grep -q 'xserver listening on display' weston.log 2>/dev/null && break; sleep 0.05; done
    xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' weston.log)
  else
    # kwin_wayland carries a file capability that a container may refuse to run with; a copy has
    # none (and must keep the name, which kwin's own Qt platform checks for).
    mkdir -p "$place/bin" && cp "$(command -v kwin_wayland)" "$place/bin/kwin_wayland"
    "$place/bin/kwin_wayland" --xwayland --width 1024 --height 768 --socket kwin-orvanel --x11-display "$outer" \
      "sh -c 'env > $place/run/env.txt; exec sleep 3600'" >>kwin.log 2>&1 &
    x_pids+=($!)
    for _ in $(seq 300); do [ -s "$place/run/env.txt" ] && break; sleep 0.05; done
    xwayland=$(sed -n 's/^DISPLAY=//p' "$place/run/env.txt" 2>/dev/null)
  fi
  DISPLAY=$outer xdotool mousemove 700 600  # on the compositor's window, before the saver starts
  shot() { DISPLAY=$outer import -window root "$1"; }
  press() { DISPLAY=$outer xdotool key "$1"; }
  wake_and_type() {
    press a
    sleep 1.5
    DISPLAY=$outer xdotool type --delay 50 abc
    DISPLAY=$outer xdotool key Return
  }
  ;;
esac
[ -n "${xwayland:-}" ] || { echo "FAIL: $compositor started no XWayland"; cat ./*.log 2>/dev/null | tail -20; exit 1; }
for _ in $(seq 100); do DISPLAY=$xwayland xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
echo "$compositor's XWayland is $xwayland"

# CPU seconds (user and system) the process used so far.
cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$1/stat"; }

saver() {  # log
  start_orvanel "$1" env DISPLAY="$xwayland" WIN16_DISPLAY=sdl WIN16_PACE=0 WIN16_WINDIR="$work/win" "$orvanel" /s
  DISPLAY=$xwayland wait_window Orvanel >/dev/null || { fail "no saver window"; cat "$1"; return 1; }
}

# Unprotected: shows the banner, quiet, a key ends it.
if saver saver.log; then
  start=$(date +%s%N)
  await_shot() {
    local diff=
    for _ in $(seq 40); do
      shot shown.png 2>/dev/null || true
      diff=$(compare -metric AE -fuzz 3% banner.png shown.png null: 2>&1 || true)
      [ "$diff" = 0 ] && return 0
      sleep 0.1
    done
    echo "($diff pixels differ)"
    return 1
  }
  if await_shot; then
    echo "the banner showed $((($(date +%s%N) - start) / 1000000)) ms after the window was mapped"
  else
    fail "the screen never showed the banner"
    DISPLAY=$xwayland xwininfo -root -tree | grep -i orvanel || true
    for w in $(DISPLAY=$xwayland xdotool search --name '^Orvanel'); do DISPLAY=$xwayland xprop -id "$w" _NET_WM_STATE WM_STATE; done
  fi
  before=$(cpu "$saver_pid")
  sleep 5  # the quiet window measured
  after=$(cpu "$saver_pid")
  used=$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.2f", a - b }')
  echo "CPU over 5 quiet seconds: $used s"
  awk -v u="$used" 'BEGIN { exit !(u < 0.5) }' || fail "the saver used $used s of CPU in 5 quiet seconds"
  press a
  wait_end 5
  if [ "$exit_code" != 0 ]; then
    fail "waking did not end the saver with 0 (got $exit_code)"
    echo "X focus: $(DISPLAY=$xwayland xdotool getwindowfocus getwindowname 2>&1)"
    [ "$compositor" != sway ] || { swaymsg -s "$(ls "$place"/run/sway-ipc.* 2>/dev/null | head -1)" -t get_tree 2>/dev/null | grep -E '"(name|focused|fullscreen_mode|type)"' | head -30 || true; }
    kill "$saver_pid" 2>/dev/null || true
    wait_end 5
  fi
fi

# Protected: woken, the prompt takes the password.
rm -rf win && mkdir win
printf '[ScreenSaver.ORVANEL]\r\nSpeed=60\r\nPWProtected=1\r\nBITMAP1=\r\n[ScreenSaver]\r\nPassword=kiC\r\n' >win/control.ini
if saver protected.log; then
  sleep 1
  wake_and_type &
  wake_pid=$!
  wait_end 1
  if [ "$exit_code" != 124 ]; then
    fail "waking ended the protected saver without its password ($exit_code)"
  elif [ "$compositor" = sway ]; then
    wait "$wake_pid" || true
    echo "not checked on $compositor: the password typed into the prompt (see the top of this file)"
    kill "$saver_pid" 2>/dev/null || true
    wait_end 5
  else
    wait "$wake_pid" || true
    wait_end 5
    if [ "$exit_code" != 0 ]; then
      shot prompt.png 2>/dev/null || true
      fail "the password did not end the protected saver (got $exit_code; the screen: prompt.png)"
      cat protected.log
    fi
  fi
fi
# The configuration dialog: drawn whole at once, without waiting for input. Where the window
# keeps its size (weston, kwin), the screen shows it as the headless dialog within two seconds of
# its window being mapped; where the compositor resizes it (sway tiles it), the screen a second
# after the window was mapped is the screen after a key then arrives (a Shift, which changes
# nothing in the dialog). Escape ends it with 1 (not checked on sway: Escape is one of the keys
# SDL loses there, see above).
mkdir -p dialog-win
printf '[ScreenSaver.ORVANEL]\r\nSpeed=30\r\nBITMAP1=\r\n' >dialog-win/control.ini
printf 'wait 500\nshot %s\nkey ESCAPE\n' "$work/dialog.png" >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$work/dialog-win" WIN16_SCRIPT=steps.txt "$orvanel" /c 2>/dev/null || true
# The compositor draws the pointer: out of the dialog's way, in a corner.
[ "$compositor" = sway ] || DISPLAY=$outer xdotool mousemove 1023 767
start_orvanel dialog.log env DISPLAY="$xwayland" WIN16_DISPLAY=sdl WIN16_SCREEN=640x480 WIN16_WINDIR="$work/dialog-win" "$orvanel" /c
if dialog=$(DISPLAY=$xwayland wait_window Orvanel); then
  if [ "$compositor" = sway ]; then
    sleep 1
    shot dialog-before.png
    wtype -k Shift_L
    sleep 0.5
    shot dialog-after.png
    diff=$(differ dialog-before.png dialog-after.png)
    [ "$diff" = 0 ] || fail "the dialog was drawn only once a key came ($diff pixels changed; dialog-before.png, dialog-after.png)"
  else
    start=$(date +%s%N)
    while :; do
      # Asked each time: the window manager may place the window after it was mapped.
      read -r x y < <(DISPLAY=$xwayland xwininfo -id "$dialog" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
      shot dialog-screen.png 2>/dev/null && convert dialog-screen.png -crop "640x480+$x+$y" +repage dialog-shown.png
      # A few hundred pixels may be the compositor's pointer, drawn wherever it last saw it; a
      # dialog not drawn whole differs in tens of thousands.
      diff=$(compare -metric AE -fuzz 3% dialog.png dialog-shown.png null: 2>&1 || true)
      if [ "${diff:-x}" -lt 1500 ] 2>/dev/null || [ $(($(date +%s%N) - start)) -gt 2000000000 ]; then break; fi
      sleep 0.1
    done
    if [ "${diff:-x}" -lt 1500 ] 2>/dev/null; then
      echo "the dialog was drawn whole ($diff pixels differ) $((($(date +%s%N) - start) / 1000000)) ms after its window was mapped"
    else
      fail "the dialog is not drawn whole 2 s after its window was mapped ($diff pixels differ; dialog-shown.png)"
    fi
  fi
  if [ "$compositor" = sway ]; then
    kill "$saver_pid" 2>/dev/null || true
  else
    press Escape
    wait_end 5
    [ "$exit_code" = 1 ] || fail "Escape did not end the dialog with 1 (got $exit_code)"
  fi
else
  fail "no dialog window"
  cat dialog.log
fi
[ $status = 0 ] && echo PASS
exit $status
