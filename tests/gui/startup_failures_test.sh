#!/usr/bin/env bash
# Start-up that cannot open its database ends with the nested fatal text and
# status 101; a second start with everything in place reuses it quietly.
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
[ "$err" = "Failed to setup app: error encountered during setup hook: Failed to initialize database: Failed to initialize database schema" ] \
  || fail "garbage database: '$err'"

# A folder where the file should be.
mkdir -p "$tmp/folder/com.morvelin.vantrel-app/vantrel.db"
start "$tmp/folder"
[ "$status" -eq 101 ] || fail "folder: status $status"
[ "$err" = "Failed to setup app: error encountered during setup hook: Failed to initialize database: Failed to open database at $tmp/folder/com.morvelin.vantrel-app/vantrel.db" ] \
  || fail "folder: '$err'"

# First start creates folder (0700) and database (0600); the second reuses them silently.
start "$tmp/fresh"
[ "$status" -eq 0 ] || { echo "$err"; fail "first start: status $status"; }
[ "$(stat -c %a "$tmp/fresh/com.morvelin.vantrel-app")" = 700 ] || fail "data folder not 0700"
[ "$(stat -c %a "$tmp/fresh/com.morvelin.vantrel-app/vantrel.db")" = 600 ] || fail "database not 0600"
start "$tmp/fresh"
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "second start: status $status, '$err'"
echo "start-up failures: ok"
