#!/usr/bin/env bash
# Registers Vantrel with the desktop for the current user: a .desktop entry
# that handles vantrel:// links (the sign-in e-mails), set as the default
# handler of x-scheme-handler/vantrel. Idempotent.
#   install-desktop-entry.sh [path-to-vantrel-binary]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
binary=${1:-${VANTREL_BUILD_DIR:-$here/build}/vantrel}
case "$binary" in /*) ;; *) binary="$PWD/$binary" ;; esac
case "$binary" in *$'\n'* | *$'\r'*) echo "A program path with a line break cannot go in a desktop entry: $binary" >&2; exit 1 ;; esac

apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$apps/vantrel.desktop"
mkdir -p "$apps"

# The program as the Exec line's first argument. Openers without a recognised desktop (Debian 12's
# xdg-open) take the first blank-separated word as the program and undo no quoting, so a path is
# quoted only when it holds a character the desktop entry format reserves: then in double quotes,
# with ", `, $ and \ escaped, and every backslash doubled once more by the value's own escaping.
# A % begins a field code either way and is written %%.
exec_program() {
  local path=${1//%/%%} c
  for c in ' ' $'\t' '"' "'" '\' '>' '<' '~' '|' '&' ';' '$' '*' '?' '#' '(' ')' '`'; do
    if [[ $path == *"$c"* ]]; then
      printf '"%s"' "$(printf '%s' "$path" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')"
      return
    fi
  done
  printf '%s' "$path"
}
content="[Desktop Entry]
Type=Application
Name=Vantrel
Comment=Your business numbers, explained
Exec=$(exec_program "$binary") %u
Terminal=false
Categories=Office;Finance;
MimeType=x-scheme-handler/vantrel;
"
if [ ! -f "$entry" ] || [ "$(cat "$entry")" != "$(printf '%s' "$content")" ]; then
  printf '%s' "$content" >"$entry"
  echo "Wrote $entry"
fi

# The per-user default handler list. Written directly rather than through
# gio or xdg-mime, which refuse an entry whose program is not built yet.
list="${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list"
mkdir -p "$(dirname "$list")"
touch "$list"
if ! grep -qx 'x-scheme-handler/vantrel=vantrel.desktop;\{0,1\}' "$list"; then
  sed -i '/^x-scheme-handler\/vantrel=/d' "$list"
  if grep -q '^\[Default Applications\]' "$list"; then
    sed -i '/^\[Default Applications\]/a x-scheme-handler/vantrel=vantrel.desktop' "$list"
  else
    printf '[Default Applications]\nx-scheme-handler/vantrel=vantrel.desktop\n' >>"$list"
  fi
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
