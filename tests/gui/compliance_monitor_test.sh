#!/usr/bin/env bash
# The expiry check that runs once after start-up, in the real window: with one expired and two
# soon-expiring documents the page receives `wardel-stats-updated` with the figures and a real
# notification daemon (dunst on the private session bus) shows the expired-documents notice. A
# test run starts the check once its page listens (test hook), so a slow page load cannot miss it.
set -euo pipefail
: "${VANTREL_BIN:?}" "${VANTREL_BINARY_DIR:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs a session bus (run the test command)"; exit 1; }

tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
mkdir -p "$HOME"
cd "$tmp"
fail() { echo "FAIL: $*"; cat "$tmp/out.log" 2>/dev/null; tail -20 "$tmp/err.log" 2>/dev/null; exit 1; }

# The register as the user left it, dated from today's UTC date.
day() { date -u -d "$1" +%Y-%m-%d; }
business=$(echo '{"cmd":"create_business","args":{"name":"Harbour Cafe"}}' | "$VANTREL_BINARY_DIR/vantrel-invoke" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["value"]["id"])')
for doc in "Liquor Licence|$(day yesterday)" "First Aid Certificate|$(day '+5 days')" "RSA Certificate|$(day '+20 days')"; do
  printf '{"cmd":"create_compliance_document","args":{"input":{"user_id":"%s","name":"%s","category":"staff","expiry_date":"%s"}}}\n' \
    "$business" "${doc%%|*}" "${doc##*|}"
done | "$VANTREL_BINARY_DIR/vantrel-invoke" >"$tmp/seed.log"
[ "$(grep -c '"ok":true' "$tmp/seed.log")" -eq 3 ] || fail "seeding: $(cat "$tmp/seed.log")"

# The page keeps what the event carried and ends once the test hands it a link (below).
cat >"$tmp/monitor.js" <<'JS'
const STATS = 900101, LINK = 900102;
const runtime = window.__VANTREL_IPC__ || (window.__VANTREL_IPC__ = { runCallback() {} });
const previous = runtime.runCallback.bind(runtime);
const got = { stats: [], link: false };
let finish;
const finished = new Promise((resolve) => (finish = resolve));
runtime.runCallback = (handler, event) => {
  if (handler === STATS) got.stats.push(event.payload);
  else if (handler === LINK) { got.link = true; finish(); }
  else previous(handler, event);
};
const listen = (event, handler) => window.webkit.messageHandlers.vantrel.postMessage({
  cmd: 'plugin:event|listen', args: { event, target: { kind: 'Any' }, handler },
});
await listen('wardel-stats-updated', STATS);
await listen('deep-link-received', LINK);
// A test run starts the check (with its usual wait) once the page listens; a normal start does it
// in the setup hook.
await window.webkit.messageHandlers.vantrel.postMessage({ cmd: 'test_start_compliance_monitor', args: {} });
await Promise.race([finished, new Promise((resolve) => setTimeout(resolve, 60000))]);
return got;
JS

dunstctl history-clear 2>/dev/null || true
"$VANTREL_BIN" --test-script "$tmp/monitor.js" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!

# The notice reaches the daemon a few seconds after start-up (shown ones move to the history once closed).
shown=""
for _ in $(seq 300); do
  dunstctl close-all 2>/dev/null || true
  shown=$(dunstctl history 2>/dev/null | python3 -c '
import json, sys
d = json.load(sys.stdin)
print("\n".join(n["summary"]["data"] + "|" + n["body"]["data"] for n in d["data"][0]))' 2>/dev/null || true)
  grep -q '^Wardel' <<<"$shown" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
echo "$shown"
grep -qx 'Wardel - Expired Documents|1 document has expired and needs immediate attention' <<<"$shown" ||
  fail "no expiry notice"
[ "$(grep -c '^Wardel' <<<"$shown")" -eq 1 ] || fail "more than one notice"

# Lets the page finish: a link handed over by a second launch.
"$VANTREL_BIN" 'vantrel://auth/callback#done' || fail "second launch failed"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the application ended with $status"
cat "$tmp/out.log"
# (The result line's keys come back sorted; the payload's own key order is checked by the unit tests.)
python3 - "$tmp/out.log" <<'PY' || fail "the page received $(grep '^result' "$tmp/out.log")"
import json, sys
line = next(l for l in open(sys.argv[1]) if l.startswith("result "))
got = json.loads(line[len("result "):])
assert got["link"] is True
assert got["stats"] == [{"total_documents": 3, "expiring_soon": 0, "expiring_very_soon": 2, "expired": 1,
                         "compliance_score": 0}], got
PY
echo "compliance monitor: ok"
