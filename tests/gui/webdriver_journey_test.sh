#!/usr/bin/env bash
# The first-run journey in the real window under WebDriver (WebKitWebDriver
# drives the test build's web view; see webdriver_journey.mjs). The link
# handler is registered for the test build, so the confirmation link reaches
# the running window the way the desktop delivers it.
set -euo pipefail
: "${VANTREL_LOOPBACK_BIN:?}" "${VANTREL_BINARY_DIR:?}" "${VANTREL_BIN:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs a session bus (run the test command)"; exit 1; }
command -v WebKitWebDriver >/dev/null || { echo "WebKitWebDriver is missing (scripts/install-deps.sh installs it)"; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d)
driver=
trap '[ -n "$driver" ] && kill "$driver" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
mkdir -p "$HOME"
cd "$tmp"

# A default build is never driven: it refuses the flag before opening anything.
status=0
timeout 30 "$VANTREL_BIN" --automation >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "FAIL: the default build accepted --automation (status $status)"; exit 1; }

bash "$here/../../scripts/install-desktop-entry.sh" "$VANTREL_LOOPBACK_BIN" >/dev/null

# A free port for the driver, asked of the kernel.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
WebKitWebDriver --host=127.0.0.1 --port="$port" >"$tmp/driver.log" 2>&1 &
driver=$!
# The driver is ready once it answers its status.
for _ in $(seq 600); do
  curl -sf "http://127.0.0.1:$port/status" >/dev/null 2>&1 && break
  kill -0 "$driver" 2>/dev/null || { cat "$tmp/driver.log"; echo "FAIL: WebKitWebDriver ended"; exit 1; }
  sleep 0.1
done

export WEBDRIVER_URL="http://127.0.0.1:$port"
export JOURNEY_SCREENSHOTS="${JOURNEY_SCREENSHOTS:-$VANTREL_BINARY_DIR/screenshots/journey}"
node "$here/webdriver_journey.mjs" || { echo "--- driver log"; tail -40 "$tmp/driver.log"; echo "FAIL: journey"; exit 1; }
