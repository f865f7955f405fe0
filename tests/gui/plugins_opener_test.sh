#!/usr/bin/env bash
# The opener's page script: a click on a link with target "_blank" (or with
# Ctrl held) to a web, mail or telephone address is handed to open_url; a
# plain click, another scheme or an already handled click is left alone.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# No desktop handlers at all: nothing outside may start, open_url just fails.
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
export XDG_DATA_DIRS="$tmp/none" XDG_CONFIG_DIRS="$tmp/none"
mkdir -p "$HOME"
cd "$tmp"
fail() { echo "FAIL: $*"; cat "$tmp/out.log"; tail -20 "$tmp/err.log"; exit 1; }

cat >"$tmp/links.js" <<'JS'
const channel = window.webkit.messageHandlers.vantrel;
const post = channel.postMessage.bind(channel);
const opened = [];
const answers = [];
channel.postMessage = (message) => {
  const answer = post(message);
  if (message.cmd === 'plugin:opener|open_url') {
    opened.push(message.args.url);
    answers.push(answer);
  }
  return answer;
};
const click = (href, target, init = {}) => {
  const a = document.createElement('a');
  a.href = href;
  if (target) a.target = target;
  a.textContent = 'link';
  document.body.appendChild(a);
  const event = new MouseEvent('click', Object.assign({ bubbles: true, cancelable: true, composed: true, button: 0 }, init));
  if (init.handled) a.addEventListener('click', (e) => e.preventDefault());
  a.dispatchEvent(event);
  a.remove();
  return lastPrevented && !init.handled ? 'outside' : 'inside';
};
// Runs after the opener's listener: notes whether it took the click, then
// keeps every click from navigating the view.
let lastPrevented = false;
window.addEventListener('click', (e) => { lastPrevented = e.defaultPrevented; e.preventDefault(); });
const result = {
  blankHttps: click('https://example.com/privacy', '_blank'),
  ctrlHttp: click('http://example.com/', null, { ctrlKey: true }),
  blankMail: click('mailto:help@example.com', '_blank'),
  blankTel: click('tel:+61299999999', '_blank'),
  blankFile: click('file:///etc/passwd', '_blank'),
  altBlank: click('https://example.com/alt', '_blank', { altKey: true }),
  middleButton: click('https://example.com/middle', '_blank', { button: 1 }),
  plainHttps: click('https://example.com/plain', null),
  handled: click('https://example.com/handled', '_blank', { handled: true }),
};
// Every hand-over has been answered by the back end (here: no handler to start).
await Promise.allSettled(answers);
result.opened = opened;
return result;
JS

"$VANTREL_BIN" --test-script "$tmp/links.js" >"$tmp/out.log" 2>"$tmp/err.log" || fail "run failed"
result=$(sed -n 's/^result //p' "$tmp/out.log")
echo "$result"
python3 - "$result" <<'PY' || fail "unexpected hand-over"
import json, sys
r = json.loads(sys.argv[1])
assert r["opened"] == ["https://example.com/privacy", "http://example.com/", "mailto:help@example.com",
                       "tel:+61299999999"], r["opened"]
assert [r[k] for k in ("blankHttps", "ctrlHttp", "blankMail", "blankTel")] == ["outside"] * 4, r
assert [r[k] for k in ("blankFile", "altBlank", "middleButton", "plainHttps", "handled")] == ["inside"] * 5, r
PY
echo "opener links: ok"
