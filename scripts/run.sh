#!/usr/bin/env bash
# Builds Vantrel and starts it. Without a display it runs under Xvfb, waits
# for the page to load, saves a screenshot of the window and exits.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
app="${VANTREL_BUILD_DIR:-$here/build}/vantrel"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

shot="${VANTREL_SCREENSHOT:-$PWD/vantrel-screenshot.png}"
echo "No display: starting Vantrel under Xvfb; the screenshot goes to $shot"
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$app" --screenshot "$shot" "$@" \
  2> >(grep -v '^dbus-daemon' >&2)
echo "Saved $shot"
