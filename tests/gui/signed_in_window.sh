# Shared by the real-window tests that sign in as an owner (sourced, not run):
# what a failure shows, the command line into the running window, the sign-in
# stand-in with the owner's account, and the page script's signed-in start.
# The test sets tmp, shots and pid (the window's process, empty while none runs)
# and its EXIT trap kills STANDIN_PID.

fail() {
  echo "FAIL: $*"
  cat "$tmp/out.log" 2>/dev/null || true
  tail -20 "$tmp/err.log" 2>/dev/null || true
  [ -n "$pid" ] && import -window root "$shots/failed.png" 2>/dev/null && echo "screenshot $shots/failed.png"
  exit 1
}
invoke() { "$VANTREL_BINARY_DIR/vantrel-invoke" 2>/dev/null; }
setting() { echo "{\"cmd\":\"get_setting\",\"args\":{\"key\":\"$1\"}}" | invoke; }

# Starts the sign-in stand-in on the address the page is built for (it is ready
# once it says so) and gives it the owner's account: owner@example.com with
# PASSWORD, of the business ORGANISATION, onboarding done. Sets email and password.
start_standin_owner() {
  local organisation=$1
  password=$2
  email="owner@example.com"
  coproc STANDIN { exec node "$gui_here/../auth-standin/server.mjs" --port "${VANTREL_STANDIN_PORT:-54321}" 2>"$tmp/standin.log"; }
  local ready standin
  read -r -t 60 ready <&"${STANDIN[0]}" || fail "the sign-in stand-in did not start: $(cat "$tmp/standin.log")"
  standin=$(sed -n 's/^auth stand-in listening //p' <<<"$ready")
  [ -n "$standin" ] || fail "the sign-in stand-in said: $ready"
  curl -sf -X POST -H 'Content-Type: application/json' "$standin/__standin/users" \
    -d "{\"email\":\"$email\",\"password\":\"$password\",\"full_name\":\"Ann Lee\",
         \"organization\":{\"name\":\"$organisation\",\"onboarding_completed\":true}}" >/dev/null ||
    fail "the stand-in did not take the owner's account"
}

# The start of a page script: the helpers and the owner's sign-in.
signed_in_page_start() {
  printf 'const EMAIL = %s, PASSWORD = %s;\n' "\"$email\"" "\"$password\""
  cat "$gui_here/scripts/signed_in_page.js"
}

gui_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
