#!/usr/bin/env bash
# Native dialogs in the real window, answered at the keyboard: window.alert
# returns at once, window.confirm is a promise of the answer (Enter accepts,
# Escape declines); and the opener refuses a file: address.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" HOME="$tmp/home"
mkdir -p "$HOME"
cd "$tmp"
fail() { echo "FAIL: $*"; cat "$tmp/out.log" 2>/dev/null; tail -20 "$tmp/err.log" 2>/dev/null; exit 1; }

: "${X11_DIALOG_KEY:?}"
cp "$X11_DIALOG_KEY" "$tmp/dialog-key"

cat >"$tmp/dialogs.js" <<'JS'
// Keeps hold of the alert's own call, which settles when its dialog closes.
const channel = window.webkit.messageHandlers.vantrel;
const post = channel.postMessage.bind(channel);
let alertClosed = null;
channel.postMessage = (message) => {
  const reply = post(message);
  if (message.cmd === 'plugin:dialog|message') alertClosed = reply;
  return reply;
};
const started = performance.now();
const alerted = window.alert('Your changes were saved');
const alertMs = performance.now() - started;
const first = window.confirm('Delete this vendor?');
const isPromise = first instanceof Promise;
const accepted = await first;
const declined = await window.confirm('Delete this employee?');
let refused = null;
try {
  await window.webkit.messageHandlers.vantrel.postMessage({ cmd: 'plugin:opener|open_url', args: { url: 'file:///etc/passwd' } });
} catch (e) { refused = e.message; }
await alertClosed;
return { alerted: alerted === undefined ? 'undefined' : String(alerted), alertFast: alertMs < 200, isPromise, accepted, declined, refused };
JS

"$VANTREL_BIN" --test-script "$tmp/dialogs.js" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
# The alert stays open under each confirmation (the newest dialog, on top,
# holds the keyboard) and is closed last.
"$tmp/dialog-key" press 2 Return 60 >/dev/null || fail "first confirmation not answered"
"$tmp/dialog-key" press 2 Escape 30 >/dev/null || fail "second confirmation not answered"
"$tmp/dialog-key" press 1 Return 30 >/dev/null || fail "alert not closed"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$tmp/out.log")"
result=$(grep '^result ' "$tmp/out.log" | sed 's/^result //')
echo "$result"
want='{"alerted":"undefined","alertFast":true,"isPromise":true,"accepted":true,"declined":false,"refused":"Not allowed to open url file:///etc/passwd"}'
python3 - "$result" "$want" <<'PY' || fail "unexpected result"
import json, sys
got, want = json.loads(sys.argv[1]), json.loads(sys.argv[2])
sys.exit(0 if got == want else 1)
PY
[ "$("$tmp/dialog-key" count)" = 0 ] || fail "a dialog is still open"
echo "dialogs: ok"
