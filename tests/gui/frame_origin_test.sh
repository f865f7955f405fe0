#!/usr/bin/env bash
# Only the top frame of our own page reaches the back end: a child frame's
# channel, or the channel's method called without the page's own wrapper, is
# refused. Deeply nested arguments get a clear refusal.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
cd "$tmp"
fail() { echo "FAIL: $*"; exit 1; }

out=$(timeout 90 "$VANTREL_BIN" --test-script "$here/scripts/frame_origin.js" 2>"$tmp/err.log") \
  || { cat "$tmp/err.log"; fail "app exited $?: $out"; }
r=$(sed -n 's/^result //p' <<<"$out")
echo "$r"
python3 - "$r" <<'PY' || fail "frame checks"
import json, sys
d = json.loads(sys.argv[1])
assert d["own"]["ok"].startswith("Hello, Ann! "), d["own"]
for name in ("child", "unwrapped", "forged"):
    assert d[name] == {"err": "Command not allowed from this page"}, (name, d[name])
assert d["deep"] == {"err": "invalid args: arguments nest deeper than 128 levels"}, d["deep"]
PY
echo "frame origin: ok"
