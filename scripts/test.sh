#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the C++ suites, the
# real-window tests (Xvfb, a private session bus and a throw-away keyring),
# the front-end tests, the browser journeys, and the file readers' fuzz
# targets over their seed inputs. Fails when any test fails. Leaves the
# desktop as it was: the vantrel:// handler is set only by scripts/run.sh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$here/build}"
export VANTREL_BUILD_DIR="$build"
# A warning in our own sources fails the build here (also the fuzz build), so none can land.
export VANTREL_WERROR=ON
# The page the tests drive signs in at the loopback stand-in, whatever hosted project frontend/.env*
# or the caller's environment name: Vite lets the environment win over its files, and blank counts
# as unset. The build notices the change and rebuilds a page made for a hosted project.
export VITE_SUPABASE_URL='' VITE_SUPABASE_ANON_KEY=''

"$here/scripts/install-deps.sh"
. "$here/scripts/node-env.sh"
"$here/scripts/build.sh"

status=0

echo "== Front-end tests"
npm --prefix "$here/frontend" run --silent test || status=1

# What the private session bus and its services say when the session ends: the bus daemon's own
# notes, and the notification daemon (started on demand by the notification tests) reporting that
# its bus went away. Neither is a fault.
session_noise='^dbus-daemon\|CRITICAL: \[dbus_cb_name_lost:[0-9]*\] Cannot connect to DBus'
echo "== Back-end and real-window tests"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A home and XDG folders of the run's own: the keyring daemon's control socket and dconf's files
# go to the runtime folder, which the caller's session may be using.
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime" NO_AT_BRIDGE=1 \
  xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- bash -c '
    eval "$(printf %s vantrel-test | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    ctest --test-dir "$0" --output-on-failure -j "${VANTREL_BUILD_JOBS:-$(nproc)}"
  ' "$build" 2> >(grep -v "$session_noise" >&2) || status=1

echo "== Fuzz targets (clang, libFuzzer and sanitizers; each over its seed inputs)"
# Built apart from the main build, so a reader change that breaks them shows here.
VANTREL_FUZZ_BUILD_DIR="$build-fuzz" "$here/fuzz/run.sh" 0 || status=1

echo "== Browser journeys (in Chromium against the loopback host, then in the real window)"
# These builds' pages may also reach loopback origins (the sign-in stand-in).
VANTREL_HTTP_HOST="$build/tests/vantrel-http-host-loopback" "$here/tests/browser/run.sh" || status=1

exit $status
