#!/usr/bin/env bash
# Attaching a compliance document's file in the real window: a click on the
# screen's kind of file field opens the native file chooser, the path is typed
# into it at the keyboard, the page stores the chosen file's bytes with a new
# document, and opening the document's file hands the stored copy to the
# desktop's handler for its type (a stand-in viewer that notes what it got).
set -euo pipefail
: "${VANTREL_BIN:?}" "${VANTREL_BINARY_DIR:?}" "${X11_DIALOG_KEY:?}" "${CHOOSER_PROBE:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }

# The chooser is driven by typing the path: keep it to characters the key tool types.
tmp=/tmp/vantrel-attach-$$
rm -rf "$tmp"
mkdir -p "$tmp"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
export XDG_DATA_DIRS="$XDG_DATA_HOME:/usr/share" XDG_CONFIG_DIRS="$tmp/none"
mkdir -p "$HOME" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cd "$tmp"
fail() { echo "FAIL: $*"; cat "$tmp/out.log" 2>/dev/null; tail -20 "$tmp/err.log" 2>/dev/null; exit 1; }

# The only handler for PDFs: copies what it is asked to open.
cat >"$tmp/viewer.sh" <<SH
#!/bin/sh
cp "\$1" "$tmp/opened.pdf"
SH
chmod +x "$tmp/viewer.sh"
cat >"$XDG_DATA_HOME/applications/test-viewer.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Test viewer
Exec=$tmp/viewer.sh %f
MimeType=application/pdf;
DESKTOP
printf '[Default Applications]\napplication/pdf=test-viewer.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
update-desktop-database "$XDG_DATA_HOME/applications" 2>/dev/null || true

printf '%%PDF-1.4\n%% licence scan\n%%%%EOF\n' >"$tmp/licence.pdf"
business=$(echo '{"cmd":"create_business","args":{"name":"Harbour Cafe"}}' | "$VANTREL_BINARY_DIR/vantrel-invoke" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["value"]["id"])')

cat >"$tmp/attach.js" <<JS
const call = (cmd, args) => window.webkit.messageHandlers.vantrel.postMessage({ cmd, args });
const input = document.createElement('input');
input.type = 'file';
input.accept = '.pdf,.jpg,.jpeg,.png,.webp,.docx,.doc';
document.body.appendChild(input);
const chosen = new Promise((resolve) => input.addEventListener('change', () => resolve(input.files[0]), { once: true }));
input.click();
const file = await chosen;
const bytes = Array.from(new Uint8Array(await file.arrayBuffer()));
const reply = await call('create_compliance_document', {
  input: { user_id: '$business', name: 'Liquor licence', category: 'business', file_name: file.name, file_type: file.type },
  fileData: bytes,
});
// The bridge answers with the reply's JSON text.
const doc = typeof reply === 'string' ? JSON.parse(reply) : reply;
await call('open_compliance_document_file', { id: doc.id });
return { name: doc.file_name, type: doc.file_type, size: doc.file_size, path: doc.file_path };
JS

# The probe module tells x11-dialog-key when the chooser is ready for each key.
GTK_MODULES="$CHOOSER_PROBE" "$VANTREL_BIN" --test-script "$tmp/attach.js" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
"$X11_DIALOG_KEY" type 1 "$tmp/licence.pdf" 60 >/dev/null || fail "the file chooser was not answered"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
result=$(grep '^result ' "$tmp/out.log" | sed 's/^result //')
echo "$result"
check='
import json, sys
got, size, data = json.loads(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
assert got["name"] == "licence.pdf" and got["type"] == "application/pdf" and got["size"] == size, got
assert got["path"].startswith(data) and "/compliance_documents/" in got["path"], got
print(got["path"])'
stored=$(python3 -c "$check" "$result" "$(stat -c %s "$tmp/licence.pdf")" "$XDG_DATA_HOME") || fail "unexpected result"
cmp -s "$stored" "$tmp/licence.pdf" || fail "the stored copy differs"
# The handler starts outside the window's process: wait for what it writes.
for _ in $(seq 300); do
  [ -s "$tmp/opened.pdf" ] && break
  sleep 0.1
done
cmp -s "$tmp/opened.pdf" "$tmp/licence.pdf" || fail "the stored file was not opened"
echo "compliance file: ok"
