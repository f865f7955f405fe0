#!/usr/bin/env bash
# Start-up benchmark: the application against a bare WebKitGTK window (bench/bare_webview.c) that
# shows the same built page from a custom scheme.
#
#   bench/startup.sh [pairs]        (default 20)
#
# Each launch gives: launch → page loaded (the load-finished signal), launch → sign-in screen
# painted (the mark the page leaves once the frame showing it has been drawn, read by
# bench/startup_probe.js), and the memory (PSS, RSS) of the whole process tree (UI, web and network
# processes) a second after the load. The two programs are launched in pairs, back to back, the
# order alternating from pair to pair, so that a change in the machine's load weighs on both
# alike; one warm-up pair (cold caches, the keyring daemon's activation) runs first and is left
# out. The report gives each pair, then the median and spread of the paired ratios app / bare,
# and the machine's load average before and after, since a loaded machine spreads the figures.
#
# Without a display it re-runs itself under Xvfb with a private session bus; what those print
# (and the keyring daemon the bus starts) stays out of the report and is shown only on failure.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
pairs=${1:-20}
build=${VANTREL_BUILD_DIR:-$here/build}
probe=$here/bench/startup_probe.js

. "$here/bench/window_bench.sh" "$@"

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


app=("$build/vantrel" --report-load --test-script "$probe")
bare=("$build/bench/bare-webview" "$build/frontend-dist" "$probe")
[ -x "${app[0]}" ] && [ -x "${bare[0]}" ] || fail "build first: ${app[0]} and ${bare[0]} are needed"

# launch NAME → sets NAME_load NAME_paint (ms from launch), NAME_pss NAME_rss (KiB)
launch() {
  local name=$1 fifo line start loaded painted pid
  local -n cmd=$name
  fifo="$tmp/out.$RANDOM.$RANDOM"
  mkfifo "$fifo"
  start=$(date +%s%N)
  "${cmd[@]}" >"$fifo" 2>/dev/null &
  pid=$!
  exec 3<"$fifo"
  line=""
  while read -r -t 60 line <&3; do [[ $line == page-loaded* ]] && break; done
  loaded=$(date +%s%N)
  [[ $line == page-loaded* ]] || { kill "$pid" 2>/dev/null; fail "$name: the page did not load"; }
  sleep 1  # let the web process settle before reading its memory (the probe holds the app open)
  kill -0 "$pid" 2>/dev/null || fail "$name: exited before its memory was read"
  printf -v "${name}_rss" '%s' "$(tree_kib Rss "$pid")"
  printf -v "${name}_pss" '%s' "$(tree_kib Pss "$pid")"
  while read -r -t 60 line <&3; do [[ $line == result* || $line == error* ]] && break; done
  painted=${line#result }
  [[ $line == result* && $painted =~ ^[0-9.]+$ ]] || { kill "$pid" 2>/dev/null; fail "$name: no sign-in paint ($line)"; }
  printf -v "${name}_load" '%s' $(( (loaded - start) / 1000000 ))
  printf -v "${name}_paint" '%s' "$(awk -v p="$painted" -v s="$start" 'BEGIN { printf "%d", p - s / 1e6 }')"
  kill "$pid" 2>/dev/null || true  # the application ends by itself once the probe has answered
  wait "$pid" 2>/dev/null || true
  exec 3<&-
  rm -f "$fifo"
}

pair() {  # pair N: both programs, app first on odd pairs
  if (( $1 % 2 )); then launch app; launch bare; else launch bare; launch app; fi
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
pair 0  # warm-up, left out

say '%-5s %-9s %9s %9s %10s %10s %8s %8s\n' pair first app_load bare_load app_paint bare_paint app_pss bare_pss
say '%-5s %-9s %9s %9s %10s %10s %8s %8s\n' "" "" ms ms ms ms MiB MiB
r_load=() r_paint=() r_pss=() r_rss=() a_load=() b_load=() a_paint=() b_paint=() a_pss=() b_pss=()
for n in $(seq "$pairs"); do
  pair "$n"
  say '%-5s %-9s %9d %9d %10d %10d %8.1f %8.1f\n' "$n" "$( (( n % 2 )) && echo app || echo bare)" \
    "$app_load" "$bare_load" "$app_paint" "$bare_paint" \
    "$(mib "$app_pss")" "$(mib "$bare_pss")"
  r_load+=("$(ratio "$app_load" "$bare_load")"); r_paint+=("$(ratio "$app_paint" "$bare_paint")")
  r_pss+=("$(ratio "$app_pss" "$bare_pss")"); r_rss+=("$(ratio "$app_rss" "$bare_rss")")
  a_load+=("$app_load") b_load+=("$bare_load") a_paint+=("$app_paint") b_paint+=("$bare_paint")
  a_pss+=("$app_pss") b_pss+=("$bare_pss")
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

say '\npaired ratio app / bare over %d pairs: median  [p10 – p90]  min – max\n' "$pairs"
say '  launch → page loaded       %s\n' "$(stats "${r_load[@]}")"
say '  launch → sign-in painted   %s\n' "$(stats "${r_paint[@]}")"
say '  tree PSS after load        %s\n' "$(stats "${r_pss[@]}")"
say '  tree RSS after load        %s\n' "$(stats "${r_rss[@]}")"
say '\nmedians: page loaded app %s ms, bare %s ms; sign-in painted app %s ms, bare %s ms; PSS app %s MiB, bare %s MiB\n' \
  "$(median "${a_load[@]}")" "$(median "${b_load[@]}")" "$(median "${a_paint[@]}")" "$(median "${b_paint[@]}")" \
  "$(mib "$(median "${a_pss[@]}")")" "$(mib "$(median "${b_pss[@]}")")"
say 'load average (1, 5, 15 min) on %d CPUs: before %s, after %s\n' "$(nproc)" "$load_before" "$load_after"
