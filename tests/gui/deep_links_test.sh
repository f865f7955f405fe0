#!/usr/bin/env bash
# Deep links in the real application: a second launch with a link hands it to
# the running instance, which logs it without query or fragment and sends the
# page the full URL. A batch holding one invalid URL produces nothing, and a
# link on the first instance's own command line (reported before the setup
# hook listens) is dropped. The valid link is opened through the desktop, by
# the handler that the install step registers for x-scheme-handler/vantrel.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs a session bus (run the test command)"; exit 1; }

tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
mkdir -p "$HOME"
cd "$tmp"
fail() { echo "FAIL: $*"; cat "$tmp/out.log"; tail -20 "$tmp/err.log"; exit 1; }

bash "$here/../../scripts/install-desktop-entry.sh" "$VANTREL_BIN" >/dev/null
# Read whole before looking: with pipefail, `head` closing the pipe early can fail the pipeline
# even when the line is there.
handlers=$(gio mime x-scheme-handler/vantrel 2>/dev/null) || true
[[ "${handlers%%$'\n'*}" == *': vantrel.desktop' ]] ||
  fail "the link handler is not registered: ${handlers}"

cat >"$tmp/links.js" <<'JS'
const HANDLER = 900001;
const runtime = window.__VANTREL_IPC__ || (window.__VANTREL_IPC__ = { runCallback() {} });
const previous = runtime.runCallback.bind(runtime);
const received = [];
let finish;
const finished = new Promise((resolve) => (finish = resolve));
runtime.runCallback = (handler, event) => {
  if (handler !== HANDLER) return previous(handler, event);
  received.push(event.payload);
  // The links arrive in the order they were handed over, so whatever the
  // earlier launches produced is in by the time the last link is.
  if (String(event.payload).includes('access_token=T')) finish();
};
const call = (cmd, args) => window.webkit.messageHandlers.vantrel.postMessage({ cmd, args });
await call('plugin:event|listen', { event: 'deep-link-received', target: { kind: 'Any' }, handler: HANDLER });
// Tells the test the page is listening.
await call('save_setting', { key: 'deep_link_test', value: 'listening' });
await Promise.race([finished, new Promise((resolve) => setTimeout(resolve, 30000))]);
return received;
JS

"$VANTREL_BIN" --report-load --test-script "$tmp/links.js" 'vantrel://auth/callback#access_token=STARTUP' \
  >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
for _ in $(seq 300); do grep -q '^page-loaded' "$tmp/out.log" && break; sleep 0.1; done
grep -q '^page-loaded' "$tmp/out.log" || fail "the first instance never loaded"
for _ in $(seq 300); do
  grep -q '"listening"' <(echo '{"cmd":"get_setting","args":{"key":"deep_link_test"}}' |
    "${VANTREL_BINARY_DIR:?}/vantrel-invoke" 2>/dev/null) && break
  sleep 0.1
done

# One invalid URL spoils its whole batch.
start=$(date +%s%N)
"$VANTREL_BIN" 'vantrel://auth/callback#access_token=BATCH' 'vantrel://bad host/' || fail "second launch failed"
ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "a hand-over launch took ${ms} ms"
gio open 'vantrel://auth/callback#access_token=T' || fail "the desktop could not open the link"

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "first instance ended with $status"
grep -qx 'result \["vantrel://auth/callback#access_token=T"\]' "$tmp/out.log" ||
  fail "page received $(grep '^result' "$tmp/out.log")"
lines=$(grep -c '^Deep link received: ' "$tmp/err.log" || true)
[ "$lines" -eq 1 ] || fail "$lines log lines"
grep -qx 'Deep link received: vantrel://auth/callback' "$tmp/err.log" || fail "log line"
grep -q 'access_token' "$tmp/err.log" && fail "a token reached the log"
echo "deep links: ok"
