#!/usr/bin/env bash
# Builds Vantrel and starts it. Without a display it runs under Xvfb, waits
# for the page to load, saves a screenshot of the window and exits.
#
# With a hosted sign-in service configured (VITE_SUPABASE_URL in the
# environment or in frontend/.env*), the page signs in there. Without one,
# sign-in runs offline: the build that admits the loopback origin goes to
# build-offline/, and the sign-in stand-in (tests/auth-standin/server.mjs) is
# started beside the app and stopped with it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/install-deps.sh"
. "$here/scripts/node-env.sh"

# Vite reads these files when it builds the page; the environment wins over them.
sign_in_configured() {
  [ -n "${VITE_SUPABASE_URL:-}" ] && return 0
  local f
  for f in .env .env.local .env.production .env.production.local; do
    [ -f "$here/frontend/$f" ] && grep -Eq '^[[:space:]]*VITE_SUPABASE_URL[[:space:]]*=[[:space:]]*[^[:space:]#]' "$here/frontend/$f" &&
      return 0
  done
  return 1
}

standin_pid=
if sign_in_configured; then
  build="${VANTREL_BUILD_DIR:-$here/build}"
  VANTREL_BUILD_DIR="$build" "$here/scripts/build.sh" -DVANTREL_TEST_ORIGINS=OFF
else
  # The application and nothing else: the tests are the test command's business.
  build="${VANTREL_BUILD_DIR:-$here/build-offline}"
  VANTREL_BUILD_DIR="$build" "$here/scripts/build.sh" -DVANTREL_TEST_ORIGINS=ON \
    -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=OFF
  standin_log=$(mktemp)
  node "$here/tests/auth-standin/server.mjs" >"$standin_log" 2>&1 &
  standin_pid=$!
  trap 'kill "$standin_pid" 2>/dev/null; wait "$standin_pid" 2>/dev/null; rm -f "$standin_log"' EXIT
  # Listening once it says so; an exit first means the port is taken or node failed.
  until grep -q '^auth stand-in listening' "$standin_log"; do
    if ! kill -0 "$standin_pid" 2>/dev/null; then
      cat "$standin_log" >&2
      echo "The sign-in stand-in did not start (is 127.0.0.1:54321 in use?)" >&2
      exit 1
    fi
    sleep 0.1
  done
  cat <<EOF
No sign-in service is configured (VITE_SUPABASE_URL), so Vantrel signs in offline against the
stand-in on http://127.0.0.1:54321, which runs while Vantrel does and forgets its accounts when it
stops. It sends no mail: the confirmation code of a sign-up (8 digits) and its link are listed by

  curl 'http://127.0.0.1:54321/__standin/emails?to=you@example.com'

EOF
fi
app="$build/vantrel"
# vantrel:// links (the confirmation e-mails) open the program started here.
"$here/scripts/install-desktop-entry.sh" "$app" || echo "Warning: could not register the vantrel:// link handler" >&2

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  status=0
  "$app" "$@" || status=$?
  exit $status
fi

shot="${VANTREL_SCREENSHOT:-$PWD/vantrel-screenshot.png}"
echo "No display: starting Vantrel under Xvfb; the screenshot goes to $shot"
# The private session's services announce themselves (the bus daemon, the accessibility registry,
# the keyring started on the first secret lookup); none of that is the application's output.
session_noise='^dbus-daemon\|SpiRegistry daemon\|^GNOME_KEYRING_CONTROL='
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$app" --screenshot "$shot" "$@" \
  2> >(grep -v "$session_noise" >&2) | { grep -v "$session_noise" || true; }
echo "Saved $shot"
