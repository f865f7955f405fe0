#!/usr/bin/env bash
# Self-update against a fake HTTPS feed on 127.0.0.1 (self-signed certificate
# trusted through the updater's test CA variable): the same version gives no
# update, a newer one gives its description; a package with one byte changed
# is refused and the installed program stays as it was, so is an older signed
# package offered as a newer version; a correctly signed package replaces it.
set -euo pipefail
: "${VANTREL_TESTKEY_BIN:?}"
# The build that trusts the development key, whose secret half signs the feeds here.
VANTREL_BIN=$VANTREL_TESTKEY_BIN
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
key="$here/../fixtures/updater_test_key.pem"
pubfile="$here/../fixtures/updater_test_key.pub"

tmp=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" HOME="$tmp/home"
mkdir -p "$HOME" "$tmp/app" "$tmp/feed"
cd "$tmp"
fail() { echo "FAIL: $*"; tail -20 "$tmp/err.log" 2>/dev/null; exit 1; }

# The installed program is a copy, so that the update may replace it.
cp "$VANTREL_BIN" "$tmp/app/vantrel"
app="$tmp/app/vantrel"

# Package signatures in the updater's format, made with the test key.
sed -n 2p "$pubfile" | base64 -d | head -c 10 | tail -c 8 >"$tmp/keyid"
sign() {
  local file=$1 comment="timestamp:1760000000	file:$(basename "$1")"
  openssl dgst -blake2b512 -binary "$file" >"$tmp/digest"
  openssl pkeyutl -sign -inkey "$key" -rawin -in "$tmp/digest" -out "$tmp/sig"
  { cat "$tmp/sig"; printf '%s' "$comment"; } >"$tmp/global-message"
  openssl pkeyutl -sign -inkey "$key" -rawin -in "$tmp/global-message" -out "$tmp/global"
  {
    printf 'untrusted comment: signature from the test key\n'
    { printf 'ED'; cat "$tmp/keyid" "$tmp/sig"; } | base64 -w0
    printf '\ntrusted comment: %s\n' "$comment"
    base64 -w0 "$tmp/global"
    printf '\n'
  } | base64 -w0
}

printf '#!/bin/sh\necho vantrel 0.2.0\n' >"$tmp/feed/vantrel-0.2.0"
chmod 644 "$tmp/feed/vantrel-0.2.0"
cp "$tmp/feed/vantrel-0.2.0" "$tmp/feed/vantrel-bad"
printf 'E' | dd of="$tmp/feed/vantrel-bad" bs=1 seek=14 conv=notrunc status=none  # "echo" -> "Echo"
good_sig=$(sign "$tmp/feed/vantrel-0.2.0")
# A genuinely signed older release, and its bytes under a newer-looking name.
printf '#!/bin/sh\necho vantrel 0.0.9\n' >"$tmp/feed/vantrel-0.0.9"
old_sig=$(sign "$tmp/feed/vantrel-0.0.9")
cp "$tmp/feed/vantrel-0.0.9" "$tmp/feed/vantrel-0.3.0"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$tmp/tls.key" -out "$tmp/tls.crt" 2>/dev/null
# The feed listens on a port of the system's choosing and names it once it listens.
(cd "$tmp/feed" && exec openssl s_server -accept 127.0.0.1:0 -cert "$tmp/tls.crt" -key "$tmp/tls.key" -WWW) \
  >"$tmp/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 600); do
  port=$(sed -n 's/^ACCEPT 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$tmp/server.log")
  [ -n "$port" ] || ! kill -0 "$server" 2>/dev/null && break
  sleep 0.1
done
[ -n "$port" ] || fail "no HTTPS feed: $(cat "$tmp/server.log")"
base="https://127.0.0.1:$port"
manifest() {  # version package [signature]
  printf '{"version":"%s","notes":"Fixes","pub_date":"2025-10-01T00:00:00Z","platforms":{"linux-x86_64":{"url":"%s/%s","signature":"%s"}}}' \
    "$1" "$base" "$2" "${3:-$good_sig}"
}
manifest 0.1.0 vantrel-0.2.0 >"$tmp/feed/same.json"
manifest 0.2.0 vantrel-bad >"$tmp/feed/bad.json"
manifest 0.2.0 vantrel-0.2.0 >"$tmp/feed/good.json"
manifest 0.3.0 vantrel-0.0.9 "$old_sig" >"$tmp/feed/older.json"
manifest 0.3.0 vantrel-0.3.0 "$old_sig" >"$tmp/feed/renamed.json"

cat >"$tmp/check.js" <<'JS'
return await window.webkit.messageHandlers.vantrel.postMessage({ cmd: 'plugin:updater|check', args: {} })
  .then((r) => JSON.parse(r), (e) => 'error: ' + e.message);
JS
cat >"$tmp/install.js" <<'JS'
const call = (cmd, args) => window.webkit.messageHandlers.vantrel.postMessage({ cmd, args })
  .then((r) => JSON.parse(r), (e) => { throw e.message; });
const CHANNEL = 900002;
const runtime = window.__VANTREL_IPC__ || (window.__VANTREL_IPC__ = { runCallback() {} });
const previous = runtime.runCallback.bind(runtime);
const events = [];
let heard = () => {};
// Resolves once `ready()` holds, looked at on every event; gives up after a minute.
const until = (ready) => new Promise((resolve) => {
  const timer = setTimeout(resolve, 60000);
  heard = () => { if (ready()) { clearTimeout(timer); resolve(); } };
  heard();
});
runtime.runCallback = (h, e) => {
  if (h !== CHANNEL) return previous(h, e);
  events.push(e.payload.event);
  heard();
};
const update = await call('plugin:updater|check', {});
let outcome;
try { outcome = await call('plugin:updater|download_and_install', { onEvent: '__CHANNEL__:' + CHANNEL, rid: update.rid }); }
catch (e) { outcome = 'error: ' + e; }
// Progress reaches the page apart from the answer; "Finished" is the last of it.
await until(() => events.includes('Finished'));
return { version: update.version, outcome, events: [...new Set(events)] };
JS

run() {  # manifest script
  VANTREL_UPDATER_ENDPOINT="$base/$1" VANTREL_UPDATER_CA_FILE="$tmp/tls.crt" \
    "$app" --test-script "$tmp/$2" >"$tmp/out.log" 2>"$tmp/err.log" || fail "run with $1 failed: $(cat "$tmp/out.log")"
  sed -n 's/^result //p' "$tmp/out.log"
}

got=$(run same.json check.js)
echo "same version: $got"
[ "$got" = null ] || fail "same version offered an update"

# A feed that sends more than a manifest can be is cut off, not read into memory.
head -c $((2 * 1024 * 1024)) /dev/zero | tr '\0' ' ' >"$tmp/feed/big.json"
got=$(run big.json check.js)
echo "oversized manifest: $got"
[ "$got" = "\"error: Response from $base/big.json is larger than 1048576 bytes\"" ] || fail "oversized manifest read"

got=$(run good.json check.js)
echo "newer version: $got"
python3 - "$got" <<'PY' || fail "update description"
import json, sys
u = json.loads(sys.argv[1])
assert isinstance(u["rid"], int), u
assert (u["currentVersion"], u["version"], u["date"], u["body"]) == ("0.1.0", "0.2.0", "2025-10-01T00:00:00Z", "Fixes"), u
assert u["rawJson"]["version"] == "0.2.0", u
PY

got=$(run bad.json install.js)
echo "changed package: $got"
grep -q '"outcome":"error: The signature of the update does not verify"' <<<"$got" || fail "changed package not refused"
cmp -s "$app" "$VANTREL_BIN" || fail "the installed program changed"
[ "$(ls -A "$tmp/app")" = vantrel ] || fail "left-overs: $(ls -A "$tmp/app")"

got=$(run older.json install.js)
echo "older signed package: $got"
grep -q '"outcome":"error: The signed update package vantrel-0.0.9 is not version 0.3.0"' <<<"$got" \
  || fail "older package not refused"
got=$(run renamed.json install.js)
echo "older package renamed: $got"
grep -q '"outcome":"error: The update package vantrel-0.3.0 is not the file its signature names"' <<<"$got" \
  || fail "renamed older package not refused"
cmp -s "$app" "$VANTREL_BIN" || fail "the installed program changed"

got=$(run good.json install.js)
echo "good package: $got"
grep -q '"outcome":null' <<<"$got" || fail "good package not installed"
grep -q '"events":\["Started","Progress","Finished"\]' <<<"$got" || fail "progress events"
cmp -s "$app" "$tmp/feed/vantrel-0.2.0" || fail "the program was not replaced"
[ "$("$app")" = "vantrel 0.2.0" ] || fail "the new program does not run"
[ "$(ls -A "$tmp/app")" = vantrel ] || fail "left-overs: $(ls -A "$tmp/app")"
echo "updater: ok"
