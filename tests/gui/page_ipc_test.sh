#!/usr/bin/env bash
# The real window's page and the back end: commands, access refusals, events
# from worker threads, the content-security policy, and local storage that
# survives a restart.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
cd "$tmp"

fail() { echo "FAIL: $*"; exit 1; }
run_page() {  # run_page SCRIPT → the script's JSON result
  local out
  out=$(timeout 90 "$VANTREL_BIN" --test-script "$1" 2>"$tmp/err.log") || { cat "$tmp/err.log"; fail "app exited $? for $1: $out"; }
  sed -n 's/^result //p' <<<"$out"
}
check() {  # check JSON JQ-LIKE-PYTHON-EXPR EXPECTED
  local got
  got=$(python3 -c "import json,sys; d=json.load(sys.stdin); print(json.dumps($2))" <<<"$1")
  [ "$got" = "$3" ] || fail "$2: got $got, want $3"
}

r=$(run_page "$here/scripts/page_ipc.js")
echo "$r"
check "$r" 'd["greet"]["ok"].startswith("Hello, Ann! ")' 'true'
check "$r" 'd["no_such"]' '{"err": "Command no_such not found"}'
check "$r" 'd["exit"]' '{"err": "Command plugin:process|exit not allowed by ACL"}'
check "$r" 'd["title"]' '{"ok": "Vantrel"}'
check "$r" 'd["name"]' '{"ok": "Vantrel"}'
check "$r" '[e[2] for e in d["events"]]' "$(python3 -c 'import json; print(json.dumps(list(range(20))))')"
check "$r" 'all(e[0] == 42 and e[1] == "tick" for e in d["events"])' 'true'
check "$r" 'd["later"]' '[0, 1, 2]'
check "$r" 'd["fetch"]' '"blocked"'
check "$r" 'd["violated"]' '"connect-src"'

echo 'localStorage.setItem("vantrel_probe", "kept"); return localStorage.getItem("vantrel_probe");' >"$tmp/set.js"
echo 'return localStorage.getItem("vantrel_probe");' >"$tmp/get.js"
[ "$(run_page "$tmp/set.js")" = '"kept"' ] || fail "local storage not written"
[ "$(run_page "$tmp/get.js")" = '"kept"' ] || fail "local storage lost across a restart"
echo "page ipc: ok"
