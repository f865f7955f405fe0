#!/usr/bin/env bash
# Desktop notifications from the page reach a real notification daemon
# (dunst, started by the session bus); without any daemon the caller gets the
# error and the application carries on.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs a session bus (run the test command)"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" HOME="$tmp/home"
mkdir -p "$HOME"
cd "$tmp"
fail() { echo "FAIL: $*"; tail -20 "$tmp/err.log" 2>/dev/null; exit 1; }

cat >"$tmp/notify.js" <<'JS'
const channel = window.webkit.messageHandlers.vantrel;
const post = channel.postMessage.bind(channel);
// The page's Notification hands its message over without waiting for the
// answer; the run waits for it, so that the notification is with the daemon
// (or refused) before the window closes.
const handedOver = [];
channel.postMessage = (message) => {
  const answer = post(message);
  if (message.cmd === 'plugin:notification|notify') handedOver.push(answer);
  return answer;
};
const call = (cmd, args) => post({ cmd, args }).then((r) => JSON.parse(r), (e) => { throw e.message; });
new Notification('Compliance reminder', { body: '2 documents expire this week' });
let direct;
try { direct = await call('plugin:notification|notify', { options: { title: 'Sync finished', body: 'Xero is up to date' } }); }
catch (e) { direct = 'error: ' + e; }
const page = await Promise.allSettled(handedOver);
return { direct, page: page.map((p) => p.status), permission: Notification.permission, type: typeof window.Notification };
JS

"$VANTREL_BIN" --test-script "$tmp/notify.js" >"$tmp/out.log" 2>"$tmp/err.log" || fail "run failed: $(cat "$tmp/out.log")"
grep -q '"direct":null' "$tmp/out.log" && grep -q '"type":"function"' "$tmp/out.log" &&
  grep -q '"page":\["fulfilled"\]' "$tmp/out.log" || fail "notify answered $(cat "$tmp/out.log")"

# Shown notifications move to the history once closed. The daemon has both
# (their hand-overs were answered) but may not show them yet: close again
# until both are in.
shown=""
for _ in $(seq 300); do
  dunstctl close-all
  shown=$(dunstctl history | python3 -c '
import json, sys
d = json.load(sys.stdin)
print("\n".join(n["summary"]["data"] + "|" + n["body"]["data"] for n in d["data"][0]))')
  grep -q 'Sync finished' <<<"$shown" && grep -q 'Compliance reminder' <<<"$shown" && break
  sleep 0.2
done
echo "$shown"
grep -qx 'Compliance reminder|2 documents expire this week' <<<"$shown" || fail "page notification not shown"
grep -qx 'Sync finished|Xero is up to date' <<<"$shown" || fail "invoked notification not shown"

# A session bus that cannot start any notification daemon.
cat >"$tmp/bus.conf" <<'XML'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
dbus-run-session --config-file="$tmp/bus.conf" -- "$VANTREL_BIN" --test-script "$tmp/notify.js" \
  >"$tmp/out2.log" 2>"$tmp/err.log" || fail "run without a daemon failed: $(cat "$tmp/out2.log")"
cat "$tmp/out2.log"
grep -q '"direct":"error: Failed to show notification: .*org.freedesktop.Notifications' "$tmp/out2.log" &&
  grep -q '"page":\["rejected"\]' "$tmp/out2.log" || fail "a missing daemon was not reported to the caller"
echo "notifications: ok"
