# Sourced by the Wayland tests: a compositor of the test's own with a private runtime directory
# (sway on wlroots' headless back-end; weston or kwin nested in an Xvfb of their own, started with
# -displayfd -noreset), input into it, screenshots of it, the saver's process, and cleaning up.
#   . compositor.sh; start_compositor sway|weston|kwin|weston-headless; rest_pointer; ...
# Input on sway comes from the tests' own virtual keyboard and pointer client (wl_input, passed
# to each test); on the nested compositors from xdotool on their X server. Every process started
# here is ended when the test's shell exits.

. "$(dirname "${BASH_SOURCE[0]}")/../support/saver_script.sh"

w_pids=()
w_temps=()
w_cleanup() {
  local i
  for ((i = ${#w_pids[@]} - 1; i >= 0; i--)); do kill "${w_pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ ${#w_temps[@]} = 0 ] || rm -rf "${w_temps[@]}"
  return 0
}

# A new folder in /tmp, removed when the test ends, its path put in the variable named $1. What
# sway (running as nobody under root) reads or writes goes there: the work directory may lie in a
# folder others cannot enter, wherever the clone is.
shared_dir() {
  local dir
  dir=$(mktemp -d /tmp/orvanel-wl.XXXXXX)
  chmod 755 "$dir"
  w_temps+=("$dir")
  printf -v "$1" '%s' "$dir"
}
trap w_cleanup EXIT

W=640 H=480  # every compositor's output

# A private runtime directory; sway refuses to run as root, so there it runs as nobody, and the
# directory is theirs (root reaches its sockets all the same). It lies in /tmp, not in the work
# directory: a socket's path must fit in 108 bytes, and nobody must reach it wherever the
# clone is (a home folder others cannot enter).
runtime_dir() {
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/orvanel-wl.XXXXXX)
  w_temps+=("$XDG_RUNTIME_DIR")
  export XDG_RUNTIME_DIR
  if [ "$(id -u)" = 0 ] && [ "${1:-}" = sway ]; then chown nobody "$XDG_RUNTIME_DIR"; fi
}

# Waits for the compositor's socket $1 in the runtime directory and points WAYLAND_DISPLAY at it.
await_socket() {
  local pid=$2
  for _ in $(seq 200); do
    [ -S "$XDG_RUNTIME_DIR/$1" ] && { export WAYLAND_DISPLAY=$1; return 0; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "FAIL: the compositor made no socket $1"
  cat compositor.log
  exit 1
}

start_xvfb() {
  local numfile=$work/displayfd
  : >"$numfile"
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$numfile" >>xvfb.log 2>&1 &
  w_pids+=($!)
  for _ in $(seq 200); do
    grep -q '^[0-9][0-9]*$' "$numfile" 2>/dev/null && break
    sleep 0.05
  done
  grep -q '^[0-9][0-9]*$' "$numfile" || { echo "FAIL: Xvfb did not start"; cat xvfb.log; exit 1; }
  export DISPLAY=:$(head -1 "$numfile")
}

# Starts compositor $1; sway takes the number of outputs as $2 and extra configuration lines in
# sway_extra. Sets kind, and starts the input client on sway.
start_compositor() {
  kind=$1
  outputs=${2:-1}
  unset WAYLAND_DISPLAY DISPLAY
  case $kind in
  sway)
    need sway grim convert compare
    runtime_dir sway
    local home
    shared_dir home
    {
      echo "xwayland disable"
      for i in $(seq "$outputs"); do echo "output HEADLESS-$i mode ${W}x${H} position $(((i - 1) * W)) 0"; done
      echo "${sway_extra:-}"
    } >"$home/sway.conf"
    chmod 644 "$home/sway.conf"
    local as=()
    [ "$(id -u)" = 0 ] && as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    (cd / && exec env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS="$outputs" \
      HOME="$home" "${as[@]}" sway -c "$home/sway.conf") >compositor.log 2>&1 &
    w_pids+=($!)
    await_socket wayland-1 $!
    [ "$wl_input" != none ] || { echo "SKIP: the build has no Wayland input client"; exit 77; }
    start_input keyboard pointer
    ;;
  weston)
    need weston Xvfb xdotool import convert compare
    runtime_dir
    start_xvfb
    # No fading: a window that closed must not linger in the screenshots.
    printf '[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' >weston.ini
    weston --config="$work/weston.ini" --backend=x11-backend.so --width=$W --height=$H --socket=wayland-t --idle-time=0 \
      >compositor.log 2>&1 &
    w_pids+=($!)
    await_socket wayland-t $!
    ;;
  weston-headless)
    need weston
    runtime_dir
    weston --backend=headless-backend.so --width=$W --height=$H --socket=wayland-t --idle-time=0 >compositor.log 2>&1 &
    w_pids+=($!)
    await_socket wayland-t $!
    ;;
  kwin)
    need kwin_wayland Xvfb xdotool import convert compare
    runtime_dir
    start_xvfb
    # A copy: the installed binary carries file capabilities that a container may refuse to grant.
    cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
    "$work/kwin_wayland" --x11-display "$DISPLAY" --socket wayland-t --width $W --height $H --no-lockscreen \
      >compositor.log 2>&1 &
    w_pids+=($!)
    await_socket wayland-t $!
    ;;
  esac
  # The X server's own clients would find the nested compositor's window only: the saver is
  # a Wayland client here.
  if [ "$kind" = weston ] || [ "$kind" = kwin ]; then
    for _ in $(seq 100); do
      [ -n "$(xdotool search --onlyvisible --name . 2>/dev/null | head -1)" ] && break
      sleep 0.1
    done
  fi
}

# The input client on sway (an instance of its own per call to start_input; commands to the
# last one): its devices are made at once.
start_input() {
  rm -f in.fifo out.fifo && mkfifo in.fifo out.fifo
  "$wl_input" <in.fifo >out.fifo 2>>input.log &
  w_pids+=($!)
  exec 7>in.fifo 8<out.fifo
  local device
  for device in "$@"; do send "$device"; done
}

send() {
  local reply
  echo "$*" >&7
  read -r -t 30 reply <&8 || reply="no answer"
  [ "$reply" = ok ] || { echo "FAIL: the input client could not '$*': $reply"; exit 1; }
}

# The pointer rests in the middle of the (first) output; sway's outputs lie side by side.
rest_pointer() {
  case $kind in
  sway) send abs $((W / 2)) $((H / 2)) $((W * outputs)) $H ;;
  *) xdotool mousemove $((W / 2)) $((H / 2)) ;;
  esac
}

move_pointer() {  # dx dy
  case $kind in
  sway) send move "$1" "$2" ;;
  *) xdotool mousemove_relative -- "$1" "$2" ;;
  esac
}

press_key() {  # an XKB keysym name, or names joined by +
  case $kind in
  sway) send key "$1" ;;
  *) xdotool key "$1" ;;
  esac
}

type_text() {
  case $kind in
  sway) send type "$1" ;;
  *) xdotool type --delay 40 "$1" ;;
  esac
}

click() {
  case $kind in
  sway) send click left ;;
  *) xdotool click 1 ;;
  esac
}

# A screenshot of the (first) output.
shot() {  # file [output]
  case $kind in
  sway) grim -o "${2:-HEADLESS-1}" "$1" ;;
  *) import -window root -crop ${W}x${H}+0+0 +repage "$1" ;;
  esac
}

# Screenshots until one shows $2 but for at most $4 pixels (0: exactly; the cursor's where the
# program shows it), for up to $3 seconds.
await_screen() {
  local out=$1 reference=$2 seconds=$3 allowed=${4:-0} diff=
  for _ in $(seq $((seconds * 4))); do
    shot "$out" 2>/dev/null || true
    diff=$(differ "$reference" "$out")
    [[ "$diff" =~ ^[0-9]+$ ]] && [ "$diff" -le "$allowed" ] && return 0
    sleep 0.25
  done
  echo "FAIL: $out and $reference differ in $diff pixels"
  return 1
}

# Screenshots until one differs from $2 (what the output showed before) in more than $4 pixels,
# for up to $3 seconds: a window of the program's has been drawn.
await_change() {
  local out=$1 before=$2 seconds=$3 least=$4 diff=
  for _ in $(seq $((seconds * 4))); do
    shot "$out" 2>/dev/null || true
    diff=$(differ "$before" "$out")
    [[ "$diff" =~ ^[0-9]+$ ]] && [ "$diff" -gt "$least" ] && return 0
    sleep 0.25
  done
  echo "FAIL: nothing was drawn on the output within $seconds s ($out differs from $before in $diff pixels)"
  return 1
}

start_orvanel() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  saver_pid=$!
  saver_started=$SECONDS
  w_pids+=($saver_pid)
}

# The saver is still up after input it must not end on: it is given $1 seconds to end, and fails
# the test ($2 says what) when it does.
still_up() {
  wait_end "$1"
  [ "$exit_code" = 124 ] && return 0
  echo "FAIL: $2 ended the saver ($exit_code)"
  return 1
}

# CPU seconds the process has used (user and system).
cpu_seconds() {
  awk -v tck="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.2f\n", ($12 + $13) / tck }' "/proc/$1/stat"
}

# A Windows directory at $1 with one picture, the first tick at 10 s.
picture_windir() {
  mkdir -p "$1"
  [ -f pic.bmp ] || convert -size 240x160 gradient:'#c03020-#2040d0' -swirl 120 -type Palette -colors 200 -depth 8 BMP3:pic.bmp
  cp pic.bmp "$1/"
  printf '[ScreenSaver.ORVANEL]\r\nSpeed=10\r\nBITMAP1=pic.bmp\r\nBITMAP2=\r\n' >"$1/control.ini"
}
