#!/usr/bin/env bash
# The first-run journey in the real window under WebDriver (WebKitWebDriver
# drives the test build's web view; see webdriver_journey.mjs). The link
# handler is registered for the test build, so the confirmation link reaches
# the running window the way the desktop delivers it.
set -euo pipefail
: "${VANTREL_LOOPBACK_BIN:?}" "${VANTREL_BINARY_DIR:?}" "${VANTREL_BIN:?}" "${DIALOG_DRIVER:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs a session bus (run the test command)"; exit 1; }
command -v WebKitWebDriver >/dev/null || { echo "WebKitWebDriver is missing (scripts/install-deps.sh installs it)"; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
mkdir -p "$HOME"
cd "$tmp"

# A default build is never driven: it refuses the flag before opening anything.
status=0
timeout 30 "$VANTREL_BIN" --automation >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "FAIL: the default build accepted --automation (status $status)"; exit 1; }

export JOURNEY_SCREENSHOTS="${JOURNEY_SCREENSHOTS:-$VANTREL_BINARY_DIR/screenshots/journey}"
node "$here/webdriver_journey.mjs" || { echo "FAIL: journey"; exit 1; }
