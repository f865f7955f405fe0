#!/usr/bin/env bash
# Hostile import shapes: makes the files (bench/make_wide_import_files.py) once, then times each
# read and its peak memory (build/bench/import_wide_bench). Goal: each within 1 s and 100 MB.
#   bench/import_wide.sh [data folder, default build/bench-wide]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$here/build}"
data="${1:-$build/bench-wide}"
[ -f "$data/format_codes_at_limit.xlsx" ] || /usr/bin/python3 "$here/bench/make_wide_import_files.py" "$data"
VANTREL_BENCH_DATA="$data" "$build/bench/import_wide_bench" --benchmark_counters_tabular=true
