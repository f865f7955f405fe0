#!/usr/bin/env bash
# Business records as whole processes, next to the sqlite3 shell on the same file:
#   1. `get_transactions` of N rows through vantrel-invoke against `sqlite3 -json` selecting the
#      same columns in the same order;
#   2. M `create_transaction` commands in one vantrel-invoke run against the sqlite3 shell running
#      M INSERT statements, each its own commit, with the same journal settings.
# Each pair runs interleaved under hyperfine, with warm-up runs; the ratios come from the means.
#
#   bench/records.sh [rows] [commits]        (default 10000 each)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rows=${1:-10000}
commits=${2:-10000}
build=${VANTREL_BUILD_DIR:-$here/build}
invoke=$build/vantrel-invoke

for tool in hyperfine sqlite3 python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$invoke" ] || { echo "$invoke is missing: run scripts/build.sh first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
db=$XDG_DATA_HOME/com.morvelin.vantrel-app/vantrel.db

# The app creates the file (schema, settings), then the rows go in as one transaction.
echo '{"cmd":"get_business"}' | "$invoke" >/dev/null
python3 "$here/bench/transaction_rows.py" "$rows" >"$work/fill.sql"
sqlite3 "$db" <"$work/fill.sql"

columns="id, date, type, category, amount, description, customer_id, job_id, source_id, metadata_json, payment_status, import_id, created_at"
echo "{\"cmd\":\"get_transactions\",\"args\":{\"limit\":$rows}}" >"$work/read.req"
echo "SELECT $columns FROM transactions ORDER BY date DESC LIMIT $rows;" >"$work/read.sql"

# The same commits on both sides; each run adds its rows to a copy of the filled file.
python3 - "$commits" >"$work/create.req" <<'EOF'
import sys
for i in range(int(sys.argv[1])):
    print('{"cmd":"create_transaction","args":{"date":"2024-07-01","transactionType":"expense",'
          '"amount":-42.5,"description":"Stationery","category":"Office supplies"}}')
EOF
python3 - "$commits" >"$work/create.sql" <<'EOF'
import sys
print("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;")
for i in range(int(sys.argv[1])):
    print(f"INSERT INTO transactions (id, date, type, category, amount, description, created_at) VALUES "
          f"('w{i}', '2024-07-01', 'expense', 'Office supplies', -42.5, 'Stationery', "
          f"'2024-07-01T09:30:00.123456+00:00');")
EOF
cp "$db" "$work/filled.db"
reset_db="cp $work/filled.db $db; rm -f $db-wal $db-shm"

hyperfine -N --warmup 3 --runs 20 --export-json "$work/read.json" \
  -n "vantrel get_transactions $rows" "sh -c '$invoke <$work/read.req >/dev/null'" \
  -n "sqlite3 -json $rows rows" "sh -c 'sqlite3 -json $db <$work/read.sql >/dev/null'"

hyperfine --warmup 1 --runs 5 --prepare "$reset_db" --export-json "$work/create.json" \
  -n "vantrel create_transaction x$commits" "sh -c '$invoke <$work/create.req >/dev/null'" \
  -n "sqlite3 INSERT commit x$commits" "sh -c 'sqlite3 $db <$work/create.sql >/dev/null'"

python3 - "$work/read.json" "$work/create.json" <<'EOF'
import json, sys
for path in sys.argv[1:]:
    a, b = json.load(open(path))["results"]
    print(f"{a['command']}: {a['mean'] * 1000:.1f} ms, {b['command']}: {b['mean'] * 1000:.1f} ms, "
          f"ratio {a['mean'] / b['mean']:.2f}")
    # On a shared, loaded machine the wall times stretch with the load; the CPU time each side
    # spends (user + system) stretches far less, so it is the figure to judge a change by there.
    ca, cb = a['user'] + a['system'], b['user'] + b['system']
    print(f"  CPU time (user + system): {ca * 1000:.1f} ms vs {cb * 1000:.1f} ms, ratio {ca / cb:.2f}")
EOF
echo "load average (1, 5, 15 min) on $(nproc) CPUs: $(cut -d' ' -f1-3 /proc/loadavg)"
