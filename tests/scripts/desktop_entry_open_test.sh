#!/usr/bin/env bash
# The desktop entry that scripts/install-desktop-entry.sh writes starts the program it names when a
# vantrel:// address is opened: through xdg-open in a session with no recognised desktop (the
# generic opener reads the Exec line itself) and through gio. The program is a stand-in that passes
# on its argument; everything happens in throw-away home, data and config folders.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
command -v xdg-open >/dev/null || { echo "FAIL: xdg-open is missing (scripts/install-deps.sh installs xdg-utils)"; exit 1; }
tmp=$(mktemp -d)
opener=
trap '[ -z "$opener" ] || kill "$opener" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

link='vantrel://auth/callback#access_token=a.b-c&refresh_token=r1&type=signup'

# A session as a bare window manager leaves it: a display, no desktop named, no session bus.
clean_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$tmp/home" XDG_DATA_HOME="$tmp/data"
  XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" XDG_DATA_DIRS="$tmp/none" DISPLAY=:99)

# opened_by FOLDER OPENER...: installs a stand-in in FOLDER, registers it, opens the link with
# OPENER and prints what the stand-in was given (nothing when it was not started).
opened_by() {
  local folder=$1
  shift
  rm -rf "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache"
  mkdir -p "$tmp/home" "$folder"
  rm -f "$tmp/given"
  mkfifo "$tmp/given"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$tmp/given" >"$folder/vantrel"
  chmod +x "$folder/vantrel"
  "${clean_env[@]}" bash "$here/scripts/install-desktop-entry.sh" "$folder/vantrel" >/dev/null
  # The stand-in writes to the pipe; reading it is the signal that it ran.
  "${clean_env[@]}" "$@" "$link" >"$tmp/opener.log" 2>&1 &
  opener=$!
  timeout 20 cat "$tmp/given" || true
  wait "$opener" 2>/dev/null || true
  opener=
}

plain="$tmp/plain/bin"
spaced="$tmp/My Apps/it's \$ure (x) \\ \""

grep -qx "Exec=$plain/vantrel %u" < <("${clean_env[@]}" bash -c "bash '$here/scripts/install-desktop-entry.sh' '$plain/vantrel' >/dev/null; cat \"\$XDG_DATA_HOME/applications/vantrel.desktop\"") ||
  fail "a path with nothing to quote is quoted"

got=$(opened_by "$plain" xdg-open)
[ "$got" = "$link" ] || { cat "$tmp/opener.log"; fail "xdg-open with no desktop gave the program '$got'"; }
got=$(opened_by "$plain" gio open)
[ "$got" = "$link" ] || { cat "$tmp/opener.log"; fail "gio open gave the program '$got'"; }
# A path that has to be quoted, with the characters the quoting escapes.
got=$(opened_by "$spaced" gio open)
[ "$got" = "$link" ] || { cat "$tmp/opener.log"; fail "gio open of a quoted path gave the program '$got'"; }
echo "desktop entry opened by xdg-open and gio: ok"
