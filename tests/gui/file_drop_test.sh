#!/usr/bin/env bash
# A spreadsheet dragged from the desktop onto the real window: the window
# takes the drop through the toolkit's drag-and-drop, hands the page the
# file's local path with the drop point, and the page imports that path and
# reads its preview back. A drag of something that is not a local file (a web
# address) reaches the page as nothing at all.
set -euo pipefail
: "${VANTREL_BIN:?}" "${X11_PROBE:?}" "${DRAG_FILE_SOURCE:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }

tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
mkdir -p "$HOME"
cd "$tmp"
fail() { echo "FAIL: $*"; cat "$tmp/out.log"; tail -20 "$tmp/err.log"; exit 1; }

# A name with a blank and a non-ASCII letter travels percent-encoded in the URI.
mkdir -p "$tmp/My files"
cp "$here/../fixtures/imports/ledger_2024.csv" "$tmp/My files/Ledger é.csv"
file="$tmp/My files/Ledger é.csv"
uri=$(python3 -c 'import pathlib,sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$file")

cat >"$tmp/drop.js" <<'JS'
const HANDLER = 900002;
const call = async (cmd, args) => {
  const reply = await window.webkit.messageHandlers.vantrel.postMessage({ cmd, args });
  return typeof reply === 'string' ? JSON.parse(reply) : reply;
};
const runtime = window.__VANTREL_IPC__ || (window.__VANTREL_IPC__ = { runCallback() {} });
const previous = runtime.runCallback.bind(runtime);
const drops = [];
let dropped;
const first = new Promise((resolve) => (dropped = resolve));
runtime.runCallback = (handler, event) => {
  if (handler !== HANDLER) return previous(handler, event);
  drops.push(event.payload);
  dropped(event.payload);
};
await call('plugin:event|listen', { event: 'window-file-dropped', target: { kind: 'Any' }, handler: HANDLER });
// Tells the test the page is listening.
await call('save_setting', { key: 'drop_test', value: 'listening' });
const drop = await Promise.race([first, new Promise((resolve) => setTimeout(() => resolve(null), 60000))]);
if (!drop) return { drops };
// What the page does with a drop on its zone: import the path and show the preview.
const preview = await call('import_file', { filePath: drop.path });
const again = await call('get_import_preview', { importId: preview.id });
return { drops, preview: { filename: again.filename, rows: again.row_count, columns: again.column_names } };
JS

"$VANTREL_BIN" --report-load --test-script "$tmp/drop.js" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
id=$("$X11_PROBE" find Vantrel 60 "$pid") || fail "no window titled Vantrel"
for _ in $(seq 600); do
  grep -q '"listening"' <(echo '{"cmd":"get_setting","args":{"key":"drop_test"}}' |
    "${VANTREL_BINARY_DIR:?}/vantrel-invoke" 2>/dev/null) && break
  sleep 0.1
done

# Not a local file: the window refuses it, and the page hears of the file drop only.
"$DRAG_FILE_SOURCE" "https://example.invalid/ledger.csv" "$id" >"$tmp/web.log" || true
"$DRAG_FILE_SOURCE" "$uri" "$id" >"$tmp/drag.log" || fail "the drag did not end in a drop: $(cat "$tmp/drag.log")"

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the window ended with $status"
result=$(grep '^result ' "$tmp/out.log" | sed 's/^result //')
check='
import json, sys
got, path = json.loads(sys.argv[1]), sys.argv[2]
assert len(got["drops"]) == 1, got
drop = got["drops"][0]
assert drop["path"] == path, drop
assert isinstance(drop["x"], int) and isinstance(drop["y"], int) and drop["x"] > 0 and drop["y"] > 0, drop
assert got["preview"] == {"filename": "Ledger é.csv", "rows": 39,
                          "columns": ["Date", "Client", "Service", "Category", "Amount", "Status"]}, got["preview"]'
python3 -c "$check" "$result" "$file" || fail "unexpected result: $result"
grep -q 'Ignored a drop that is not a local file' "$tmp/err.log" || fail "the web address drop was not refused by the window"
echo "file drop: ok"
