#!/usr/bin/env bash
# Runs the browser tests with a private session bus and a throw-away unlocked
# keyring (the back end keeps sign-in tokens in the Secret Service).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
HOME="$scratch/home" NO_AT_BRIDGE=1 dbus-run-session -- bash -c '
  eval "$(printf %s vantrel-test | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  exec node --test --test-concurrency=1 "$0"/tests/browser/
' "$here"
