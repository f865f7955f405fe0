#!/usr/bin/env bash
# Every transaction loaded in the window: the application's page asking `get_transactions` for all
# of them (as each screen of figures does) against the bare WebKitGTK window (bench/bare_webview.c)
# fetching the very same bytes from a file of its folder and parsing them alike.
#
#   bench/window_transactions.sh [rows] [pairs]        (default 10000 rows, 10 pairs)
#
# Each launch loads the rows 7 times once the sign-in screen stands (bench/transactions_probe.js)
# and gives the median of those loads, as a screen of figures opened again meets them, and the
# first of them, as the first screen opened after start-up meets it (the back end reads the list
# afresh then, and keeps it while nothing is written). The two programs are launched in pairs, back to back, the
# order alternating, after one warm-up pair left out; the report gives each pair, the median and
# spread of the paired ratios app / bare and the load average, as bench/startup.sh does.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rows=${1:-10000}
pairs=${2:-10}
build=${VANTREL_BUILD_DIR:-$here/build}
probe=$here/bench/transactions_probe.js

. "$here/bench/window_bench.sh" "$@"

invoke=$build/vantrel-invoke
app=("$build/vantrel" --test-script "$probe")
bare=("$build/bench/bare-webview" "$tmp/bare" "$probe")
[ -x "$invoke" ] && [ -x "${app[0]}" ] && [ -x "${bare[0]}" ] || fail "build first: vantrel, vantrel-invoke and bench/bare-webview are needed"

# The application's database with the rows (as bench/records.sh fills it), and the bare window's
# folder: the built page and the reply's own bytes.
db=$XDG_DATA_HOME/com.morvelin.vantrel-app/vantrel.db
echo '{"cmd":"get_business"}' | "$invoke" >/dev/null
python3 "$here/bench/transaction_rows.py" "$rows" | sqlite3 "$db"
cp -r "$build/frontend-dist" "$tmp/bare"
echo '{"cmd":"get_transactions","args":{"limit":2147483647}}' | "$invoke" |
  python3 -c 'import sys; line = sys.stdin.readline().rstrip("\n"); head = "{\"ok\":true,\"value\":"
assert line.startswith(head) and line.endswith("}"), line[:200]
sys.stdout.write(line[len(head):-1])' >"$tmp/bare/transactions.json"
bytes=$(stat -c %s "$tmp/bare/transactions.json")

# launch NAME → sets NAME_ms (median load, ms), NAME_first (the first load, ms) and NAME_rows
launch() {
  local name=$1 fifo line pid result
  local -n cmd=$name
  fifo="$tmp/out.$RANDOM.$RANDOM"
  mkfifo "$fifo"
  "${cmd[@]}" >"$fifo" 2>/dev/null &
  pid=$!
  exec 3<"$fifo"
  line=""
  while read -r -t 120 line <&3; do [[ $line == result* || $line == error* ]] && break; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exec 3<&-
  rm -f "$fifo"
  [[ $line == result* ]] || fail "$name: no answer from the probe ($line)"
  result=$(python3 -c 'import json, statistics, sys
r = json.loads(sys.argv[1][len("result "):])
print("%.1f %.1f %d" % (statistics.median(r["times"]), r["times"][0], r["rows"]))' "$line")
  read -r "${name}_ms" "${name}_first" "${name}_rows" <<<"$result"
}
pair() { if (( $1 % 2 )); then launch app; launch bare; else launch bare; launch app; fi; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
pair 0
[ "$app_rows" = "$rows" ] && [ "$bare_rows" = "$rows" ] || fail "rows loaded: app $app_rows, bare $bare_rows, expected $rows"
say 'every transaction: %d rows, %d bytes of reply\n' "$rows" "$bytes"
say '%-5s %-6s %9s %9s %9s %9s\n' pair first app_ms bare_ms app_first bare_first
r=() a=() b=() rf=() af=() bf=()
for n in $(seq "$pairs"); do
  pair "$n"
  say '%-5s %-6s %9s %9s %9s %9s\n' "$n" "$( (( n % 2 )) && echo app || echo bare)" "$app_ms" "$bare_ms" \
    "$app_first" "$bare_first"
  r+=("$(ratio "$app_ms" "$bare_ms")") a+=("$app_ms") b+=("$bare_ms")
  rf+=("$(ratio "$app_first" "$bare_first")") af+=("$app_first") bf+=("$bare_first")
done
say '\npaired ratio app / bare over %d pairs: median  [p10 – p90]  min – max\n' "$pairs"
say '  load every transaction     %s\n' "$(stats "${r[@]}")"
say '  the first load             %s\n' "$(stats "${rf[@]}")"
say 'medians: app %s ms, bare %s ms; first load app %s ms, bare %s ms\n' "$(median "${a[@]}")" "$(median "${b[@]}")" \
  "$(median "${af[@]}")" "$(median "${bf[@]}")"
say 'load average (1, 5, 15 min) on %d CPUs: before %s, after %s\n' "$(nproc)" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
