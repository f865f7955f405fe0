#!/usr/bin/env bash
# Import benchmark: generates a 50 MB CSV and a 200,000 x 10 xlsx, then measures in one run the
# readers (build/bench/import_bench) beside Python's csv module and openpyxl (read-only) on the
# same files, and the peak memory of a whole import against the size of the table's text.
#   bench/import_compare.sh [data folder, default build/bench-data]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$here/build}"
data="${1:-$build/bench-data}"
py=/usr/bin/python3  # Debian's Python, where python3-openpyxl is installed

if ! "$py" -c 'import openpyxl' 2>/dev/null; then
  as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends python3-openpyxl
fi
[ -f "$data/large.xlsx" ] || "$py" "$here/bench/make_import_files.py" "$data"
# shellcheck disable=SC1090
. <(sed 's/ /=/' "$data/sizes.txt")

echo "== Readers (Google Benchmark)"
VANTREL_BENCH_DATA="$data" "$build/bench/import_bench" --benchmark_filter='_reader' \
  --benchmark_format=json --benchmark_out="$data/readers.json" --benchmark_out_format=json >/dev/null

peak() {  # peak resident memory in bytes of one whole import
  "$py" - "$@" <<'PY'
import resource, subprocess, sys, os
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024)
PY
}
csv_peak=$(VANTREL_BENCH_DATA="$data" peak "$build/bench/import_bench" --benchmark_filter='^csv_import/')
xlsx_peak=$(VANTREL_BENCH_DATA="$data" peak "$build/bench/import_bench" --benchmark_filter='^xlsx_import/')
idle_peak=$(VANTREL_BENCH_DATA="$data" peak "$build/bench/import_bench" --benchmark_filter='^none$')

echo "== Python"
read -r py_csv_s py_csv_cells < <("$py" "$here/bench/import_python.py" csv "$data/large.csv")
read -r py_xlsx_s py_xlsx_cells < <("$py" "$here/bench/import_python.py" xlsx "$data/large.xlsx")

"$py" - "$data/readers.json" "$data/large.csv" "$py_csv_s" "$py_xlsx_s" "$xlsx_cells" \
  "$csv_table_text" "$xlsx_table_text" "$csv_peak" "$xlsx_peak" "$idle_peak" <<'PY'
import json, os, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
csv_bytes = os.path.getsize(sys.argv[2])
py_csv, py_xlsx, cells = float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
csv_text, xlsx_text, csv_peak, xlsx_peak, idle = map(int, sys.argv[6:11])
csv_s = runs["csv_reader"]["real_time"] / 1000
xlsx_s = runs["xlsx_reader"]["real_time"] / 1000
def line(what, value, goal, ok):
    print("%-44s %-28s goal %-22s %s" % (what, value, goal, "met" if ok else "NOT met"))
mbps = csv_bytes / csv_s / 1e6
line("CSV reader (%.1f MB)" % (csv_bytes / 1e6), "%.0f MB/s (%.3f s)" % (mbps, csv_s), ">= 200 MB/s", mbps >= 200)
line("CSV reader vs Python csv (%.3f s)" % py_csv, "%.1fx" % (py_csv / csv_s), ">= 5x", py_csv / csv_s >= 5)
cps = cells / xlsx_s / 1e6
line("xlsx reader (%d cells)" % cells, "%.2f M cells/s (%.3f s)" % (cps, xlsx_s), ">= 2 M cells/s", cps >= 2)
line("xlsx reader vs openpyxl (%.3f s)" % py_xlsx, "%.1fx" % (py_xlsx / xlsx_s), ">= 5x", py_xlsx / xlsx_s >= 5)
for name, peak, text in (("CSV", csv_peak, csv_text), ("xlsx", xlsx_peak, xlsx_text)):
    used = peak - idle
    line("%s whole import peak memory (above idle)" % name, "%.0f MB = %.2fx of %.0f MB text" % (used / 1e6, used / text, text / 1e6),
         "<= 3x table text", used <= 3 * text)
PY
