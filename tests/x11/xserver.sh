# Sourced by the X11 tests: X servers on displays nobody else holds (the server picks a free one
# and says which through -displayfd), window managers, the saver's process, and cleaning up.
#   . xserver.sh; need Xvfb xdotool; start_x Xvfb -screen 0 640x480x24; start_wm openbox
# Every process started here is ended when the test's shell exits. x11_client is the tests' own
# X client (tests/support/x11_client.c), passed to each test.

. "$(dirname "${BASH_SOURCE[0]}")/../support/saver_script.sh"

x_pids=()
x_cleanup() {
  local i
  for ((i = ${#x_pids[@]} - 1; i >= 0; i--)); do kill "${x_pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap x_cleanup EXIT

# Skips the test (CTest's return code 77) when a tool is missing.

# Starts the X server $1 (Xvfb, Xephyr) with the arguments after it and sets DISPLAY to it.
start_x() {
  local server=$1 numfile
  shift
  numfile=$(mktemp "${TMPDIR:-/tmp}/displayfd.XXXXXX")
  # -noreset: a server whose last client leaves resets, closing a connection made meanwhile (the
  # saver's, after an xdotool that just ended) and putting the pointer back in the middle. A
  # desktop always has a client.
  "$server" -displayfd 3 -nolisten tcp -noreset "$@" 3>"$numfile" >>"$server.log" 2>&1 &
  x_pids+=($!)
  for _ in $(seq 200); do
    grep -q '^[0-9][0-9]*$' "$numfile" 2>/dev/null && break
    kill -0 "${x_pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  grep -q '^[0-9][0-9]*$' "$numfile" || { echo "FAIL: $server did not start"; cat "$server.log"; rm -f "$numfile"; exit 1; }
  export DISPLAY=:$(head -1 "$numfile")
  rm -f "$numfile"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.05; done
  echo "FAIL: $server on $DISPLAY does not answer"
  exit 1
}

# Starts a window manager on DISPLAY (openbox, twm, or none) and waits until it manages windows;
# openbox takes its configuration from $2 when given.
start_wm() {
  case $1 in
  none) return 0 ;;
  openbox)
    need openbox
    openbox --sm-disable ${2:+--config-file "$2"} >>openbox.log 2>&1 &
    x_pids+=($!)
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      sleep 0.05
    done
    echo "FAIL: openbox did not start"
    exit 1
    ;;
  twm)
    need twm
    twm >>twm.log 2>&1 &
    x_pids+=($!)
    # twm announces nothing: it manages once it has taken the root window's redirection.
    for _ in $(seq 100); do
      "$x11_client" wm-ready && return 0
      sleep 0.05
    done
    echo "FAIL: twm did not start"
    exit 1
    ;;
  *) echo "FAIL: unknown window manager $1"; exit 1 ;;
  esac
}

# Runs the saver or the dialog in the background: saver_pid is its process.
start_orvanel() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  saver_pid=$!
  x_pids+=($saver_pid)
}

# Waits until a window named $1 of saver_pid is mapped on DISPLAY (not one of a saver that just
# ended, which the server may not have taken down yet); prints its id. When none comes, says
# what there is instead (on stderr) and fails.
wait_window() {
  local id
  for _ in $(seq 150); do
    id=$(xdotool search --all ${saver_pid:+--pid "$saver_pid"} --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "${saver_pid:-0}" 2>/dev/null || break  # it ended without one
    sleep 0.1
  done
  {
    echo "no window named $1 on $DISPLAY; the windows:"
    xwininfo -root -tree | grep -v '^ *$' | head -20
    if kill -0 "${saver_pid:-0}" 2>/dev/null; then
      echo "process $saver_pid still runs, in:"
      command -v gdb >/dev/null && timeout 20 gdb -p "$(pgrep -P "$saver_pid" -n || echo "$saver_pid")" -batch -ex 'thread 1' -ex 'bt 25' -ex 'thread apply all bt 6' 2>/dev/null | grep '^#' | head -80
    else
      wait "${saver_pid:-0}" && echo "process ${saver_pid:-} ended with 0" || echo "process ${saver_pid:-} ended with $?"; fi
  } >&2
  return 1
}

# A Windows directory of its own at $1 holding the demo pictures of the build beside $orvanel
# (the instance lock is per Windows directory, and the tests run side by side).
demo_windir() {
  local demo
  demo=$(dirname "$orvanel")/demo
  [ -f "$demo/control.ini" ] || { echo "FAIL: no demo at $demo"; exit 1; }
  mkdir -p "$1"
  cp "$demo/control.ini" "$1/"
  ln -sf "$demo"/*.bmp "$1/"
}

# The saver's window (override-redirect, no window manager touches it) covers the monitor.
check_covers() {  # window-id x y w h
  local geometry
  geometry=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width/ { w = $2 } /Height/ { h = $2 } END { print x, y, w, h }')
  [ "$geometry" = "$2 $3 $4 $5" ] || { echo "FAIL: the saver's window lies at $geometry, not $2 $3 $4 $5"; return 1; }
}

# Takes screenshots of DISPLAY's root window into $1 until one shows $2 exactly, for up to $3
# seconds (a loaded machine starts the saver late); with $4 (WxH+X+Y) only that part of it; with
# $5 of that window instead. Fails with the count of differing pixels of the last one.
await_screen() {
  local out=$1 reference=$2 seconds=$3 crop=${4:-} window=${5:-root} diff=
  for _ in $(seq $((seconds * 4))); do
    import -window "$window" ${crop:+-crop "$crop" +repage} "$out" 2>/dev/null || true
    diff=$(differ "$reference" "$out")
    [ "$diff" = 0 ] && return 0
    sleep 0.25
  done
  echo "FAIL: $out and $reference differ in $diff pixels"
  return 1
}

# As await_screen, but within rounding of $2 (a picture scaled by area averaging): done when no
# pixel is more than 3 % away from it.
await_near() {  # out reference seconds [crop] [window]
  local out=$1 reference=$2 seconds=$3 crop=${4:-} window=${5:-root} diff=
  for _ in $(seq $((seconds * 4))); do
    import -window "$window" ${crop:+-crop "$crop" +repage} "$out" 2>/dev/null || true
    diff=$(compare -metric AE -fuzz 3% "$reference" "$out" null: 2>&1 || true)
    [ "$diff" = 0 ] && return 0
    sleep 0.25
  done
  echo "FAIL: $out and $reference differ in $diff pixels by more than 3 %"
  return 1
}

# Waits up to 15 s until the saver holds the keyboard (another client's grab fails): it then
# takes input. Needs $x11_client.
await_grabbed() {
  for _ in $(seq 150); do
    "$x11_client" grab >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
