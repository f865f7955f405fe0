#!/usr/bin/env bash
# Installs every Debian package and npm dependency that building and testing Vantrel needs.
# Idempotent and non-interactive; run as root (or with sudo available).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libwebkit2gtk-4.1-dev libgtk-3-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev
  libsecret-1-dev gnome-keyring libnotify-dev dunst
  libboost-dev nlohmann-json3-dev libfmt-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libbrotli-dev libfreexl-dev libzip-dev libpugixml-dev libexpat1-dev
  xvfb xauth x11-utils libx11-dev libxtst-dev openssl python3 imagemagick dbus dbus-x11 at-spi2-core
  chromium webkit2gtk-driver procps fonts-noto-color-emoji
  sqlite3 hyperfine
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get -o DPkg::Lock::Timeout=600 update -q
  as_root apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

# The front end's tool chain (Vite 7, Playwright) needs Node.js 20.19 or newer;
# Debian 12's own nodejs package is 18, which cannot build the page.
node_version=$(node -p 'process.versions.node' 2>/dev/null || echo 0)
if ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)' 2>/dev/null; then
  echo "Node.js $node_version is too old: the front end needs Node.js 20.19 or newer." >&2
  exit 1
fi

# Front-end dependencies, pinned by the lock file.
if [ ! -d "$here/frontend/node_modules" ] || [ "$here/frontend/package-lock.json" -nt "$here/frontend/node_modules/.package-lock.json" ]; then
  (cd "$here/frontend" && npm ci --no-audit --no-fund)
fi

# The desktop entry that makes vantrel:// links open the application.
"$here/scripts/install-desktop-entry.sh" || echo "Warning: could not register the vantrel:// link handler" >&2
