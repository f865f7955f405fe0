// Browser tests of the compliance screen: Chromium against the real back end
// over the loopback host. Documents are made through the back end's own
// commands or through the screen; expiry dates are set relative to today's
// UTC date, far enough from the status thresholds (30 and 90 days) that the
// local date of the browser cannot move a document across one.
//
//   node --test tests/browser/wardel.test.mjs   (see tests/browser/run.sh)
//
// VANTREL_SCREENSHOT_DIR, when set, receives the first-run, empty and filled
// screens.

import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  eventually, ipc, missing, must, runOrSkip, startedUp, startHost, startSuite, targetName,
} from "./harness.mjs";

const screenshotDir = process.env.VANTREL_SCREENSHOT_DIR;
let suite;
const hook = (path, body) => suite.hook(path, body);

async function signedInPage(host) {
  const context = await suite.browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(host.url);
  await startedUp(page);
  const email = `user-${Math.random().toString(36).slice(2)}@example.com`;
  await hook("users", { email, password: "password123", full_name: "Ann Lee" });
  const pair = await hook("tokens", { email });
  for (let i = 0; i < 5 && (await must(page, "get_auth_tokens")) !== null; i++) await must(page, "delete_auth_tokens");
  await must(page, "store_auth_tokens", { accessToken: pair.access_token, refreshToken: pair.refresh_token });
  await must(page, "save_setting", { key: "onboarding_completed", value: "true" });
  return { page, context };
}

async function shot(page, name) {
  if (!screenshotDir) return;
  mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: join(screenshotDir, `${name}.png`) });
}

const pad = (n) => String(n).padStart(2, "0");
/** Today's UTC date moved by `days`, as "%Y-%m-%d". */
function utcDay(days) {
  const d = new Date();
  d.setUTCDate(d.getUTCDate() + days);
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
}

const business = ["create_business", { name: "Harbour Cafe" }];

async function openWardel(page, host) {
  await page.goto(`${host.origin}/wardel`);
  await page.waitForURL((u) => u.pathname === "/wardel", { timeout: 15000 });
}

async function onboarded(page) {
  await must(page, "save_setting", { key: "wardel_onboarded", value: "true" });
}

describe(`compliance screen in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("first run previews the industry's templates, saves both settings and opens the empty register", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      if (!(await runOrSkip(t, page, [["get_compliance_categories", { industry: null }]]))) return;
      const templates = await must(page, "get_compliance_categories", { industry: "hospitality" });
      await openWardel(page, host);
      await page.getByRole("heading", { name: "Welcome to Wardel" }).waitFor();
      const start = page.getByRole("button", { name: "Get Started" });
      assert.equal(await start.isDisabled(), true);

      await page.getByRole("button", { name: "Hospitality / Food & Beverage" }).click();
      await page.getByText(`We'll pre-load ${templates.length} document templates including:`).waitFor();
      const chips = await page.locator(".template-preview .chip").allInnerTexts();
      assert.deepEqual(chips, templates.slice(0, 8).map((r) => r.subcategory));
      const more = templates.length - 8;
      assert.equal(await page.getByText(`+${more} more`).count(), more > 0 ? 1 : 0);
      await shot(page, "wardel-first-run");

      await start.click();
      await page.getByText("No documents yet. Add your first compliance document.").waitFor();
      assert.equal(await must(page, "get_setting", { key: "wardel_onboarded" }), "true");
      assert.equal(await must(page, "get_setting", { key: "wardel_industry" }), "hospitality");
      // Nothing is created by the step, and an empty register cannot be exported.
      assert.deepEqual(await must(page, "get_all_compliance_documents"), []);
      assert.equal(await page.getByRole("button", { name: "Export" }).isDisabled(), true);
      await page.getByText("Compliance Score").waitFor();
      assert.deepEqual(await page.getByTestId("figure-value").allInnerTexts(), ["0", "0", "0", "100%"]);
      await shot(page, "wardel-empty");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("adds a document with a file; the chosen type names it and proposes the expiry", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      if (!(await runOrSkip(t, page, [business]))) return;
      await onboarded(page);
      await openWardel(page, host);
      await page.getByText("No documents yet. Add your first compliance document.").waitFor();
      await page.getByRole("button", { name: "Add Document" }).click();
      const dialog = page.getByRole("dialog", { name: "Add Document" });
      const save = dialog.getByRole("button", { name: "Add Document" });
      assert.equal(await save.isDisabled(), true);

      await dialog.getByPlaceholder("Select issue date").fill("29/02/2024");
      await dialog.getByPlaceholder("Select issue date").press("Tab");
      // RSA Certificate is valid for 36 months: the same day, rolled into March.
      await dialog.locator("select").nth(1).selectOption("RSA Certificate");
      assert.equal(await dialog.getByPlaceholder("e.g. John Smith - RSA Certificate").inputValue(), "RSA Certificate");
      assert.equal(await dialog.getByPlaceholder("Select expiry date").inputValue(), "01/03/2027");
      await dialog.getByPlaceholder("Person or entity").fill("Ann Lee");

      // An expiry before the issue is said at the field and, on Enter, beside the save button, which is off; nothing is stored.
      const expiry = dialog.getByPlaceholder("Select expiry date");
      const expires = "The document expires before it was issued";
      await expiry.fill("28/02/2024");
      await expiry.press("Tab");
      await eventually(page, async () => (await expiry.getAttribute("aria-invalid")) === "true", { what: "the expiry field refused" });
      assert.equal(await expiry.evaluate((el) => document.getElementById(el.getAttribute("aria-describedby"))?.textContent), expires);
      assert.equal(await save.isDisabled(), true);
      await expiry.press("Enter");
      await dialog.locator(".form-check").getByText(expires, { exact: true }).waitFor();
      assert.deepEqual(await must(page, "get_all_compliance_documents"), []);
      const given = { user_id: (await must(page, "get_business")).id, name: "Lease", category: "property" };
      for (const [dates, refusal] of [
        [{ issue_date: "2025-03-02", expiry_date: "2025-03-01" }, expires],
        [{ expiry_date: "2025-02-31" }, "The expiry date is not a date"],
        [{ issue_date: "not a date" }, "The issue date is not a date"],
      ]) assert.deepEqual(await ipc(page, "create_compliance_document", { input: { ...given, ...dates }, fileData: null }), { error: refusal });
      await expiry.fill("01/03/2027");
      await expiry.press("Tab");
      await eventually(page, async () => (await expiry.getAttribute("aria-invalid")) === null, { what: "the expiry field put right" });

      const bytes = Buffer.from("%PDF-1.4\n% a small test file\n%%EOF\n");
      await dialog.getByTestId("file-input").setInputFiles({ name: "rsa.pdf", mimeType: "application/pdf", buffer: bytes });
      await dialog.getByText("rsa.pdf").waitFor();
      await shot(page, "wardel-dialog");
      await save.click();
      await dialog.waitFor({ state: "detached" });

      const [doc] = await must(page, "get_all_compliance_documents");
      assert.equal(doc.name, "RSA Certificate");
      assert.equal(doc.subcategory, "RSA Certificate");
      assert.equal(doc.holder_name, "Ann Lee");
      assert.equal(doc.issue_date, "2024-02-29");
      assert.equal(doc.expiry_date, "2027-03-01");
      assert.equal(doc.reminder_days, "90,30,14,7");
      assert.equal(doc.file_name, "rsa.pdf");
      assert.equal(doc.file_type, "application/pdf");
      assert.equal(doc.file_size, bytes.length);
      assert.deepEqual(readFileSync(doc.file_path), bytes);

      const card = page.getByTestId("document-card");
      await card.getByText("Staff / RSA Certificate").waitFor();
      await card.getByText("1 Mar 2027").waitFor();
      await card.click();
      const detail = page.getByRole("dialog", { name: "RSA Certificate" });
      await detail.getByText("1 Mar 2027").waitFor();
      await detail.getByRole("button", { name: /rsa\.pdf/ }).waitFor();
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("without a business record adding fails on the foreign key and shows the database's text", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      if (!(await runOrSkip(t, page, [["get_all_compliance_documents", {}]]))) return;
      await onboarded(page);
      await openWardel(page, host);
      await page.getByText("No documents yet. Add your first compliance document.").waitFor();
      await page.getByRole("button", { name: "Add Document" }).click();
      const dialog = page.getByRole("dialog", { name: "Add Document" });
      await dialog.getByPlaceholder("e.g. John Smith - RSA Certificate").fill("Public liability");
      // The database's text shows in the dialog.
      await dialog.getByRole("button", { name: "Add Document" }).click();
      await dialog.getByRole("alert").waitFor();
      assert.match(await dialog.getByRole("alert").textContent(), /FOREIGN KEY/i);
      await shot(page, "wardel-dialog-failed");
      // The dialog stays open with its fields.
      assert.equal(await dialog.getByPlaceholder("e.g. John Smith - RSA Certificate").inputValue(), "Public liability");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("shows the figures, the action list, the badge and exports the register's bytes", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      if (!(await runOrSkip(t, page, [business]))) return;
      const { id: userId } = await must(page, "get_business");
      const add = (name, expiry, over = {}) =>
        must(page, "create_compliance_document", {
          input: { user_id: userId, name, category: "staff", expiry_date: expiry, ...over },
          fileData: null,
        });
      await add("Food safety plan", null, { category: "business" });
      await add("Liquor licence", utcDay(200), { category: "business" });
      await add("Public liability", utcDay(60), { category: "insurance", notes: "Renew with broker" });
      await add("RSA - Ben", utcDay(10), { holder_name: "Ben Ray" });
      await add("First aid - Cal", utcDay(-10), { holder_name: "Cal Doe" });
      await onboarded(page);

      await openWardel(page, host);
      await page.getByRole("heading", { name: "Wardel" }).waitFor();
      await page.getByText("Showing 5 of 5 documents").waitFor();
      // Two of five are valid or undated: 40%, red.
      await page.getByText("40%").waitFor();
      assert.deepEqual(await page.getByTestId("figure-value").allInnerTexts(), ["5", "2", "1", "40%"]);
      assert.match(await page.getByText("40%").getAttribute("class"), /figure-card__value--red/);

      const actions = page.getByRole("region", { name: "Action Required" });
      const lines = (await actions.locator(".action-line").allInnerTexts()).map((s) => s.replace(/\s+/g, " ").trim());
      assert.deepEqual(lines, ["Expired First aid - Cal", "Expiring soon RSA - Ben"]);

      // Cards in the back end's order with their days-left texts.
      const cards = (await page.getByTestId("document-card").allInnerTexts()).map((s) => s.replace(/\s+/g, " "));
      assert.deepEqual(cards.map((c) => c.split(" ")[0]), ["First", "RSA", "Public", "Liquor", "Food"]);
      assert.match(cards[0], /Expired 10 days ago/);
      assert.match(cards[1], /10 days left/);
      assert.match(cards[2], /60 days left/);
      assert.doesNotMatch(cards[3], /days left/);
      assert.match(cards[4], /No Expiry/);

      // The layout's badge: expired plus very soon, red while any has expired.
      const badge = page.getByTestId("compliance-badge");
      assert.equal((await badge.innerText()).trim(), "2");
      assert.match(await badge.getAttribute("class"), /nav-badge--red/);

      // Filters and search work on the page's own list.
      await page.getByRole("button", { name: "Insurance", exact: true }).click();
      await page.getByText("Showing 1 of 5 documents").waitFor();
      await page.getByRole("button", { name: "All", exact: true }).click();
      await page.getByPlaceholder("Search documents...").fill("BROKER");
      await page.getByText("Showing 1 of 5 documents").waitFor();
      await page.getByPlaceholder("Search documents...").fill("nothing like it");
      await page.getByText("No documents match your filters.").waitFor();
      await page.getByPlaceholder("Search documents...").fill("");
      await page.getByRole("combobox", { name: "Sort" }).selectOption("status");
      await shot(page, "wardel-filled");

      // Saved through the desktop's save dialog, which proposes the file's name.
      const want = await must(page, "export_compliance_csv");
      await page.getByRole("button", { name: "Export" }).click();
      const asked = await host.dialogs.next();
      assert.equal(asked.kind, "save");
      assert.equal(asked.defaultPath, `wardel-export-${utcDay(0)}.csv`);
      const exportDir = mkdtempSync(join(tmpdir(), "vantrel-export-"));
      const saved = join(exportDir, asked.defaultPath);
      host.dialogs.answer(saved);
      await page.getByText(`Saved to ${saved}`).waitFor();
      assert.equal(readFileSync(saved, "utf8"), want);
      assert.match(want.split("\n")[0], /Name/);
      rmSync(exportDir, { recursive: true, force: true });

      await page.getByRole("button", { name: "Calendar view" }).click();
      // This month's grid carries the dot of the document due in ten days, unless that is next month.
      const due = page.locator(`[data-date="${utcDay(10)}"] .dot`);
      if (utcDay(10).slice(0, 7) === utcDay(0).slice(0, 7)) assert.equal(await due.getAttribute("title"), "RSA - Ben");
      await shot(page, "wardel-calendar-monthly");
      await page.getByRole("button", { name: "Yearly" }).click();
      await shot(page, "wardel-calendar-yearly");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("edits without clearing emptied fields and deletes after confirmation", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      if (!(await runOrSkip(t, page, [business]))) return;
      const { id: userId } = await must(page, "get_business");
      await must(page, "create_compliance_document", {
        input: { user_id: userId, name: "Lease", category: "property", notes: "Level 2", expiry_date: utcDay(120) },
        fileData: null,
      });
      await onboarded(page);
      await openWardel(page, host);
      const card = page.getByTestId("document-card");
      const focusedOnCard = () => card.evaluate((el) => document.activeElement === el);

      // Escape from the edit dialog hands the focus back to the card the document was opened
      // from: the panel's Edit button that opened the dialog is gone by then.
      await card.click();
      await page.getByRole("dialog", { name: "Lease" }).getByRole("button", { name: "Edit" }).click();
      const dialog = page.getByRole("dialog", { name: "Edit Document" });
      await dialog.getByText("PDF, JPG, PNG, DOCX (max 10 MB)", { exact: true }).waitFor();
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await eventually(page, focusedOnCard, { what: "the focus back on the document's card" });

      await card.click();
      await page.getByRole("dialog", { name: "Lease" }).getByRole("button", { name: "Edit" }).click();
      await dialog.getByPlaceholder("Any additional details...").fill("");
      await dialog.getByPlaceholder("e.g. John Smith - RSA Certificate").fill("Shop lease");
      await dialog.getByRole("button", { name: "Save Changes" }).click();
      await dialog.waitFor({ state: "detached" });
      const [doc] = await must(page, "get_all_compliance_documents");
      assert.equal(doc.name, "Shop lease");
      assert.equal(doc.notes, "Level 2");
      await eventually(page, focusedOnCard, { what: "the focus back on the document's card after a save" });

      await page.getByTestId("document-card").click();
      const detail = page.getByRole("dialog", { name: "Shop lease" });
      await detail.getByRole("button", { name: "Delete" }).click();
      const asking = page.getByRole("alertdialog", { name: 'Delete "Shop lease"?', exact: true });
      await asking.getByText("This cannot be undone.").waitFor();
      await asking.getByRole("button", { name: "Delete", exact: true }).click();
      await page.getByText("No documents yet. Add your first compliance document.").waitFor();
      assert.deepEqual(await must(page, "get_all_compliance_documents"), []);
      assert.equal((await ipc(page, "get_compliance_dashboard_stats")).value.total_documents, 0);
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
