#!/usr/bin/env bash
# The real window under X: title, size, centring, minimum size, and a clean
# exit when it is closed.
set -euo pipefail
: "${VANTREL_BIN:?}" "${X11_PROBE:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }

tmp=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" HOME="$tmp/home"
mkdir -p "$HOME"
cd "$tmp"

fail() { echo "FAIL: $*"; exit 1; }
field() { awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print }' <<<"$info"; }

"$VANTREL_BIN" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
# Its own window: one an earlier test left may still be going away.
id=$("$X11_PROBE" find Vantrel 60 "$pid") || { cat "$tmp/err.log"; fail "no window titled Vantrel"; }

info=$("$X11_PROBE" info "$id")
echo "$info"
[ "$(field title)" = "Vantrel" ] || fail "title is '$(field title)'"
[ "$(field size)" = "1280 850" ] || fail "size is '$(field size)'"
[ "$(field min)" = "1024 700" ] || fail "minimum size is '$(field min)'"
read -r sw sh <<<"$(field screen)"
read -r x y <<<"$(field position)"
want_x=$(( sw > 1280 ? (sw - 1280) / 2 : 0 )); want_y=$(( sh > 850 ? (sh - 850) / 2 : 0 ))
[ "$x" -eq "$want_x" ] && [ "$y" -eq "$want_y" ] || fail "not centred: at $x,$y on ${sw}x$sh"

# Asked to shrink below its minimum, the window stops at the minimum.
"$X11_PROBE" resize "$id" 800 600
for _ in $(seq 50); do
  info=$("$X11_PROBE" info "$id"); [ "$(field size)" = "1024 700" ] && break; sleep 0.1
done
[ "$(field size)" = "1024 700" ] || fail "shrunk to '$(field size)'"
# Sizes above the minimum are taken.
"$X11_PROBE" resize "$id" 1100 750
for _ in $(seq 50); do
  info=$("$X11_PROBE" info "$id"); [ "$(field size)" = "1100 750" ] && break; sleep 0.1
done
[ "$(field size)" = "1100 750" ] || fail "resize to 1100x750 gave '$(field size)'"

"$X11_PROBE" close "$id"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/err.log"; fail "exit status $status after closing"; }
echo "main window: ok"
