#!/usr/bin/env bash
# A journey run leaves the caller's home and XDG folders as it found them: the browser's profile,
# the keyring, dconf and the web view's caches all go to throw-away folders of the run's own.
#   journeys_leave_desktop_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

desk=$tmp/desktop
mkdir -p "$desk"/{home,data,config,cache,state,runtime}
chmod 700 "$desk/runtime"
for d in "$desk"/*; do echo untouched >"$d/marker"; done
# Every name, kind, size and time under the folders: what a write anywhere in them changes.
snapshot() { (cd "$desk" && find . -printf '%p %y %s %T@\n' | sort); }
before=$(snapshot)

for target in chromium window; do
  HOME="$desk/home" XDG_DATA_HOME="$desk/data" XDG_CONFIG_HOME="$desk/config" XDG_CACHE_HOME="$desk/cache" \
  XDG_STATE_HOME="$desk/state" XDG_RUNTIME_DIR="$desk/runtime" VANTREL_BUILD_DIR="$build" \
  VANTREL_HTTP_HOST="$build/tests/vantrel-http-host-loopback" \
    "$here/tests/browser/run.sh" "$target" "$here/tests/scripts/desktop_journey.mjs" >"$tmp/$target.log" 2>&1 ||
    { cat "$tmp/$target.log"; fail "the $target journey failed"; }
  # A journey that skipped (nothing built to drive) would prove nothing.
  grep -q '^# pass 1$' "$tmp/$target.log" || { cat "$tmp/$target.log"; fail "the $target journey did not run"; }
  after=$(snapshot)
  [ "$before" = "$after" ] ||
    fail "the $target journeys wrote into the caller's folders:"$'\n'"$(diff <(echo "$before") <(echo "$after") || true)"
done
echo "both targets left home and XDG folders untouched"
