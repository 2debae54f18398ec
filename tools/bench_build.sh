# Sourced by the bench scripts: build_bench NAME LOG MAX_JOBS TARGET... builds the targets in
# Release without sanitizers into build-bench/ (from the source tree's top), with at most MAX_JOBS
# jobs (0: one a processor), which it leaves in $jobs. On failure it prints the log's end and
# exits, NAME saying whose build it was.
build_bench() {
  local name=$1 log=$2 most=$3
  shift 3
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$most" -gt 0 ] && [ "$jobs" -gt "$most" ] && jobs=$most
  mkdir -p build-bench
  if ! { cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORVANEL_BENCH=ON -DORVANEL_TESTS=OFF \
           -DORVANEL_SANITIZE=OFF &&
         cmake --build build-bench -j "$jobs" --target "$@"; } >"build-bench/$log" 2>&1; then
    tail -30 "build-bench/$log" >&2
    echo "$name: the build failed (build-bench/$log)" >&2
    exit 1
  fi
}
