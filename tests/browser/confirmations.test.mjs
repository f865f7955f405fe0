// Journeys through the page's own confirmations and the desktop's save dialog, over the records of
// a small plumbing firm: Cancel (or Escape) keeps a vendor, a bank account, an employee and a pay
// run and the confirming button deletes it; every sign-out asks first, keeps everything when
// cancelled and clears the business when confirmed; the compliance export is saved through the
// save dialog (answered here as the user would), writes exactly the register's CSV where the user
// chose, nothing when cancelled, and says why when the write fails.
//
// The journeys keep to a small part of the Playwright API (role, text, label, test-id, placeholder
// and CSS locators; first/nth; click, fill, press; waitFor; textContent, count; goto, waitForURL,
// evaluate, keyboard.press), so that they read the same when driven in the desktop window.
//
//   node --test tests/browser/confirmations.test.mjs   (see tests/browser/run.sh)
//
// VANTREL_SCREENSHOT_DIR, when set, receives each question open at 1280 and 1024 pixels wide.

import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chromiumOnly, missing, must, screenshot, signedInPage, startHost, startSuite, targetName } from "./harness.mjs";

let suite;

const WIDE = { width: 1280, height: 850 };
const NARROW = { width: 1024, height: 700 };
const utcDay = (offset) => new Date(Date.now() + offset * 86400000).toISOString().slice(0, 10);
const isoDay = (d) => d.toISOString().slice(0, 10);

/** A Sydney plumbing firm: its vendors, accounts, six staff, a year of fortnightly pay runs and its compliance register. */
async function seedPlumbingFirm(page) {
  const business = await must(page, "create_business", { name: "Harbour Plumbing Pty Ltd", industry: "trades", country: "AU" });
  const vendors = [
    ["Reece Plumbing", "supplier", "trade@reece.example", "Net 30"],
    ["Tradelink", "supplier", "accounts@tradelink.example", "Net 30"],
    ["Bunnings Trade", "supplier", "trade@bunnings.example", "COD"],
    ["Sydney Water", "service_provider", "billing@sydneywater.example", "Net 14"],
    ["Allianz Insurance", "service_provider", "policies@allianz.example", "Annual"],
    ["Coates Hire", "contractor", "hire@coates.example", "Net 7"],
    ["Telstra Business", "service_provider", "business@telstra.example", "Net 14"],
    ["Ampol Fuel", "supplier", "fleet@ampol.example", "Net 30"],
  ];
  for (const [vendor_name, vendor_type, email, payment_terms] of vendors)
    await must(page, "create_vendor", { input: { vendor_name, vendor_type, email, payment_terms } });
  const accounts = [
    ["Business Cheque", "Commonwealth Bank", "4821", "checking", 48210.55, true],
    ["Tax Savings", "Commonwealth Bank", "9034", "savings", 23500, false],
    ["Fleet Card", "ANZ", "7710", "credit_card", -3120.4, false],
  ];
  for (const [account_name, bank_name, account_number_last4, account_type, current_balance, is_primary] of accounts)
    await must(page, "create_bank_account", {
      input: { account_name, bank_name, account_number_last4, account_type, current_balance, ...(is_primary ? { is_primary } : {}) },
    });
  const staff = [
    ["Liam", "Nguyen", "Licensed Plumber", "full-time", 42.5],
    ["Olivia", "Smith", "Licensed Plumber", "full-time", 41],
    ["Noah", "Williams", "Apprentice", "full-time", 24.8],
    ["Ava", "Brown", "Office Manager", "part-time", 36],
    ["Jack", "Taylor", "Drainer", "casual", 39.5],
    ["Mia", "Wilson", "Gasfitter", "full-time", 44],
  ];
  const employees = [];
  for (const [first_name, last_name, position, employment_type, pay_rate] of staff)
    employees.push(await must(page, "create_employee", {
      input: { first_name, last_name, position, department: "Field", employment_type, pay_rate, pay_frequency: "hourly", start_date: "2023-07-03" },
    }));
  // Fortnightly pay runs over the last year, each with every employee's pay.
  const start = new Date(Date.UTC(new Date().getUTCFullYear() - 1, new Date().getUTCMonth(), 1));
  for (let i = 0; i < 25; i++) {
    const from = new Date(start.getTime() + i * 14 * 86400000);
    const to = new Date(from.getTime() + 13 * 86400000);
    const paid = new Date(to.getTime() + 3 * 86400000);
    const run = await must(page, "create_payroll_run", {
      input: { pay_period_start: isoDay(from), pay_period_end: isoDay(to), payment_date: isoDay(paid) },
    });
    for (const [k, e] of employees.entries()) {
      const gross = Math.round(staff[k][4] * 76 * 100) / 100;
      const tax = Math.round(gross * 0.22 * 100) / 100;
      await must(page, "create_payroll_line_item", {
        input: {
          payroll_run_id: run.id, employee_id: e.id, hours_worked: 76, gross_wages: gross, tax_withheld: tax,
          super_contribution: Math.round(gross * 0.12 * 100) / 100, other_deductions: 0, net_pay: Math.round((gross - tax) * 100) / 100,
        },
      });
    }
  }
  const documents = [
    ["Plumbing contractor licence", "business", "Contractor Licence", utcDay(240), null],
    ["Public liability insurance", "insurance", "Public Liability", utcDay(75), null],
    ["Workers compensation policy", "insurance", "Workers Compensation", utcDay(150), null],
    ["Liam Nguyen - Plumbing licence", "staff", "Plumbing Licence", utcDay(20), "Liam Nguyen"],
    ["Mia Wilson - Gasfitting licence", "staff", "Gasfitting Licence", utcDay(400), "Mia Wilson"],
    ["Noah Williams - White Card", "staff", "White Card", null, "Noah Williams"],
    ["Van 1 - registration", "equipment", "Vehicle Registration", utcDay(-5), null],
    ["Workshop lease", "property", "Lease Agreement", utcDay(600), null],
  ];
  for (const [name, category, subcategory, expiry_date, holder_name] of documents)
    await must(page, "create_compliance_document", {
      input: { user_id: business.id, name, category, subcategory, expiry_date, holder_name, issuing_authority: "NSW Fair Trading" },
      fileData: null,
    });
  await must(page, "save_setting", { key: "wardel_onboarded", value: "true" });
}

/** Opens a screen of the signed-in page and waits for its title. */
async function open(page, host, path, title) {
  await page.goto(`${host.origin}${path}`);
  await page.waitForURL((u) => u.pathname === path, { timeout: 15000 });
  await page.getByRole("heading", { name: title, exact: true }).waitFor({ timeout: 15000 });
}

const question = (page, text) => page.getByRole("alertdialog", { name: text, exact: true });

/** Answers the question with one of its buttons, or with Escape; waits until it has gone. */
async function answer(page, text, choice) {
  const asking = question(page, text);
  if (choice === "Escape") await page.keyboard.press("Escape");
  else await asking.getByRole("button", { name: choice, exact: true }).click();
  await asking.waitFor({ state: "detached" });
}

/**
 * The four kinds of record a screen deletes after asking: where, how its row is brought to the
 * top, the question (exactly as the screen asks it), how the back end lists the kind, and what
 * the screen shows once the record has gone.
 */
const RECORDS = [
  {
    kind: "vendor", path: "/know-your-numbers/expenses/vendors", title: "Vendors",
    bringFirst: (page) => page.getByPlaceholder("Search vendors...").fill("Reece"),
    question: async () => 'Delete vendor "Reece Plumbing"?',
    list: "get_vendors", nameOf: (v) => v.vendor_name, target: async () => "Reece Plumbing",
    gone: (page) => page.getByText("No vendors match your search.", { exact: true }).waitFor(),
  },
  {
    // Primary first: the cheque account's card leads.
    kind: "bank account", path: "/know-your-numbers/expenses/bank-accounts", title: "Bank Accounts",
    bringFirst: async () => {},
    question: async () => 'Delete account "Business Cheque"?',
    list: "get_bank_accounts", nameOf: (a) => a.account_name, target: async () => "Business Cheque",
    gone: (page) => page.getByRole("heading", { name: "Business Cheque", exact: true }).waitFor({ state: "detached" }),
  },
  {
    kind: "employee", path: "/know-your-numbers/labor-costs/employees", title: "Employees",
    bringFirst: (page) => page.getByPlaceholder("Search employees...").fill("Nguyen"),
    question: async () => "Delete Liam Nguyen?",
    list: "get_employees", nameOf: (e) => `${e.first_name} ${e.last_name}`, target: async () => "Liam Nguyen",
    gone: (page) => page.getByText("No employees match your filters.", { exact: true }).waitFor(),
  },
  {
    // Newest first: the last of the year's runs leads.
    kind: "pay run", path: "/know-your-numbers/labor-costs/payroll", title: "Payroll",
    bringFirst: async () => {},
    question: async (page) => {
      const [newest] = await must(page, "get_payroll_runs");
      const day = (iso) => iso.split("-").reverse().join("/");
      return `Delete payroll run for ${day(newest.pay_period_start)} to ${day(newest.pay_period_end)}?`;
    },
    list: "get_payroll_runs", nameOf: (r) => r.id, target: async (page) => (await must(page, "get_payroll_runs"))[0].id,
    gone: (page) => page.getByText("24 payroll runs", { exact: true }).waitFor(),
  },
];

describe(`confirmations and saving in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  for (const record of RECORDS) {
    it(`${record.kind}: Cancel and Escape keep it, Delete deletes it`, async () => {
      await suite.hook("reset", {});
      const host = await startHost();
      const { page, context } = await signedInPage(suite, host, WIDE);
      try {
        await seedPlumbingFirm(page);
        const names = async () => (await must(page, record.list)).map(record.nameOf);
        const before = await names();
        const text = await record.question(page);
        const target = await record.target(page);
        await open(page, host, record.path, record.title);
        await record.bringFirst(page);
        const remove = page.getByRole("button", { name: "Delete", exact: true }).first();

        for (const choice of ["Cancel", "Escape"]) {
          await remove.click();
          await question(page, text).waitFor();
          if (choice === "Cancel") await screenshot(page, `confirm-${record.kind.replace(/ /g, "-")}-1280`);
          await answer(page, text, choice);
          assert.deepEqual(await names(), before, `${choice} kept every ${record.kind}`);
        }

        await remove.click();
        await answer(page, text, "Delete");
        await record.gone(page);
        assert.deepEqual(await names(), before.filter((n) => n !== target));
      } finally {
        await context.close();
        await host.stop();
      }
    });
  }

  it("compliance document: Cancel and Escape keep it, Delete deletes it", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host, WIDE);
    try {
      await seedPlumbingFirm(page);
      const names = async () => (await must(page, "get_all_compliance_documents")).map((d) => d.name);
      const before = await names();
      await open(page, host, "/wardel", "Wardel");
      await page.getByPlaceholder("Search documents...").fill("Workshop");
      await page.getByTestId("document-card").first().click();
      const panel = page.getByRole("dialog", { name: "Workshop lease", exact: true });
      const text = 'Delete "Workshop lease"?';
      for (const choice of ["Cancel", "Escape"]) {
        await panel.getByRole("button", { name: "Delete", exact: true }).click();
        await question(page, text).getByText("This cannot be undone.", { exact: true }).waitFor();
        if (choice === "Cancel") await screenshot(page, "confirm-compliance-document-1280");
        await answer(page, text, choice);
        // Escape closes the question only: the document's panel stays open behind it.
        await panel.waitFor();
        assert.deepEqual(await names(), before, `${choice} kept the document`);
      }
      await panel.getByRole("button", { name: "Delete", exact: true }).click();
      await answer(page, text, "Delete");
      await page.getByText("No documents match your filters.", { exact: true }).waitFor();
      assert.deepEqual(await names(), before.filter((n) => n !== "Workshop lease"));
    } finally {
      await context.close();
      await host.stop();
    }
  });

  // [place, screen, its title, the sign-out control]
  const SIGN_OUTS = [
    ["the sidebar", "/dashboard", "Dashboard", (page) => page.getByRole("button", { name: "Sign out", exact: true })],
    ["the account page", "/account", "Account", (page) => page.getByRole("button", { name: "Sign Out", exact: true })],
    ["the settings page", "/settings", "Settings", (page) => page.locator(".settings-card").getByRole("button", { name: "Sign out", exact: true })],
  ];
  for (const [place, path, title, control] of SIGN_OUTS) {
    it(`signing out from ${place} asks first: Cancel keeps everything, Sign out clears it`, async () => {
      await suite.hook("reset", {});
      const host = await startHost();
      const { page, context } = await signedInPage(suite, host, WIDE);
      try {
        await must(page, "create_business", { name: "Harbour Plumbing Pty Ltd" });
        await must(page, "create_vendor", { input: { vendor_name: "Reece Plumbing" } });
        await open(page, host, path, title);
        const kept = async () => ({
          business: (await host.invoke("get_business"))?.name ?? null,
          vendors: (await host.invoke("get_vendors")).length,
          signedIn: (await host.invoke("get_auth_tokens")) !== null,
        });
        const everything = { business: "Harbour Plumbing Pty Ltd", vendors: 1, signedIn: true };

        for (const choice of ["Cancel", "Escape"]) {
          await control(page).click();
          const asking = question(page, "Sign out?");
          await asking.getByText("removes this business's data from this computer", { exact: false }).waitFor();
          if (choice === "Cancel") await screenshot(page, `confirm-sign-out-${path.slice(1)}-1280`);
          await answer(page, "Sign out?", choice);
          assert.deepEqual(await kept(), everything);
          assert.equal(await page.evaluate(() => location.pathname), path);
        }

        await control(page).click();
        await answer(page, "Sign out?", "Sign out");
        await page.waitForURL((u) => u.pathname === "/login", { timeout: 15000 });
        assert.deepEqual(await kept(), { business: null, vendors: 0, signedIn: false });
      } finally {
        await context.close();
        await host.stop();
      }
    });
  }

  /** Runs `journey` on the Wardel screen of the seeded firm, with its Export button, the register's CSV and a folder to save in. */
  async function onWardelExport(journey) {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host, WIDE);
    const chosenDir = mkdtempSync(join(tmpdir(), "vantrel-export-"));
    try {
      await seedPlumbingFirm(page);
      const want = await must(page, "export_compliance_csv");
      await open(page, host, "/wardel", "Wardel");
      await page.getByText("Showing 8 of 8 documents").waitFor();
      const exportButton = page.getByRole("button", { name: "Export", exact: true });
      await journey({ page, host, exportButton, want, chosenDir });
    } finally {
      rmSync(chosenDir, { recursive: true, force: true });
      await context.close();
      await host.stop();
    }
  }

  it("the compliance export goes through the save dialog: the register's bytes where chosen, nothing on Cancel", async () => {
    await onWardelExport(async ({ page, host, exportButton, want, chosenDir }) => {
      // Cancelled: nothing is written and nothing is said.
      await exportButton.click();
      const first = await host.dialogs.next();
      assert.equal(first.kind, "save");
      assert.equal(first.defaultPath, `wardel-export-${utcDay(0)}.csv`);
      assert.deepEqual(first.filters, [{ name: "CSV", extensions: ["csv"] }]);
      host.dialogs.answer(null);

      // Saved where the user chose: the register's CSV, byte for byte.
      await exportButton.click();
      const second = await host.dialogs.next();
      const saved = join(chosenDir, "harbour-register.csv");
      host.dialogs.answer(saved);
      await page.getByText(`Saved to ${saved}`).waitFor();
      assert.deepEqual(readFileSync(saved), Buffer.from(want, "utf8"));
      assert.deepEqual(readdirSync(chosenDir), ["harbour-register.csv"], "the cancelled export wrote nothing");
      assert.equal(second.defaultPath, first.defaultPath);
      await screenshot(page, "export-saved-1280");
    });
  });

  it("an export whose write fails says why and leaves nothing behind",
    chromiumOnly("the window's save dialog opens a folder chosen by name instead of returning it, so only the scripted dialog can answer with a path that cannot be written"),
    async () => {
      await onWardelExport(async ({ page, host, exportButton, chosenDir }) => {
        // A folder holds the name.
        mkdirSync(join(chosenDir, "taken.csv"));
        await exportButton.click();
        await host.dialogs.next();
        host.dialogs.answer(join(chosenDir, "taken.csv"));
        const failure = page.getByRole("alert");
        await failure.waitFor();
        assert.equal(await failure.textContent(), `Failed to save ${join(chosenDir, "taken.csv")}: Is a directory`);
        assert.deepEqual(readdirSync(chosenDir), ["taken.csv"]);
        assert.deepEqual(readdirSync(join(chosenDir, "taken.csv")), []);
        await screenshot(page, "export-failed-1280");
      });
    });

  it("an export into a folder that takes no new files says why and writes nothing", async () => {
    await onWardelExport(async ({ page, host, exportButton }) => {
      // /proc is a folder the dialog shows like any other, where no file can be made, even by root.
      await exportButton.click();
      await host.dialogs.next();
      host.dialogs.answer("/proc/harbour-register.csv");
      const failure = page.getByRole("alert");
      await failure.waitFor();
      assert.equal(await failure.textContent(), "Failed to save /proc/harbour-register.csv: No such file or directory");
      assert.equal(existsSync("/proc/harbour-register.csv"), false);
    });
  });

  it("every question and the export's messages at 1024 pixels wide", { skip: process.env.VANTREL_SCREENSHOT_DIR ? false : "only for screenshots" }, async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host, NARROW);
    try {
      await seedPlumbingFirm(page);
      for (const record of RECORDS) {
        const text = await record.question(page);
        await open(page, host, record.path, record.title);
        await record.bringFirst(page);
        await page.getByRole("button", { name: "Delete", exact: true }).first().click();
        await question(page, text).waitFor();
        await screenshot(page, `confirm-${record.kind.replace(/ /g, "-")}-1024`);
        await answer(page, text, "Cancel");
      }
      for (const [path, title, control] of [
        ["/dashboard", "Dashboard", (p) => p.getByRole("button", { name: "Sign out", exact: true })],
        ["/account", "Account", (p) => p.getByRole("button", { name: "Sign Out", exact: true })],
        ["/settings", "Settings", (p) => p.locator(".settings-card").getByRole("button", { name: "Sign out", exact: true })],
      ]) {
        await open(page, host, path, title);
        await control(page).click();
        await question(page, "Sign out?").waitFor();
        await screenshot(page, `confirm-sign-out-${path.slice(1)}-1024`);
        await answer(page, "Sign out?", "Cancel");
      }
      await open(page, host, "/wardel", "Wardel");
      await page.getByTestId("document-card").first().click();
      await page.getByRole("dialog").getByRole("button", { name: "Delete", exact: true }).click();
      const docQuestion = page.getByRole("alertdialog");
      await docQuestion.waitFor();
      await screenshot(page, "confirm-compliance-document-1024");
      await page.keyboard.press("Escape");
      await docQuestion.waitFor({ state: "detached" });
      await page.keyboard.press("Escape");
      await page.getByRole("dialog").waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Export", exact: true }).click();
      await host.dialogs.next();
      host.dialogs.answer("/proc/register.csv");
      await page.getByRole("alert").waitFor();
      await screenshot(page, "export-failed-1024");
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
