#!/usr/bin/env bash
# Builds the reader fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for a set time.
#   fuzz/run.sh [seconds per target, default 120]
# With 0 seconds each target only runs its seed inputs once (what the test command does, so the
# targets keep building and the seeds keep passing under the sanitizers), with no per-input
# time-out: that bound (10 s) belongs to searching for new inputs.
# New inputs that reach new code go to build-fuzz/corpus/<target>; crashes to build-fuzz/artifacts.
# The legacy workbook library runs in a child process per file: crashes inside it are written as
# artifacts by the child and leave the target running (they are refusals, not faults of ours).
# Inputs worth keeping are copied by hand into fuzz/corpus/<target>, which the test suite replays.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds="${1:-120}"
build="${VANTREL_FUZZ_BUILD_DIR:-$here/build-fuzz}"
jobs="${VANTREL_BUILD_JOBS:-3}"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTREL_FUZZ=ON -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=OFF \
  ${VANTREL_WERROR:+-DVANTREL_WERROR="$VANTREL_WERROR"} >/dev/null
ninja -C "$build" -j "$jobs" fuzz_csv fuzz_xlsx fuzz_workbook fuzz_stored_rows fuzz_header

mkdir -p "$build/artifacts"
status=0
for target in csv xlsx workbook stored_rows header; do
  work="$build/corpus/$target"
  seeds="$here/fuzz/corpus/$target"; [ "$target" = xlsx ] && seeds="$here/fuzz/corpus/workbook"
  mkdir -p "$work"
  if [ "$seconds" = 0 ]; then
    # Replaying known seeds has no per-input time-out: how long a seed takes depends on how busy
    # the machine is, and the replay checks what the seeds do, not how fast.
    run=(-runs=0 -timeout=0)
  else
    echo "== fuzz_$target for ${seconds}s"
    run=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10)
  fi
  log="$build/fuzz_$target.log"
  target_status=0
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$target" "$work" "$seeds" "${run[@]}" \
      -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=262144 \
      -artifact_prefix="$build/artifacts/${target}-" >"$log" 2>&1 || target_status=$?
  if [ "$seconds" = 0 ] && [ "$target_status" -eq 0 ]; then
    # A replay that passed says so in one line: the legacy workbook library's own crash reports
    # (from its child process, see above) are in the log, and are not faults of ours.
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs' "$log" | tail -n 1), no fault"
  else
    tail -n 25 "$log"
  fi
  [ "$target_status" -eq 0 ] || status=1
done
[ "$seconds" = 0 ] || ls -l "$build/artifacts"
exit $status
