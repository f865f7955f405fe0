#!/usr/bin/env bash
# Starts a built Vantrel without a display, as scripts/run.sh does: under Xvfb, in a private session
# bus with a throw-away unlocked keyring, saves a picture of the window once the page has painted,
# and exits with the program's status.
#   scripts/screenshot.sh [--no-keyring] PROGRAM PICTURE [ARGS...]
# The keyring lives in a folder of its own that is deleted afterwards, so no keyring of the user's
# is opened or made. --no-keyring leaves the session without one, as on a machine where nobody has
# logged in to a desktop (the tests start that way).
set -euo pipefail
keyring=yes
if [ "${1:-}" = --no-keyring ]; then
  keyring=
  shift
fi
app=$1 shot=$2
shift 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The private session's services announce themselves (the bus daemon, the keyring daemon started
# on the first secret lookup); none of that is the application's output.
session_noise='^dbus-daemon\|^GNOME_KEYRING_CONTROL=\|SpiRegistry daemon'
# Nobody reads this window aloud. Left alone, the web view's processes ask the session for the
# accessibility bus, which starts the accessibility registry (at-spi2-registryd), and the registry
# greets with "SpiRegistry daemon is running ..." on standard output. GTK's bridge stays off, and
# an empty accessibility bus address keeps WebKit's web process from calling the registry up.
export NO_AT_BRIDGE=1 WEBKIT_A11Y_BUS_ADDRESS=
VANTREL_KEYRING_HOME="$scratch" xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c '
    if [ -n "$0" ]; then
      eval "$(printf %s vantrel | HOME="$VANTREL_KEYRING_HOME" XDG_DATA_HOME="$VANTREL_KEYRING_HOME/data" \
        XDG_RUNTIME_DIR="$VANTREL_KEYRING_HOME" gnome-keyring-daemon --unlock --components=secrets)"
      export GNOME_KEYRING_CONTROL
    fi
    unset VANTREL_KEYRING_HOME
    exec "$@"
  ' "$keyring" "$app" --screenshot "$shot" "$@" \
  2> >(grep -v "$session_noise" >&2) | { grep -v "$session_noise" || true; }
