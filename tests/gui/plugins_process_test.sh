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

# The first run notes in the settings that it is about to restart, then asks
# for the restart; the restarted program finds the note and ends the run. A
# restart that succeeds never answers (the process is replaced), so an answer
# means the program went on as it was.
cat >"$tmp/script.js" <<'JS'
const call = async (cmd, args) => JSON.parse(await window.webkit.messageHandlers.vantrel.postMessage({ cmd, args }));
if (await call('get_setting', { key: 'restart_test' }) === 'restarting') return { args: 'same', restarted: true };
await call('save_setting', { key: 'restart_test', value: 'restarting' });
await call('plugin:process|restart', {});
return 'not restarted';
JS

# Bounded, so that a restart which neither answers nor happens fails the run.
timeout 120 "$VANTREL_BIN" --report-load --test-script "$tmp/script.js" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^page-loaded' "$tmp/out.log" || fail "never loaded"
[ "$(grep -c '^page-loaded' "$tmp/out.log")" -eq 2 ] || fail "expected two loads"
# Key order is not kept on the way out of the web process: compare as JSON.
sed -n 's/^result //p' "$tmp/out.log" | python3 -c '
import json, sys
assert json.load(sys.stdin) == {"args": "same", "restarted": True}
' || fail "restarted run did not finish"
echo "restart: ok"
