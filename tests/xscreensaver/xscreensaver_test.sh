#!/usr/bin/env bash
# The saver as an xscreensaver module on an X server with two screens: xscreensaver (which runs
# no hacks as root, so its daemon runs here as nobody, with a home of its own) starts one copy
# per screen in its own windows; both copies run (the instance lock is per screen or window), both
# screens show the banner and then the slideshow's first picture, pixel for pixel as a headless
# run of the same screen; deactivating ends both. What nobody runs and reads (the saver, its
# Windows directory, the daemon's home) is copied to a temporary folder anyone may enter, so the
# test passes wherever the clone is (a home or a mktemp folder others cannot enter). Ten more
# activations later, the savers' lock directory holds no file of a saver that ended.
#   xscreensaver_test.sh <orvanel binary> <work directory> <x11_client>
set -euo pipefail
orvanel=$1 work=$2
helpers="$(dirname "$0")/../x11/xserver.sh"
[ -f "$helpers" ] || { echo "SKIP: the X11 tests' helpers ($helpers) are not there"; exit 77; }
. "$helpers"
need Xvfb xscreensaver xscreensaver-command runuser import compare
[ "$(id -u)" = 0 ] || { echo "SKIP: running the daemon as another user needs root"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cd "$work"
shared=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-xscreensaver.XXXXXX")
trap 'x_cleanup; rm -rf "$shared"' EXIT
chmod 755 "$shared"
built=$orvanel
orvanel=$shared/orvanel
cp "$built" "$orvanel"
mkdir "$shared/win"
cp "$(dirname "$built")"/demo/control.ini "$(dirname "$built")"/demo/*.bmp "$shared/win/"
chmod -R a+rX "$shared"
status=0
fail() { echo "FAIL: $*"; status=1; }

# What a headless screen of the same size shows: the banner, then the first picture.
printf 'wait 1000\nshot %s\nwait 14000\nshot %s\nkey SPACE\n' "$work/banner.png" "$work/picture.png" >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$shared/win" WIN16_SCRIPT=steps.txt "$orvanel" /s

start_x Xvfb -screen 0 640x480x24 -screen 1 640x480x24
display=${DISPLAY%.*}
home=$shared/home
mkdir -p "$home"
cat >"$home/.xscreensaver" <<XSCREENSAVER
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
programs:	"Orvanel"  env ASAN_OPTIONS=detect_leaks=0 WIN16_DISPLAY=sdl WIN16_WINDIR=$shared/win $orvanel /s --root \\n
XSCREENSAVER
mkdir -m 700 "$shared/run"
chown -R nobody "$home" "$shared/run"
as_nobody() { runuser -u nobody -- env HOME="$home" XDG_RUNTIME_DIR="$shared/run" DISPLAY="$display.0" "$@"; }
as_nobody xscreensaver -no-splash -verbose >xscreensaver.log 2>&1 &
x_pids+=($!)
for _ in $(seq 100); do as_nobody xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
as_nobody xscreensaver-command -activate >>xscreensaver.log 2>&1

# Waits up to $2 seconds until screen $1 shows picture $3.
shows() {
  for _ in $(seq $(($2 * 4))); do
    DISPLAY=$display.$1 import -window root "screen$1.png" 2>/dev/null &&
      [ "$(differ "screen$1.png" "$3")" = 0 ] && return 0
    sleep 0.25
  done
  return 1
}
for screen in 0 1; do
  shows $screen 10 banner.png || fail "screen $screen does not show the banner ($(differ "screen$screen.png" banner.png) pixels differ)"
done
for screen in 0 1; do
  shows $screen 25 picture.png || fail "screen $screen does not show the first picture ($(differ "screen$screen.png" picture.png) pixels differ)"
done
savers=$(pgrep -u nobody -f -- "$orvanel /s --root" | wc -l)
[ "$savers" = 2 ] || fail "$savers savers run, not one per screen"
ended=$(grep '(env)' xscreensaver.log | grep -v killing || true)
[ -z "$ended" ] || fail "xscreensaver saw a saver end: $ended"

as_nobody xscreensaver-command -deactivate >>xscreensaver.log 2>&1
for _ in $(seq 50); do pgrep -u nobody -f -- "$orvanel /s --root" >/dev/null || break; sleep 0.1; done
pgrep -u nobody -f -- "$orvanel /s --root" >/dev/null && fail "the savers outlived the deactivation"

# Ten more runs on both screens, each ended by the daemon (it sends SIGTERM).
for cycle in $(seq 10); do
  as_nobody xscreensaver-command -activate >>xscreensaver.log 2>&1
  for _ in $(seq 150); do [ "$(pgrep -u nobody -f -- "$orvanel /s --root" | wc -l)" = 2 ] && break; sleep 0.1; done
  [ "$(pgrep -u nobody -f -- "$orvanel /s --root" | wc -l)" = 2 ] || { fail "run $cycle: not two savers"; break; }
  as_nobody xscreensaver-command -deactivate >>xscreensaver.log 2>&1
  for _ in $(seq 150); do pgrep -u nobody -f -- "$orvanel /s --root" >/dev/null || break; sleep 0.1; done
  pgrep -u nobody -f -- "$orvanel /s --root" >/dev/null && { fail "run $cycle: the savers outlived the deactivation"; break; }
done
left=$(ls "$shared/run")
[ -z "$left" ] || fail "lock files of ended savers are left: $left"
[ $status = 0 ] || { echo "--- xscreensaver's log"; cat xscreensaver.log; }
[ $status = 0 ] && echo PASS
exit $status
