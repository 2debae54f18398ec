# Sourced by the shell tests that run the saver on a desktop (tests/x11/xserver.sh,
# tests/wayland/compositor.sh): what they share whatever the desktop is.

# Skips the test (77) when one of the tools named is not installed.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# Waits up to $1 seconds for saver_pid to end; sets exit_code (124 while it still runs).
wait_end() {
  exit_code=124
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$saver_pid" 2>/dev/null; then
      wait "$saver_pid" && exit_code=0 || exit_code=$?
      return 0
    fi
    sleep 0.1
  done
}

# Pixels that differ between two pictures (ImageMagick's compare).
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
