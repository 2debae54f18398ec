#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each for a bounded time on its seed corpus and its regressions.
# Exits nonzero when a target crashes; the crashing input is left in build-fuzz/artifacts/.
#   tools/run-fuzz.sh            30 s a target
#   FUZZ_SECONDS=600 tools/run-fuzz.sh
#   FUZZ_RUNS=1000000 tools/run-fuzz.sh   a fixed number of executions instead of a time
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
seconds=${FUZZ_SECONDS:-30}
targets=${FUZZ_TARGETS:-"loader profile bmp_photo"}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANEL_FUZZ=ON -DORVANEL_SANITIZE=ON -DORVANEL_TESTS=OFF -DORVANEL_SDL=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target $(for t in $targets; do printf '%s_fuzz ' "$t"; done)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for t in $targets; do
  work=build-fuzz/corpus/$t          # what the run learns; the seeds stay as they are
  artifacts=build-fuzz/artifacts/$t/
  mkdir -p "$work" "$artifacts"
  seeds=("$root/fuzz/corpus/$t")
  [ -d "$root/fuzz/regressions/$t" ] && seeds+=("$root/fuzz/regressions/$t")
  if [ -n "${FUZZ_RUNS:-}" ]; then limit=(-runs="$FUZZ_RUNS"); else limit=(-max_total_time="$seconds"); fi
  echo "== ${t}_fuzz: ${limit[*]}"
  if ! build-fuzz/fuzz/${t}_fuzz "${limit[@]}" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$artifacts" -print_final_stats=1 "$work" "${seeds[@]}" 2>build-fuzz/${t}_fuzz.log; then
    echo "${t}_fuzz FAILED; the input is in $artifacts" >&2
    tail -40 build-fuzz/${t}_fuzz.log >&2
    status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+.*DONE' build-fuzz/${t}_fuzz.log || true
  fi
done
exit $status
