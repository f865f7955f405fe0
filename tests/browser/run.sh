#!/usr/bin/env bash
# Runs the browser journeys in Chromium against the loopback host, then the
# same journeys in the application's real window (WebKitGTK driven through
# WebKitWebDriver) on a private X display. Each target runs with a private
# session bus and a throw-away unlocked keyring (the back end keeps sign-in
# tokens in the Secret Service), in a throw-away home and XDG folders: the
# keyring, the browser's profile, dconf and the web view's caches write there,
# never into the caller's.
#
#   tests/browser/run.sh [chromium|window] [test files...]
#
# The journeys run one file at a time: the sign-in stand-in and some fakes
# bind fixed loopback ports.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$here/scripts/node-env.sh"
targets=(chromium window)
case "${1:-}" in
  chromium|window) targets=("$1"); shift ;;
esac
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$here/tests/browser/")

# What the private session's services say that is no fault: the bus daemon's notes, the
# accessibility registry's greeting, and the notification daemon (started on demand when the
# application notifies) finding no display in the Chromium target or losing its bus at the end.
session_noise='^dbus-daemon\|SpiRegistry daemon\|CRITICAL: \[dbus_cb_name_lost:[0-9]*\] Cannot connect to DBus'
session_noise+='\|^WARNING: Cannot open X11 display\.$\|^ERROR: \[ *get_x11_output:[0-9]*\] Couldn.t initialize X11 output\. Aborting\.\.\.$'
# The keyring's password prompt, which the journeys on a locked keyring start with no display.
session_noise+='\|^(gcr-prompter:[0-9]*): Gtk-WARNING \*\*: [0-9:.]*: cannot open display: $'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in "${targets[@]}"; do
  echo "== Browser journeys: $target"
  desk="$scratch/$target"
  mkdir -p "$desk"/{home,data,config,cache,state,runtime}
  chmod 700 "$desk/runtime"
  display=()
  [ "$target" = window ] && display=(xvfb-run -a -s "-screen 0 1600x1200x24")
  HOME="$desk/home" XDG_DATA_HOME="$desk/data" XDG_CONFIG_HOME="$desk/config" XDG_CACHE_HOME="$desk/cache" \
  XDG_STATE_HOME="$desk/state" XDG_RUNTIME_DIR="$desk/runtime" NO_AT_BRIDGE=1 VANTREL_BROWSER_TARGET="$target" \
  VANTREL_KEYRING_PASSWORD=vantrel-test \
    "${display[@]}" dbus-run-session -- bash -c '
      eval "$(printf %s "$VANTREL_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets)"
      export GNOME_KEYRING_CONTROL
      exec node --test --test-concurrency=1 --test-timeout=600000 "$@"
    ' _ "${files[@]}" 2> >(grep -v "$session_noise" >&2) || status=1
done
exit $status
