#!/usr/bin/env bash
# The headless run path: the app loads its page, saves a picture of the
# window and exits 0; the picture is the window's size and not blank.
set -euo pipefail
: "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
cd "$tmp"
timeout 90 "$VANTREL_BIN" --report-load --screenshot "$tmp/shot.png" >"$tmp/out.log" 2>"$tmp/err.log" \
  || { cat "$tmp/err.log"; echo "FAIL: exit status $?"; exit 1; }
grep -q '^page-loaded [0-9]*$' "$tmp/out.log" || { cat "$tmp/out.log"; echo "FAIL: no load report"; exit 1; }
[ "$(identify -format '%w %h' "$tmp/shot.png")" = "1280 850" ] || { echo "FAIL: wrong picture size"; exit 1; }
colours=$(convert "$tmp/shot.png" -format '%k' info:)
[ "$colours" -gt 8 ] || { echo "FAIL: blank picture ($colours colours)"; exit 1; }
echo "screenshot: ok ($colours colours)"
