#!/usr/bin/env bash
# Deleting and exporting in the real window, answered at the keyboard as an
# owner does it. Signed in (against the sign-in stand-in, which the test build
# admits) as the owner of a plumbing firm with a vendor, a bank account, an
# employee, a pay run and a compliance register:
# - each screen's own question before a delete keeps the record on Escape and
#   on Enter (the focus starts on Cancel), and deletes it on Tab, Enter (the
#   question's delete button);
# - the compliance export opens the desktop's save dialog, which proposes the
#   file's name in the Downloads folder: Escape writes nothing anywhere; Enter
#   saves there; a path typed elsewhere saves there; both files hold exactly
#   the bytes of export_compliance_csv; a place that cannot be written (/proc)
#   shows the reason on the page and leaves nothing behind.
# A privacy-policy link of the settings is handed to the desktop's opener.
# Pictures of each question as the window shows it are saved.
set -euo pipefail
: "${VANTREL_LOOPBACK_BIN:?}" "${VANTREL_BINARY_DIR:?}" "${X11_PROBE:?}" "${X11_DIALOG_KEY:?}" "${CHOOSER_PROBE:?}"
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run the test command, which provides Xvfb)"; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs a session bus and keyring (run the test command)"; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shots="${CONFIRM_SCREENSHOTS:-$VANTREL_BINARY_DIR/screenshots/confirm-window}"
# Paths are typed into the save dialog: keep them to characters the key tool types.
tmp=/tmp/vantrel-confirm-$$
rm -rf "$tmp"
mkdir -p "$tmp"
pid=
STANDIN_PID=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; if [ -n "${STANDIN_PID:-}" ]; then kill -KILL "$STANDIN_PID" 2>/dev/null; wait "$STANDIN_PID" 2>/dev/null || true; fi; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
mkdir -p "$HOME/downloads" "$XDG_CONFIG_HOME" "$tmp/chosen" "$shots"
# The desktop's Downloads folder, where the save dialog proposes the name.
printf 'XDG_DOWNLOAD_DIR="$HOME/downloads"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
cd "$tmp"
. "$here/signed_in_window.sh"
# Waits until the page has stored window_test with a value matching PATTERN
# (the page's only way to tell this side), or the window has ended; the
# value is left in $got.
await_step() {
  local pattern=$1 end=$((SECONDS + 120))
  while :; do
    got=$(setting window_test | python3 -c 'import json,sys; print(json.load(sys.stdin).get("value") or "")' 2>/dev/null || true)
    grep -q -- "$pattern" <<<"$got" && return
    kill -0 "$pid" 2>/dev/null || fail "the window ended before: $pattern"
    [ "$SECONDS" -lt "$end" ] || fail "never: $pattern (last: $got)"
    sleep 0.1
  done
}
# Anything the export may have written: the file itself or a temporary one beside it.
written() { find "$tmp" \( -path "$XDG_DATA_HOME" -o -path "$XDG_CACHE_HOME" \) -prune -o \( -name '*.csv' -o -name '.partial-*' \) -print | sort; }

start_standin_owner "Harbour Plumbing" confirm-pass-1

# The page's part. It runs again on the new page after the sign-in reloads it.
{
  signed_in_page_start
  cat <<'JS'
const step = (value) => call("save_setting", { key: "window_test", value });

// The firm's records, made after the sign-in (which empties the local store).
const business = await call("get_business");
await call("create_vendor", { input: { vendor_name: "Reece Plumbing", vendor_type: "supplier" } });
await call("create_vendor", { input: { vendor_name: "Tradelink", vendor_type: "supplier" } });
await call("create_bank_account", { input: { account_name: "Business Cheque", bank_name: "Commonwealth Bank", current_balance: 48210.55, is_primary: true } });
await call("create_bank_account", { input: { account_name: "Tax Savings", current_balance: 23500 } });
await call("create_employee", { input: { first_name: "Liam", last_name: "Nguyen", position: "Licensed Plumber", pay_rate: 42.5 } });
await call("create_employee", { input: { first_name: "Mia", last_name: "Wilson", position: "Gasfitter", pay_rate: 44 } });
await call("create_payroll_run", { input: { pay_period_start: "2025-06-16", pay_period_end: "2025-06-29", payment_date: "2025-07-02" } });
await call("create_payroll_run", { input: { pay_period_start: "2025-06-02", pay_period_end: "2025-06-15", payment_date: "2025-06-18" } });
for (const [name, category, expiry_date] of [["Plumbing contractor licence", "business", "2027-03-31"],
  ["Public liability, \"broad form\"", "insurance", "2026-09-30"], ["Van 1 - registration", "equipment", "2025-01-15"],
  ["Café fit-out – fire certificate", "property", "2026-05-01"]])
  await call("create_compliance_document", { input: { user_id: business.id, name, category, expiry_date }, fileData: null });
await call("save_setting", { key: "wardel_onboarded", value: "true" });

const go = async (path, title) => {
  history.pushState(null, "", path);
  window.dispatchEvent(new PopStateEvent("popstate"));
  await until(() => byText("h1", title));
};

// One kind of record: three questions, answered at the keyboard by the test.
const kinds = [
  ["vendor", "/know-your-numbers/expenses/vendors", "Vendors", 'Delete vendor "Reece Plumbing"?', "get_vendors", (v) => v.vendor_name, "Reece Plumbing"],
  ["account", "/know-your-numbers/expenses/bank-accounts", "Bank Accounts", 'Delete account "Business Cheque"?', "get_bank_accounts", (a) => a.account_name, "Business Cheque"],
  ["employee", "/know-your-numbers/labor-costs/employees", "Employees", "Delete Liam Nguyen?", "get_employees", (e) => `${e.first_name} ${e.last_name}`, "Liam Nguyen"],
  ["run", "/know-your-numbers/labor-costs/payroll", "Payroll", "Delete payroll run for 16/06/2025 to 29/06/2025?", "get_payroll_runs", (r) => r.pay_period_start, "2025-06-16", "16/06/2025"],
];
const deletes = {};
// `shown`: how the screen writes the record's name, where that differs from the stored text.
for (const [kind, path, title, question, list, nameOf, name, shown = name] of kinds) {
  await go(path, title);
  const listed = async () => (await call(list)).map(nameOf).includes(name);
  const rounds = [];
  for (const round of [1, 2, 3]) {
    // The record's own delete button: its row or card is the one that names it.
    const holder = await until(() => $$("tr, article").find((e) => e.textContent.includes(shown)));
    holder.querySelector("button[aria-label='Delete']").click();
    const dialog = await until(() => $("[role='alertdialog']"));
    const asked = text(document.getElementById(dialog.getAttribute("aria-labelledby")));
    const focused = text(document.activeElement);
    await drawn();
    await step(`ask ${kind} ${round}`);
    await until(() => (dialog.isConnected ? null : "answered"));
    // A delete, once answered, reloads the list: wait for that before looking.
    if (round === 3) while (await listed()) await frame();
    rounds.push({ asked, focused, kept: await listed() });
  }
  deletes[kind] = { question, rounds };
}

// A provider's privacy policy, linked from the settings, is handed to the opener (the user's
// browser) and the window stays where it is. The hand-over is kept here, not passed on, so that
// no browser starts.
const channel = window.webkit.messageHandlers.vantrel;
const post = channel.postMessage.bind(channel);
const opened = [];
channel.postMessage = (message) => {
  if (message.cmd !== "plugin:opener|open_url") return post(message);
  opened.push(message.args.url);
  return Promise.resolve("null");
};
await go("/settings", "Settings");
(await until(() => $$("button").find((b) => b.textContent.includes("Cloud Mode")))).click();
(await until(() => byText("a", "OpenAI privacy policy"))).click();
await drawn();
const links = { opened, path: location.pathname };

// The export, four times over: the test answers each save dialog.
await go("/wardel", "Wardel");
const exportButton = () => byText("button", "Export");
await until(() => (exportButton() && !exportButton().disabled ? "ready" : null));
const exports = [];
for (const round of [1, 2, 3, 4]) {
  const name = `wardel-export-${new Date().toISOString().slice(0, 10)}.csv`;
  exportButton().click();
  await until(() => (exportButton().disabled ? "asking" : null));
  await step(`export ${round} ${name}`);
  await until(() => (exportButton().disabled ? null : "done"));
  await drawn();
  const notice = $(".notice");
  exports.push({ name, notice: notice ? { role: notice.getAttribute("role"), text: text(notice) } : null });
}
// Held on screen until the picture of the last message is taken.
await step("exported");
while ((await call("get_setting", { key: "window_test" })) !== "taken") await frame();
return { deletes, exports, links };
JS
} >"$tmp/page.js"

GTK_MODULES="$CHOOSER_PROBE" "$VANTREL_LOOPBACK_BIN" --test-script "$tmp/page.js" >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
window=$("$X11_PROBE" find Vantrel 60 "$pid") || fail "no window titled Vantrel"
keys() { "$X11_DIALOG_KEY" keys "$window" "$@" || fail "keys $* not pressed"; }

# Each kind of record: Escape, then Enter on the first focus, then Tab and Enter.
for kind in vendor account employee run; do
  await_step "^ask $kind 1$"
  import -window root "$shots/$kind.png" || fail "no screenshot"
  echo "screenshot $shots/$kind.png"
  keys Escape
  await_step "^ask $kind 2$"
  keys Return
  await_step "^ask $kind 3$"
  keys Tab Return
done

# The export. Cancelled: the dialog proposes the name, and nothing is written anywhere.
await_step "^export 1 "
name=${got#export 1 }
proposed=$("$X11_DIALOG_KEY" text 1 60) || fail "the save dialog did not show its name"
[ "$proposed" = "$name" ] || fail "the save dialog proposed '$proposed', not '$name'"
import -window root "$shots/save-dialog.png" || fail "no screenshot"
echo "screenshot $shots/save-dialog.png"
"$X11_DIALOG_KEY" press 1 Escape 30 >/dev/null || fail "the save dialog was not cancelled"
# Saved as proposed: Enter in the dialog.
await_step "^export 2 "
[ -z "$(written)" ] || fail "the cancelled export wrote: $(written)"
"$X11_DIALOG_KEY" text 1 60 >/dev/null || fail "the second save dialog did not show"
"$X11_DIALOG_KEY" press 1 Return 30 >/dev/null || fail "the save dialog did not save"
# Saved elsewhere: a path typed over the proposed name, which the dialog selects
# up to its extension, so the typed path keeps ".csv".
await_step "^export 3 "
"$X11_DIALOG_KEY" type 1 "$tmp/chosen/harbour-register" 60 >/dev/null || fail "the path was not chosen"
# A place nobody may write to.
await_step "^export 4 "
"$X11_DIALOG_KEY" type 1 "/proc/vantrel-register" 60 >/dev/null || fail "the unwritable path was not chosen"
await_step "^exported$"
import -window root "$shots/export-failed.png" || fail "no screenshot"
echo "screenshot $shots/export-failed.png"
echo '{"cmd":"save_setting","args":{"key":"window_test","value":"taken"}}' | invoke >/dev/null

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the window ended with $status"
result=$(sed -n 's/^result //p' "$tmp/out.log")

# What the window wrote is what the back end exports, byte for byte.
echo '{"cmd":"export_compliance_csv","args":{}}' | invoke |
  python3 -c 'import json,sys; sys.stdout.buffer.write(json.load(sys.stdin)["value"].encode())' >"$tmp/exported.want"
[ -s "$tmp/exported.want" ] || fail "no export from the back end"
cmp -s "$HOME/downloads/$name" "$tmp/exported.want" || fail "the file saved as proposed differs from the export"
cmp -s "$tmp/chosen/harbour-register.csv" "$tmp/exported.want" || fail "the file saved where chosen differs from the export"
[ "$(written)" = "$(printf '%s
' "$tmp/chosen/harbour-register.csv" "$HOME/downloads/$name" | sort)" ] ||
  fail "unexpected files: $(written)"

check='
import json, sys
got, home, chosen, name = json.loads(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
for kind, d in got["deletes"].items():
    rounds = d["rounds"]
    assert [r["asked"] for r in rounds] == [d["question"]] * 3, (kind, rounds)
    assert [r["focused"] for r in rounds] == ["Cancel"] * 3, (kind, rounds)
    assert [r["kept"] for r in rounds] == [True, True, False], (kind, rounds)
e = got["exports"]
assert all(x["name"] == name for x in e), e
assert e[0]["notice"] is None, e[0]
assert e[1]["notice"] == {"role": "status", "text": f"Saved to {home}/downloads/{name}"}, e[1]
assert e[2]["notice"] == {"role": "status", "text": f"Saved to {chosen}"}, e[2]
assert e[3]["notice"]["role"] == "alert", e[3]
assert e[3]["notice"]["text"].startswith("Failed to save /proc/vantrel-register.csv: "), e[3]
assert got["links"] == {"opened": ["https://openai.com/policies/privacy-policy"], "path": "/settings"}, got["links"]
print(e[3]["notice"]["text"])'
python3 -c "$check" "$result" "$HOME" "$tmp/chosen/harbour-register.csv" "$name" || fail "unexpected result: $result"
echo "page confirmations and export: ok"
