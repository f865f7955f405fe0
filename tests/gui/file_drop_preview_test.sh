#!/usr/bin/env bash
# A spreadsheet dragged from the desktop onto the Data Sources page of the
# real window, as an owner does it: signed in against the sign-in stand-in
# (the test build admits its loopback origin) as the owner of a business that
# finished onboarding, the page open at its drop zone, the file dropped there
# through the toolkit's drag-and-drop, and the import's preview shown on the
# page. Then a licence dropped the same way on the compliance dialog's file
# area is attached to a new document, byte for byte, and once its name stands for
# a named pipe its address is refused at once. What the page shows is
# read from the page itself, and pictures of the window before the drop and
# with the preview are saved.
set -euo pipefail
: "${VANTREL_LOOPBACK_BIN:?}" "${VANTREL_BINARY_DIR:?}" "${X11_PROBE:?}" "${DRAG_FILE_SOURCE:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs a session bus and keyring (run the test command)"; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shots="${DROP_SCREENSHOTS:-$VANTREL_BINARY_DIR/screenshots/file-drop}"
tmp=$(mktemp -d)
pid=
STANDIN_PID=
# The stand-in is killed outright and waited for, so its port is free for whatever runs next.
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; if [ -n "${STANDIN_PID:-}" ]; then kill -KILL "$STANDIN_PID" 2>/dev/null; wait "$STANDIN_PID" 2>/dev/null || true; fi; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
mkdir -p "$HOME" "$shots"
cd "$tmp"
. "$here/signed_in_window.sh"
# Waits until the page has stored KEY with a value matching PATTERN (the
# page's only way to tell this side), or the window has ended; the answer
# is left in $got.
await_setting() {
  local key=$1 pattern=$2 what=$3 end=$((SECONDS + 120))
  while :; do
    got=$(setting "$key")
    grep -q -- "$pattern" <<<"$got" && return
    kill -0 "$pid" 2>/dev/null || fail "the window ended before $what"
    [ "$SECONDS" -lt "$end" ] || fail "never $what"
    sleep 0.1
  done
}

start_standin_owner "Ann's Bakery" drop-pass-1

# A name with a blank and a non-ASCII letter travels percent-encoded in the URI.
mkdir -p "$tmp/My files"
cp "$here/../fixtures/imports/ledger_2024.csv" "$tmp/My files/Ledger é.csv"
file="$tmp/My files/Ledger é.csv"
uri=$(python3 -c 'import pathlib,sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$file")

# The page's part. It runs again on the new page after the sign-in reloads it,
# keeping its place in session storage.
{
  signed_in_page_start
  cat <<'JS'

// The Data Sources page, through the navigation.
$("a[href='/data-sources']").click();
await until(() => byText("h1", "Data Sources"));
const zone = await until(() => $("[data-testid='drop-zone']"));
await until(() => byText(".import-drop__text", "Drag and drop your files here, or browse"));
await drawn();
const box = zone.getBoundingClientRect();
const point = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
await call("save_setting", { key: "drop_test", value: JSON.stringify(point) });

// The preview, as the page shows it.
await until(() => byText(".import-panel__title", "Import Successful") ?? $(".import-error"));
if ($(".import-error")) throw new Error(`the import failed: ${text($(".import-error"))}`);
const figure = (label) => text($$(".import-figure").find((f) => text(f.querySelector(".import-figure__label")) === label)
  ?.querySelector(".import-figure__value"));
const shown = {
  path: location.pathname,
  title: text($(".import-panel__title")),
  file: text($(".import-panel__file")),
  rows: figure("Rows imported"),
  columns: figure("Columns detected"),
  chips: $$(".import-chip").map(text),
  sampleHeading: text($(".import-sample h3")),
  sampleHeads: $$(".import-sample thead th").map(text),
  sampleRows: $$(".import-sample tbody tr").length,
  firstRow: $$(".import-sample tbody tr:first-child td").map(text),
  mapButton: Boolean(byText("button", "Map Columns")),
};
// Held on screen until the picture is taken.
await drawn();
await call("save_setting", { key: "drop_test", value: "shown" });
while ((await call("get_setting", { key: "drop_test" })) !== "taken") await frame();
const imports = await call("get_imports", {});

// The address each drop names, seen beside the page's own listener.
const runtime = window.__VANTREL_IPC__;
const pageCallback = runtime.runCallback.bind(runtime);
let dropUrl;
runtime.runCallback = (handler, event) => (handler === 900003 ? (dropUrl = event.payload.url) : pageCallback(handler, event));
await call("plugin:event|listen", { event: "window-file-dropped", target: { kind: "Any" }, handler: 900003 });

// A compliance document whose file is dropped on the Add Document dialog: the dialog reads the
// dropped file's bytes, which the window serves it.
await call("save_setting", { key: "wardel_onboarded", value: "true" });
$("a[href='/wardel']").click();
(await until(() => byText("button", "Add Document"))).click();
const fileArea = await until(() => $("[role='dialog'] [data-testid='drop-zone']"));
type($("[role='dialog'] input[placeholder='e.g. John Smith - RSA Certificate']"), "Liquor licence");
// The dialog opens with the focus in its first field, and the window keeps that field in sight
// while it has the focus; so the file area (the dialog's last field) takes the focus, as it does
// when a person tabs to it, which brings it into sight, until its middle is what a drop there
// lands on.
while ($("[role='dialog'] select") !== document.activeElement) await frame();
let middle;
for (;;) {
  fileArea.focus();
  fileArea.scrollIntoView({ block: "center" });
  await frame();
  const area = fileArea.getBoundingClientRect();
  middle = { x: Math.round(area.x + area.width / 2), y: Math.round(area.y + area.height / 2) };
  if (fileArea.contains(document.elementFromPoint(middle.x, middle.y))) break;
}
await drawn();
await call("save_setting", { key: "drop_test", value: JSON.stringify(middle) });
const attached = text(await until(() => $("[role='dialog'] .drop-zone__file") ?? $("[role='dialog'] [role='alert']")));
byText("[role='dialog'] button", "Add Document").click();
await until(() => !$("[role='dialog']") && "closed");
const documents = await call("get_all_compliance_documents", {});
// Only the address the drop named serves the file.
const guessed = await fetch("/dropped-file/" + "0".repeat(48)).then((r) => r.status, () => "refused");
// The dropped file's name now stands for a named pipe: its address is refused at once, it does not
// wait for a writer.
await call("save_setting", { key: "drop_test", value: "swap" });
while ((await call("get_setting", { key: "drop_test" })) !== "swapped") await frame();
const swapped = await fetch(dropUrl).then((r) => r.status, () => "refused");
return {
  shown, attached, guessed, swapped,
  imports: imports.map((i) => ({ filename: i.filename, rows: i.row_count })),
  documents: documents.map((d) => ({ name: d.name, file: d.file_name, type: d.file_type, size: d.file_size, path: d.file_path })),
};
JS
} >"$tmp/drop.js"

"$VANTREL_LOOPBACK_BIN" --test-script "$tmp/drop.js" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
await_setting drop_test '"value":"{' "the drop zone was shown"
# The web view fills the window at its natural size: the page's point is the window's.
read -r x y < <(python3 -c 'import json,sys; p=json.loads(json.loads(sys.argv[1])["value"]); print(p["x"], p["y"])' "$got")
id=$("$X11_PROBE" find Vantrel 60 "$pid") || fail "no window titled Vantrel"
import -window root "$shots/drop-zone.png" || fail "no screenshot"
echo "screenshot $shots/drop-zone.png"
"$DRAG_FILE_SOURCE" "$uri" "$id" "$x" "$y" >"$tmp/drag.log" || fail "the drag did not end in a drop: $(cat "$tmp/drag.log")"

await_setting drop_test '"value":"shown"' "the preview was shown"
import -window root "$shots/preview.png" || fail "no screenshot"
echo "screenshot $shots/preview.png"
echo '{"cmd":"save_setting","args":{"key":"drop_test","value":"taken"}}' | invoke >/dev/null

# The licence dropped on the compliance dialog's file area.
printf '%%PDF-1.4\n%% a licence\n%%%%EOF\n' >"$tmp/My files/Liquor licence.pdf"
await_setting drop_test '"value":"{' "the compliance dialog's file area was shown"
read -r x y < <(python3 -c 'import json,sys; p=json.loads(json.loads(sys.argv[1])["value"]); print(p["x"], p["y"])' "$got")
"$DRAG_FILE_SOURCE" "$(python3 -c 'import pathlib,sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$tmp/My files/Liquor licence.pdf")" \
  "$id" "$x" "$y" >"$tmp/drag.log" || fail "the second drag did not end in a drop: $(cat "$tmp/drag.log")"

await_setting drop_test '"value":"swap"' "the licence was attached"
cp "$tmp/My files/Liquor licence.pdf" "$tmp/licence.pdf"
rm "$tmp/My files/Liquor licence.pdf"
mkfifo "$tmp/My files/Liquor licence.pdf"
echo '{"cmd":"save_setting","args":{"key":"drop_test","value":"swapped"}}' | invoke >/dev/null

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the window ended with $status"
result=$(sed -n 's/^result //p' "$tmp/out.log")
check='
import json, sys
got = json.loads(sys.argv[1])
shown = got["shown"]
columns = ["Date", "Client", "Service", "Category", "Amount", "Status"]
expected = {
    "path": "/data-sources", "title": "Import Successful", "file": "Ledger é.csv",
    "rows": "39", "columns": "6", "chips": columns, "sampleHeads": columns, "mapButton": True,
}
for key, value in expected.items():
    assert shown[key] == value, (key, shown[key])
assert shown["sampleRows"] == 5 and shown["sampleHeading"] == "Sample data (first 5 rows)", shown
assert shown["firstRow"] == ["2024-01-05", "Acme Pty Ltd", "Consulting", "Services", "$1,200.00", "Paid"], shown["firstRow"]
assert got["imports"] == [{"filename": "Ledger é.csv", "rows": 39}], got["imports"]
size = int(sys.argv[2])
assert got["attached"] == "Liquor licence.pdf 0 KB", got["attached"]
assert got["guessed"] == "refused", got["guessed"]
assert got["swapped"] == "refused", got["swapped"]
[doc] = got["documents"]
assert (doc["name"], doc["file"], doc["type"], doc["size"]) == ("Liquor licence", "Liquor licence.pdf", "application/pdf", size), doc
print(doc["path"])'
stored=$(python3 -c "$check" "$result" "$(stat -c %s "$tmp/licence.pdf")") || fail "unexpected result: $result"
cmp -s "$stored" "$tmp/licence.pdf" || fail "the stored licence differs from the dropped file"
echo "file drop preview: ok"
