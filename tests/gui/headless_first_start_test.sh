#!/usr/bin/env bash
# The first start without a display, as scripts/run.sh makes it (scripts/screenshot.sh), on a
# machine nobody has logged in to a desktop on: a fresh home folder, no display, no session bus and
# no keyring, and knowledge packs never seeded. The keyring daemon that the session starts on demand
# would have to ask for a password before it could keep the packs' secret; start-up must not wait
# for that. The picture is written and the packs are left for a later start; with the throw-away
# keyring that scripts/run.sh gives the session the picture is written too.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${VANTREL_LOOPBACK_BIN:?}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# first_start NAME [--no-keyring]: a start from nothing, as a newcomer's shell has it. The test build
# of the application takes its packs folder from VANTREL_TEST_KNOWLEDGE_PACKS_HOME: an empty one is
# a build whose packs were never seeded.
first_start() {
  local name=$1
  shift
  local status=0
  mkdir -p "$tmp/$name/home" "$tmp/$name/packs"
  (cd "$tmp/$name" && env -i PATH="$PATH" HOME="$tmp/$name/home" LANG=C.UTF-8 \
    VANTREL_TEST_KNOWLEDGE_PACKS_HOME="$tmp/$name/packs" \
    timeout 150 bash "$here/scripts/screenshot.sh" "$@" "$VANTREL_LOOPBACK_BIN" "$tmp/$name/shot.png") \
    >"$tmp/$name/out.log" 2>"$tmp/$name/err.log" || status=$?
  [ $status -eq 0 ] || { cat "$tmp/$name/out.log" "$tmp/$name/err.log"; fail "$name: exit status $status"; }
  [ "$(identify -format '%w %h' "$tmp/$name/shot.png")" = "1280 850" ] || fail "$name: wrong picture size"
  local colours
  colours=$(convert "$tmp/$name/shot.png" -format '%k' info:)
  [ "$colours" -gt 8 ] || fail "$name: blank picture ($colours colours)"
  ! grep -q 'SpiRegistry' "$tmp/$name/out.log" "$tmp/$name/err.log" || fail "$name: the accessibility registry spoke"
}

first_start no-keyring --no-keyring
# No secret could be kept, so no catalogue marks the packs as seeded: a later start tries again.
[ ! -e "$tmp/no-keyring/packs/knowledge_packs/kavel/metadata.json" ] || fail "packs seeded without a keyring"

first_start keyring
echo "headless first start: ok"
