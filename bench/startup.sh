#!/usr/bin/env bash
# Start-up benchmark: process start → page load, and the memory of the whole
# process tree (UI, web and network processes) once the page has loaded.
#
#   bench/startup.sh [runs]
#
# It measures the application, then a bare WebKitGTK window (bench/bare_webview.c)
# that loads the same built page from a custom scheme, and prints both with the
# application's overhead in percent.
#
# Without a display it re-runs itself under Xvfb with a private session bus.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-5}
build=${VANTREL_BUILD_DIR:-$here/build}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- "$0" "$runs" 2> >(grep -v '^dbus-daemon' >&2)
fi

tree_pids() {  # the process and all its descendants
  local pid=$1
  echo "$pid"
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do tree_pids "$child"; done
}
tree_kib() {  # sum of one smaps_rollup field over the tree
  local field=$1 total=0 v
  for p in $(tree_pids "$2"); do
    v=$(awk -v f="$field:" '$1 == f { print $2 }' /proc/"$p"/smaps_rollup 2>/dev/null || true)
    total=$(( total + ${v:-0} ))
  done
  echo "$total"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" NO_AT_BRIDGE=1
measure() {  # measure LABEL COMMAND... → one line per run, then the medians
  local label=$1; shift
  local loads=() psss=() rsss=()
  for i in $(seq "$runs"); do
  fifo="$tmp/out.$label.$i"; mkfifo "$fifo"
  start=$(date +%s%N)
  "$@" >"$fifo" 2>/dev/null &
  pid=$!
  exec 3<"$fifo"
  line=""
  while read -r -t 60 line <&3; do [[ $line == page-loaded* ]] && break; done
  end=$(date +%s%N)
  [[ $line == page-loaded* ]] || { echo "run $i: the page did not load"; kill "$pid"; exit 1; }
  sleep 1  # let the web process settle before reading its memory
  rss=$(tree_kib Rss "$pid"); pss=$(tree_kib Pss "$pid"); procs=$(tree_pids "$pid" | wc -l)
  loads+=($(( (end - start) / 1000000 ))); rsss+=("$rss"); psss+=("$pss")
  printf '%-8s %-4s %10d %10.1f %10.1f %6d\n' "$label" "$i" "${loads[-1]}" \
    "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(awk -v k="$pss" 'BEGIN { print k / 1024 }')" "$procs"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  exec 3<&-
  done
  median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  eval "${label}_load=$(median "${loads[@]}") ${label}_rss=$(median "${rsss[@]}") ${label}_pss=$(median "${psss[@]}")"
}

printf '%-8s %-4s %10s %10s %10s %6s\n' program run load_ms rss_mib pss_mib procs
measure app "$build/vantrel" --report-load
measure bare "$build/bench/bare-webview" "$build/frontend-dist"
pct() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f%%", (a - b) * 100 / b }'; }
echo
echo "median load: app ${app_load} ms, bare ${bare_load} ms ($(pct "$app_load" "$bare_load"))"
echo "median PSS:  app $((app_pss / 1024)) MiB, bare $((bare_pss / 1024)) MiB ($(pct "$app_pss" "$bare_pss"))"
echo "median RSS:  app $((app_rss / 1024)) MiB, bare $((bare_rss / 1024)) MiB ($(pct "$app_rss" "$bare_rss"))"
