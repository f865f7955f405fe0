#!/usr/bin/env bash
# scripts/run.sh, in a scratch copy whose install, build, screenshot, link-handler and stand-in
# steps only write down how they were called: it builds for the hosted project exactly when the
# page's build would sign in there (the env files read as Vite reads them), into a folder of its
# own, and says which service that is; offline otherwise, and says so; and it registers the vantrel:// handler
# only when it opens a window.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

clone="$tmp/clone"
mkdir -p "$clone/scripts" "$clone/frontend" "$clone/tests/auth-standin"
cp "$here/scripts/run.sh" "$here/scripts/node-env.sh" "$here/scripts/page-settings.mjs" "$clone/scripts/"
cp "$here/frontend/package.json" "$clone/frontend/"
ln -s "$here/frontend/node_modules" "$clone/frontend/node_modules"
[ ! -d "$here/.node" ] || ln -s "$here/.node" "$clone/.node"
calls="$tmp/calls"
stub() {
  printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n%s\n' "$1" "$calls" "${2:-}" >"$clone/scripts/$1"
  chmod +x "$clone/scripts/$1"
}
stub install-deps.sh
# The build leaves a program that only says it ran.
stub build.sh 'echo "build folder ${VANTREL_BUILD_DIR#$PWD/}" >>"'"$calls"'"; mkdir -p "$VANTREL_BUILD_DIR"; printf "#!/bin/sh\necho app \\$*\n" >"$VANTREL_BUILD_DIR/vantrel"; chmod +x "$VANTREL_BUILD_DIR/vantrel"'
stub screenshot.sh
stub install-desktop-entry.sh
cat >"$clone/tests/auth-standin/server.mjs" <<JS
import { appendFileSync } from "node:fs";
appendFileSync("$calls", "stand-in\n");
console.log("auth stand-in listening on http://127.0.0.1:54321");
// Stops as the real stand-in does, with status 0.
process.on("SIGTERM", () => process.exit(0));
setInterval(() => {}, 1000);
JS

hosted='VITE_SUPABASE_URL=https://abcd.supabase.co'
# name | display | expected origins | build folder | link handler (yes/no) | service named (or offline) |
# FILE=LINE pairs apart by ";"
while IFS='|' read -r name display want folder handler service files; do
  rm -f "$calls" "$clone"/frontend/.env*
  IFS=';' read -r -a pairs <<<"$files"
  for pair in "${pairs[@]}"; do
    [ -z "$pair" ] || printf '%s\n' "${pair#*=}" >>"$clone/frontend/${pair%%=*}"
  done
  (cd "$tmp" && env -u VITE_SUPABASE_URL -u VITE_SUPABASE_ANON_KEY -u WAYLAND_DISPLAY -u VANTREL_BUILD_DIR DISPLAY="$display" \
    bash "$clone/scripts/run.sh" >"$tmp/out" 2>&1) || fail "$name: run.sh failed: $(cat "$tmp/out")"
  grep -q "^build.sh $want" "$calls" || fail "$name: built $(grep build.sh "$calls"), not $want"
  grep -qx "build folder $folder" "$calls" || fail "$name: built into $(grep '^build folder' "$calls"), not $folder"
  if [ "$service" = offline ]; then
    ! grep -q 'signs in at' "$tmp/out" || fail "$name: named a sign-in service: $(cat "$tmp/out")"
    grep -q '^Vantrel signs in offline' "$tmp/out" || fail "$name: did not say it signs in offline: $(cat "$tmp/out")"
  else
    grep -qF "Vantrel signs in at $service " "$tmp/out" || fail "$name: did not name $service: $(cat "$tmp/out")"
  fi
  registered=no
  grep -q '^install-desktop-entry.sh' "$calls" && registered=yes
  [ "$registered" = "$handler" ] || fail "$name: link handler registered: $registered"
  shown=no
  grep -q '^screenshot.sh' "$calls" && shown=yes
  [ "$shown" = "$([ -z "$display" ] && echo yes || echo no)" ] || fail "$name: screenshot taken: $shown"
done <<TABLE
headless_hosted_local||-DVANTREL_TEST_ORIGINS=OFF|clone/build-hosted|no|https://abcd.supabase.co|.env.local=$hosted
headless_later_file_without_address||-DVANTREL_TEST_ORIGINS=OFF|clone/build-hosted|no|https://abcd.supabase.co|.env=$hosted;.env.local=VITE_SUPABASE_ANON_KEY=key
window_hosted|:99|-DVANTREL_TEST_ORIGINS=OFF|clone/build-hosted|yes|https://abcd.supabase.co|.env.local=$hosted
headless_placeholder||-DVANTREL_TEST_ORIGINS=ON|clone/build-offline|no|offline|.env.local=VITE_SUPABASE_URL=https://YOUR-PROJECT.supabase.co
headless_offline||-DVANTREL_TEST_ORIGINS=ON|clone/build-offline|no|offline|
window_offline|:99|-DVANTREL_TEST_ORIGINS=ON|clone/build-offline|yes|offline|
TABLE

[ $failures -eq 0 ] || exit 1
echo "run.sh and the sign-in service: ok"
