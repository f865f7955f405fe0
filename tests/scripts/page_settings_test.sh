#!/usr/bin/env bash
# The page's build settings are read as Vite reads them (.env, .env.local, .env.production,
# .env.production.local in turn, the environment above all), by scripts/run.sh as by the build;
# the test command's environment aims the page at the stand-in whatever the files say; the
# settings file the page's build depends on changes exactly when the settings do; and the local
# settings files stay out of git.
#   page_settings_test.sh [BUILD_DIR]   with a build folder, also checks that its page depends on it
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$here/scripts/node-env.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# settings [NAME=VALUE...] ARGS: the settings script in an environment holding only the names given.
settings() {
  local names=()
  while [[ ${1:-} == VITE_*=* ]]; do names+=("$1"); shift; done
  env -u VITE_SUPABASE_URL -u VITE_SUPABASE_ANON_KEY "${names[@]}" node "$here/scripts/page-settings.mjs" "$@"
}

hosted='VITE_SUPABASE_URL=https://abcd.supabase.co'
placeholder='VITE_SUPABASE_URL=https://YOUR-PROJECT.supabase.co'
# name | expected (the project's address, which --hosted prints, or standin) | environment (blank:
# none) | FILE=LINE pairs apart by ";", one line per file
while IFS='|' read -r name want environment files; do
  dir="$tmp/$name"
  mkdir -p "$dir"
  IFS=';' read -r -a pairs <<<"$files"
  for pair in "${pairs[@]}"; do
    printf '%s\n' "${pair#*=}" >>"$dir/${pair%%=*}"
  done
  got=standin
  # shellcheck disable=SC2086
  if printed=$(settings $environment --hosted --env-dir "$dir"); then got=$printed; fi
  [ "$got" = "$want" ] || fail "$name: the page would sign in at $got, not at $want"
done <<TABLE
hosted_local|https://abcd.supabase.co||.env.local=$hosted
test_command_env|standin|VITE_SUPABASE_URL= VITE_SUPABASE_ANON_KEY=|.env.local=$hosted
later_file_without_address|https://abcd.supabase.co||.env=$hosted;.env.local=VITE_SUPABASE_ANON_KEY=key
mode_local_wins|standin||.env.local=$hosted;.env.production.local=$placeholder
other_mode_ignored|standin||.env.development=$hosted
quoted_with_comment|https://abcd.supabase.co||.env=VITE_SUPABASE_URL="https://abcd.supabase.co" # the project
environment_wins|https://efgh.supabase.co|VITE_SUPABASE_URL=https://efgh.supabase.co|.env.local=$placeholder
TABLE

# The origin the page's content policy admits: the hosted project's, from its address as the page
# has it; none for the stand-in or an address that is no http(s) one.
while IFS='|' read -r name environment want; do
  source_file="$tmp/origin-$name.cpp"
  # shellcheck disable=SC2086
  settings $environment --write "$tmp/origin-$name.json" --origin-source "$source_file" --env-dir "$tmp/other_mode_ignored"
  grep -qF "page_sign_in_origin() { return \"$want\"; }" "$source_file" || fail "$name: $(cat "$source_file")"
done <<TABLE
hosted|VITE_SUPABASE_URL=https://abcd.supabase.co|https://abcd.supabase.co
own_domain_with_path|VITE_SUPABASE_URL=https://auth.harbourcafe.com.au/base/|https://auth.harbourcafe.com.au
self_hosted|VITE_SUPABASE_URL=http://192.168.1.20:8000|http://192.168.1.20:8000
placeholder|VITE_SUPABASE_URL=https://YOUR-PROJECT.supabase.co|
standin||
not_an_address|VITE_SUPABASE_URL=auth.harbourcafe.com.au|
TABLE
# Rewritten only when the origin changes.
touch -d '2001-01-01' "$tmp/origin-hosted.cpp"
settings VITE_SUPABASE_URL=https://abcd.supabase.co --write "$tmp/origin-hosted.json" \
  --origin-source "$tmp/origin-hosted.cpp" --env-dir "$tmp/other_mode_ignored"
[ "$(stat -c %Y "$tmp/origin-hosted.cpp")" = "$(date -d 2001-01-01 +%s)" ] || fail "an unchanged origin rewrote its source"

# The file the page's build depends on: written once, left alone while nothing changes, rewritten
# when a setting changes.
out="$tmp/page-settings.json"
dir="$tmp/hosted_local"
settings --write "$out" --env-dir "$dir"
grep -q '"VITE_SUPABASE_URL"' "$out" || fail "the settings file lacks the address: $(cat "$out")"
! grep -q 'abcd' "$out" || fail "the settings file holds a value in the clear: $(cat "$out")"
first=$(cat "$out")
touch -d '2001-01-01' "$out"
settings --write "$out" --env-dir "$dir"
[ "$(stat -c %Y "$out")" = "$(date -d 2001-01-01 +%s)" ] || fail "unchanged settings rewrote the file"
settings VITE_SUPABASE_URL=https://efgh.supabase.co --write "$out" --env-dir "$dir"
[ "$(cat "$out")" != "$first" ] || fail "a changed address left the file as it was: $(cat "$out")"
# Blank is unset for the page, so the test command's blank settings are no change from none.
settings --write "$out" --env-dir "$tmp/other_mode_ignored"
touch -d '2001-01-01' "$out"
settings VITE_SUPABASE_URL= VITE_SUPABASE_ANON_KEY= --write "$out" --env-dir "$tmp/other_mode_ignored"
[ "$(stat -c %Y "$out")" = "$(date -d 2001-01-01 +%s)" ] || fail "blank settings rewrote the file of unset ones"

# The files that keep a hosted project's key or an app's credentials on this machine stay out of
# git; the example stays in.
if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  for file in frontend/.env.local frontend/.env.production.local frontend/.env.development.local .env; do
    git -C "$here" check-ignore -q --no-index "$file" || fail "git would take in $file"
  done
  ! git -C "$here" check-ignore -q --no-index frontend/.env.example || fail "git leaves out frontend/.env.example"
fi

if [ $# -ge 1 ]; then
  build=$1
  stamp_inputs=$(ninja -C "$build" -t query frontend-dist/.stamp)
  grep -q 'page-settings.json$' <<<"$stamp_inputs" || fail "the page is not rebuilt on its settings: $stamp_inputs"
  # Written by the page-settings target, which runs at every build.
  producer=$(ninja -C "$build" -t query page-settings.json)
  grep -qx '    page-settings' <<<"$producer" || fail "nothing reads the settings at each build: $producer"
fi

[ $failures -eq 0 ] || exit 1
echo "page settings: ok"
