#!/usr/bin/env bash
# A `.env` in the working folder cannot load code into the app: GTK_MODULES
# from the file is ignored, while the same variable set by whoever starts the
# app still reaches the toolkit (so the marker module itself works).
set -euo pipefail
: "${VANTREL_BIN:?}" "${GTK_MODULE_MARKER:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" VANTREL_MARKER_FILE="$tmp/marker"
echo 'return 1;' >"$tmp/ok.js"
mkdir -p "$tmp/work/inner"

start() {  # runs the app in $tmp/work/inner until the page has loaded
  (cd "$tmp/work/inner" && timeout 60 "$VANTREL_BIN" --test-script "$tmp/ok.js" >"$tmp/out.log" 2>"$tmp/err.log") \
    || { cat "$tmp/err.log"; fail "the app did not start and exit cleanly"; }
}

printf 'GTK_MODULES=%s\nLD_PRELOAD=%s\n' "$GTK_MODULE_MARKER" "$GTK_MODULE_MARKER" >"$tmp/work/.env"
start
[ ! -e "$tmp/marker" ] || fail "a module named in .env was loaded"

GTK_MODULES="$GTK_MODULE_MARKER" start
[ -e "$tmp/marker" ] || fail "the marker module did not load from the real environment"
echo "environment file: ok"
