#!/usr/bin/env bash
# The --test-script hook across page reloads: a script whose page reloads
# under it (as sign-in, verification and sign-out do) runs again on the new
# page and keeps its place in session storage; its answer is the last run's.
# A script that fails on its own still ends the run with its error.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
cd "$tmp"
fail() { echo "FAIL: $*"; cat "$tmp/err.log"; exit 1; }

cat >"$tmp/reload.js" <<'JS'
const runs = Number(sessionStorage.getItem("runs") ?? 0) + 1;
sessionStorage.setItem("runs", String(runs));
if (runs < 3) {
  location.reload();
  await new Promise(() => {}); // the reload ends this run
}
return { runs };
JS
out=$(timeout 90 "$VANTREL_BIN" --test-script "$tmp/reload.js" 2>"$tmp/err.log") || fail "exit $?: $out"
echo "$out"
grep -qx 'result {"runs":3}' <<<"$out" || fail "unexpected answer: $out"

echo 'throw new Error("on purpose");' >"$tmp/fails.js"
status=0
out=$(timeout 90 "$VANTREL_BIN" --test-script "$tmp/fails.js" 2>"$tmp/err.log") || status=$?
[ "$status" -eq 1 ] || fail "a failing script ended with $status"
grep -q '^error .*on purpose' <<<"$out" || fail "the script's error was not reported: $out"
echo "test script across reloads: ok"
