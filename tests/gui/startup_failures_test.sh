#!/usr/bin/env bash
# Start-up that cannot open its database ends with the nested fatal text, its
# cause appended, and status 101; a second start with everything in place
# reuses it quietly, and so does one on a valid database it may only read.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

start() {  # start DATA-HOME → sets status and err
  status=0
  XDG_DATA_HOME="$1" XDG_CACHE_HOME="$tmp/cache" timeout 60 "$VANTREL_BIN" --test-script "$tmp/ok.js" \
    >"$tmp/out.log" 2>"$tmp/err.log" || status=$?
  err=$(grep -v -e '^dbus-daemon' -e SpiRegistry "$tmp/err.log" || true)
}
echo 'return 1;' >"$tmp/ok.js"

# Not a database at all.
mkdir -p "$tmp/garbage/com.morvelin.vantrel-app"
head -c 4096 /dev/urandom >"$tmp/garbage/com.morvelin.vantrel-app/vantrel.db"
start "$tmp/garbage"
[ "$status" -eq 101 ] || fail "garbage database: status $status"
[ "$err" = "Failed to setup app: error encountered during setup hook: Failed to initialize database: Failed to initialize database schema: file is not a database" ] \
  || fail "garbage database: '$err'"

# A folder where the file should be.
mkdir -p "$tmp/folder/com.morvelin.vantrel-app/vantrel.db"
start "$tmp/folder"
[ "$status" -eq 101 ] || fail "folder: status $status"
[ "$err" = "Failed to setup app: error encountered during setup hook: Failed to initialize database: Failed to open database at $tmp/folder/com.morvelin.vantrel-app/vantrel.db: unable to open database file (Is a directory)" ] \
  || fail "folder: '$err'"

# First start creates folder (0700) and database (0600); the second reuses them silently.
start "$tmp/fresh"
[ "$status" -eq 0 ] || { echo "$err"; fail "first start: status $status"; }
[ "$(stat -c %a "$tmp/fresh/com.morvelin.vantrel-app")" = 700 ] || fail "data folder not 0700"
[ "$(stat -c %a "$tmp/fresh/com.morvelin.vantrel-app/vantrel.db")" = 600 ] || fail "database not 0600"
start "$tmp/fresh"
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "second start: status $status, '$err'"
db="$tmp/fresh/com.morvelin.vantrel-app/vantrel.db"

# Paths are bytes: a data folder whose name is not UTF-8 (made under a Latin-1 locale) starts too.
latin1="$tmp/caf"$'\xe9'
start "$latin1"
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "non-UTF-8 data folder: status $status, '$err'"
[ -f "$latin1/com.morvelin.vantrel-app/vantrel.db" ] || fail "non-UTF-8 data folder: no database"

# Another process holds the database's write lock past the busy time-out.
python3 - "$db" "$tmp/locked" <<'PY' &
import sqlite3, sys, time, os
conn = sqlite3.connect(sys.argv[1], isolation_level=None)
conn.execute("PRAGMA locking_mode = EXCLUSIVE")
conn.execute("BEGIN EXCLUSIVE")
conn.execute("CREATE TABLE IF NOT EXISTS lock_probe (x)")
open(sys.argv[2], "w").close()
while os.path.exists(sys.argv[2]):
    time.sleep(0.05)
conn.execute("ROLLBACK")
PY
locker=$!
for _ in $(seq 200); do [ -e "$tmp/locked" ] && break; sleep 0.05; done
[ -e "$tmp/locked" ] || fail "the lock was never taken"
start "$tmp/fresh"
rm -f "$tmp/locked"
wait "$locker"
[ "$status" -eq 101 ] || fail "locked: status $status"
[ "$err" = "Failed to setup app: error encountered during setup hook: Failed to initialize database: Failed to initialize database schema: database is locked" ] \
  || fail "locked: '$err'"

# A valid database its owner made read-only opens, and keeps its mode.
chmod 0400 "$db"
start "$tmp/fresh"
[ "$status" -eq 0 ] || fail "read-only database: status $status, '$err'"
[ "$(stat -c %a "$db")" = 400 ] || fail "a read-only database was made writable"
chmod 0644 "$db"
start "$tmp/fresh"
[ "$(stat -c %a "$db")" = 600 ] || fail "a database others may read was not tightened"

# A truncated file names its damage.
cp "$db" "$tmp/whole.db"
mkdir -p "$tmp/cut/com.morvelin.vantrel-app"
head -c 2048 "$tmp/whole.db" >"$tmp/cut/com.morvelin.vantrel-app/vantrel.db"
start "$tmp/cut"
[ "$status" -eq 101 ] || fail "truncated: status $status"
[[ "$err" == "Failed to setup app: error encountered during setup hook: Failed to initialize database: Failed to initialize database schema: "* ]] \
  && [[ "$err" != *"schema: " ]] || fail "truncated: '$err'"
echo "truncated database: $err"
echo "start-up failures: ok"
