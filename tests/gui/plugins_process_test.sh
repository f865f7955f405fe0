#!/usr/bin/env bash
# plugin:process|restart starts the same program again with the same
# arguments (in place of the running process: same process id, same output).
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }

tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" HOME="$tmp/home"
mkdir -p "$HOME"
cd "$tmp"
fail() { echo "FAIL: $*"; cat "$tmp/out.log"; tail -20 "$tmp/err.log"; exit 1; }

# The first run asks for the restart a moment after its load; by the time the
# restarted program loads, the script file says something else.
cat >"$tmp/script.js" <<'JS'
await new Promise((resolve) => setTimeout(resolve, 1500));
await window.webkit.messageHandlers.vantrel.postMessage({ cmd: 'plugin:process|restart', args: {} });
await new Promise((resolve) => setTimeout(resolve, 20000));
return 'not restarted';
JS

"$VANTREL_BIN" --report-load --test-script "$tmp/script.js" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
for _ in $(seq 300); do grep -q '^page-loaded' "$tmp/out.log" && break; sleep 0.1; done
grep -q '^page-loaded' "$tmp/out.log" || fail "never loaded"
sleep 0.3
printf '%s\n' "return { args: 'same', restarted: true };" >"$tmp/script.js"

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(grep -c '^page-loaded' "$tmp/out.log")" -eq 2 ] || fail "expected two loads"
# Key order is not kept on the way out of the web process: compare as JSON.
sed -n 's/^result //p' "$tmp/out.log" | python3 -c '
import json, sys
assert json.load(sys.stdin) == {"args": "same", "restarted": True}
' || fail "restarted run did not finish"
echo "restart: ok"
