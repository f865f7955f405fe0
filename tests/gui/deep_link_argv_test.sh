#!/usr/bin/env bash
# A link that starts the app does not stay readable in /proc/PID/cmdline,
# where every local user could read its sign-in tokens.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
cd "$tmp"
fail() { echo "FAIL: $*"; tail -20 "$tmp/err.log"; exit 1; }

"$VANTREL_BIN" --report-load 'vantrel://auth/callback#access_token=ARGV-SECRET&refresh_token=R' \
  >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
for _ in $(seq 600); do grep -q '^page-loaded' "$tmp/out.log" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
grep -q '^page-loaded' "$tmp/out.log" || fail "the app never loaded"
cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline")
echo "command line now: $cmdline"
[[ "$cmdline" == *--report-load* ]] || fail "the other arguments were lost"
[[ "$cmdline" != *ARGV-SECRET* && "$cmdline" != *vantrel:* ]] || fail "the link is still readable"
echo "deep link argv: ok"
