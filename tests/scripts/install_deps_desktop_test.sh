#!/usr/bin/env bash
# The install script (which the test command runs first) leaves the desktop's
# vantrel:// handler as it found it; asked to, it registers the program named.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/log"; exit 1; }
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$HOME"

bash "$here/scripts/install-deps.sh" >"$tmp/log" 2>&1 || fail "the install script failed"
[ ! -e "$XDG_DATA_HOME/applications" ] || fail "the install script wrote $(ls -R "$XDG_DATA_HOME")"
[ ! -e "$XDG_CONFIG_HOME/mimeapps.list" ] || fail "the install script set a handler: $(cat "$XDG_CONFIG_HOME/mimeapps.list")"

bash "$here/scripts/install-deps.sh" --register-link-handler "/opt/My Vantrel/vantrel" >"$tmp/log" 2>&1 ||
  fail "the install script failed to register"
grep -qx 'x-scheme-handler/vantrel=vantrel.desktop' "$XDG_CONFIG_HOME/mimeapps.list" || fail "no default handler"
grep -qx 'Exec="/opt/My Vantrel/vantrel" %u' "$XDG_DATA_HOME/applications/vantrel.desktop" ||
  fail "the entry runs $(grep Exec "$XDG_DATA_HOME/applications/vantrel.desktop")"
echo "install script and the desktop: ok"
