#!/usr/bin/env bash
# Builds Vantrel and starts it. Without a display it runs under Xvfb, waits
# for the page to load, saves a screenshot of the window and exits.
#
# With a hosted sign-in service configured (VITE_SUPABASE_URL in the
# environment or in frontend/.env*, other than the example's placeholder), the
# page signs in there; that build goes to build-hosted/, apart from the test
# command's build/. Without one, sign-in runs offline: the build that admits
# the loopback origin goes to build-offline/, and the sign-in stand-in
# (tests/auth-standin/server.mjs) is started beside the app and stopped with it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/install-deps.sh"
. "$here/scripts/node-env.sh"

# The hosted project the page signs in at, read as the page's build reads its settings (Vite's
# .env, .env.local, .env.production, .env.production.local in frontend/, the environment above
# them all); a value still holding the example's placeholder counts as unset, as it does for the
# page itself. Empty when the page signs in at the stand-in.
hosted_status=0
hosted_service=$(node "$here/scripts/page-settings.mjs" --hosted) || hosted_status=$?
if [ $hosted_status -gt 1 ]; then
  echo "Could not read the page's settings in $here/frontend" >&2
  exit 1
fi

standin_pid=
offline=
if [ $hosted_status -eq 0 ]; then
  # The application and nothing else, in a folder of its own: sharing build/ with the test command
  # would relink every test at each switch, and rebuild under a test run going on there.
  build="${VANTREL_BUILD_DIR:-$here/build-hosted}"
  VANTREL_BUILD_DIR="$build" "$here/scripts/build.sh" -DVANTREL_TEST_ORIGINS=OFF \
    -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=OFF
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
  offline=yes
fi
app="$build/vantrel"
if [ -z "$offline" ]; then
  echo "Vantrel signs in at $hosted_service (VITE_SUPABASE_URL, a setting of the page's build): signing in needs that service to answer."
else
  echo "Vantrel signs in offline, at the sign-in stand-in on http://127.0.0.1:54321: no hosted service is set (VITE_SUPABASE_URL, a setting of the page's build)."
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # vantrel:// links (the confirmation e-mails) open the program started here. A run without a
  # display only takes a picture, so it leaves the desktop's handler as it was.
  "$here/scripts/install-desktop-entry.sh" "$app" || echo "Warning: could not register the vantrel:// link handler" >&2
  if [ -n "$offline" ]; then
    cat <<EOF
The stand-in runs while Vantrel does and forgets its accounts when it stops. It sends no mail:
the confirmation code of a sign-up (8 digits) and its link are listed by

  curl 'http://127.0.0.1:54321/__standin/emails?to=you@example.com'

EOF
  fi
  status=0
  "$app" "$@" || status=$?
  exit $status
fi

shot="${VANTREL_SCREENSHOT:-$PWD/vantrel-screenshot.png}"
echo "No display: starting Vantrel under Xvfb; the screenshot goes to $shot"
# Packs this run writes are sealed with its throw-away keyring's secret, which no later start has:
# they go again, and the first start with the user's own keyring writes its own.
packs="$build/knowledge_packs"
packs_before=
[ ! -e "$packs/kavel/metadata.json" ] || packs_before=yes
status=0
"$here/scripts/screenshot.sh" "$app" "$shot" "$@" || status=$?
[ -n "$packs_before" ] || rm -rf "$packs"
[ $status -eq 0 ] || exit $status
echo "Saved $shot"
