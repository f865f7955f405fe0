// Browser tests of the record screens kept by hand (employees, vendors, bank
// accounts): Chromium against the real back end over the loopback host. Every
// change is made through the screen's dialogs and then read back with the
// back end's own commands, so the list on screen and the stored record agree.
//
// VANTREL_SCREENSHOT_DIR, when set, receives a screenshot of each screen with
// data at the window's size, 1280 × 850.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  missing, must, screenshot, signedInPage as harnessSignedInPage, startHost, startSuite, targetName,
} from "./harness.mjs";

let suite;

const signedInPage = (host) => harnessSignedInPage(suite, host);

async function withScreen(path, body) {
  await suite.hook("reset", {});
  const host = await startHost();
  const { page, context } = await signedInPage(host);
  try {
    await page.goto(`${host.origin}${path}`);
    await page.waitForURL((u) => u.pathname === path, { timeout: 15000 });
    await page.locator("h1.screen__title").waitFor({ timeout: 15000 });
    await body(page);
  } finally {
    await context.close();
    await host.stop();
  }
}


/** The rows of the table labelled `label`, each as its cells' texts. */
const rowsOf = (page, label) =>
  page.getByRole("table", { name: label, exact: true }).locator("tbody tr")
    .evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.innerText.replace(/\s+/g, " ").trim())));

const dialog = (page) => page.getByRole("dialog").first();
/** Answers the page's own confirmation that asks `question` with its button `choice`. */
async function answer(page, question, choice) {
  const asking = page.getByRole("alertdialog", { name: question, exact: true });
  await asking.getByRole("button", { name: choice, exact: true }).click();
  await asking.waitFor({ state: "detached" });
}
const field = (page, label) => dialog(page).getByLabel(label, { exact: true });
/** Waits until the rows of `label` equal `expected` (names in the first cell). */
async function namesBecome(page, label, expected) {
  await page.waitForFunction(
    ({ label, expected }) => {
      const table = document.querySelector(`table[aria-label="${label}"]`);
      if (!table) return false;
      const names = [...table.querySelectorAll("tbody tr")].map((r) => r.cells[0].querySelector(".records__main").textContent);
      return JSON.stringify(names) === JSON.stringify(expected);
    },
    { label, expected },
    { timeout: 15000 },
  );
}
const rowOf = (page, label, name) =>
  page.getByRole("table", { name: label, exact: true }).locator("tbody tr").filter({ has: page.locator(".records__main", { hasText: name }) });

describe(`record screens in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("employees: add, edit and delete through the dialog; tabs, search and the date field", async () => {
    await withScreen("/know-your-numbers/labor-costs/employees", async (page) => {
      await page.getByText("No employees yet. Add your first employee to get started.", { exact: true }).waitFor();
      assert.equal(await page.getByTestId("employees-total").textContent(), "0 total employees");

      // Add a casual through the dialog: loading shown as 25, start date typed day first.
      await page.getByRole("button", { name: "Add Employee" }).click();
      const save = dialog(page).getByRole("button", { name: "Add Employee" });
      await field(page, "First Name *").fill("  ");
      assert.equal(await save.isDisabled(), true, "a name of blanks cannot be saved");
      await field(page, "First Name *").fill("Ann");
      await field(page, "Last Name *").fill("Lee");
      await field(page, "Position").fill("Barista");
      await field(page, "Employment Type").selectOption("casual");
      assert.equal(await field(page, "Casual Loading (%)").inputValue(), "25");
      await field(page, "Pay Rate ($)").fill("31.5");
      const date = dialog(page).locator("#employee-start-date");
      await date.click();
      await dialog(page).getByRole("dialog", { name: "Calendar" }).waitFor();
      await date.fill("2024-12-32");
      await date.press("Enter");
      assert.equal(await date.inputValue(), "", "a refused date puts back the empty value");
      assert.equal(await save.isVisible(), true, "a refused date saved the dialog");
      // A date it takes: Enter commits it and saves the dialog, as its save button would.
      await date.fill("7/3/2024");
      await date.press("Enter");
      await dialog(page).waitFor({ state: "detached" });
      await namesBecome(page, "Employees", ["Ann Lee"]);
      assert.deepEqual(await rowsOf(page, "Employees"), [["Ann Lee", "Barista", "Casual +25%", "$31.50/hr", "Active", ""]]);

      let [ann] = await must(page, "get_employees");
      assert.equal(ann.casual_loading_rate, 0.25);
      assert.equal(ann.start_date, "2024-03-07");
      assert.equal(ann.pay_rate, 31.5);
      assert.equal(ann.email, null);

      // Two more through the commands: one on leave, one salaried and terminated.
      const bo = await must(page, "create_employee", { input: { first_name: "Bo", last_name: "Ng", email: "bo@example.com" } });
      await must(page, "update_employee", { input: { id: bo.id ?? bo, status: "on_leave" } });
      const cy = await must(page, "create_employee", {
        input: { first_name: "Cy", last_name: "Tan", department: "Kitchen", pay_rate: 85000, pay_frequency: "salary" },
      });
      await must(page, "update_employee", { input: { id: cy.id ?? cy, status: "terminated" } });
      await page.reload();
      await page.getByRole("tab", { name: "Active (1)" }).waitFor({ timeout: 15000 });
      assert.equal(await page.getByTestId("employees-total").textContent(), "3 total employees");
      assert.deepEqual(await page.getByRole("tab").allTextContents(), ["Active (1)", "Terminated (1)", "All (3)"]);
      await page.getByRole("tab", { name: "All (3)" }).click();
      await namesBecome(page, "Employees", ["Ann Lee", "Bo Ng", "Cy Tan"]);
      assert.deepEqual((await rowsOf(page, "Employees"))[2], ["Cy Tan", "- Kitchen", "-", "$85,000.00/yr", "Terminated", ""]);
      await screenshot(page, "employees");

      await page.getByPlaceholder("Search employees...").fill("KITCHEN");
      await namesBecome(page, "Employees", ["Cy Tan"]);
      await page.getByPlaceholder("Search employees...").fill("bo@example");
      await page.getByText("No employees match your filters.", { exact: true }).waitFor();
      await page.getByPlaceholder("Search employees...").fill("");

      // Edit: emptying the e-mail keeps the stored one; status and date are saved.
      await rowOf(page, "Employees", "Bo Ng").getByRole("button", { name: "Edit" }).click();
      assert.equal(await dialog(page).getByRole("heading").textContent(), "Edit Employee");
      assert.equal(await field(page, "Employment Type").inputValue(), "full-time");
      await field(page, "Email").fill("");
      await field(page, "Status").selectOption("active");
      await dialog(page).locator("#employee-start-date").fill("01.02.2023");
      // Escape closes the calendar (which may lie over the buttons) and keeps the typed date.
      await dialog(page).locator("#employee-start-date").press("Escape");
      assert.equal(await dialog(page).locator("#employee-start-date").inputValue(), "01/02/2023");
      await dialog(page).getByRole("button", { name: "Save Changes" }).click();
      await dialog(page).waitFor({ state: "detached" });
      await page.getByRole("tab", { name: "Active (2)" }).waitFor();
      const stored = (await must(page, "get_employees")).find((e) => e.first_name === "Bo");
      assert.equal(stored.email, "bo@example.com");
      assert.equal(stored.status, "active");
      assert.equal(stored.start_date, "2023-02-01");
      assert.equal(stored.employment_type, "full-time");

      // Clearing the date with its cross, then cancelling the delete, then confirming it.
      await rowOf(page, "Employees", "Ann Lee").getByRole("button", { name: "Edit" }).click();
      assert.equal(await dialog(page).locator("#employee-start-date").inputValue(), "07/03/2024");
      await dialog(page).getByRole("button", { name: "Clear date" }).click();
      assert.equal(await dialog(page).locator("#employee-start-date").inputValue(), "");
      await dialog(page).getByRole("button", { name: "Cancel" }).click();

      await rowOf(page, "Employees", "Cy Tan").getByRole("button", { name: "Delete" }).click();
      await answer(page, "Delete Cy Tan?", "Cancel");
      assert.equal((await must(page, "get_employees")).length, 3);
      await rowOf(page, "Employees", "Cy Tan").getByRole("button", { name: "Delete" }).click();
      await answer(page, "Delete Cy Tan?", "Delete");
      await namesBecome(page, "Employees", ["Ann Lee", "Bo Ng"]);
      assert.deepEqual((await must(page, "get_employees")).map((e) => e.first_name), ["Ann", "Bo"]);
    });
  });

  it("vendors: add, edit and delete through the dialog; search and count", async () => {
    await withScreen("/know-your-numbers/expenses/vendors", async (page) => {
      await page.getByText("No vendors yet. Add your first vendor to get started.", { exact: true }).waitFor();
      assert.equal(await page.getByRole("button", { name: "Import from Xero" }).count(), 0, "no Xero link, no import");

      await page.getByRole("button", { name: "Add Vendor" }).click();
      await field(page, "Vendor Name *").fill("Fresh Foods");
      await field(page, "Email").fill("orders@fresh.example");
      await field(page, "Phone").fill("0400 111 222");
      await field(page, "Payment Terms").fill("Net 30");
      await dialog(page).getByRole("button", { name: "Add Vendor" }).click();
      await dialog(page).waitFor({ state: "detached" });
      await namesBecome(page, "Vendors", ["Fresh Foods"]);
      assert.equal(await page.getByTestId("vendors-count").textContent(), "1 vendors");

      await page.getByRole("button", { name: "Add Vendor" }).click();
      await field(page, "Vendor Name *").fill("Sparky Co");
      await field(page, "Type").selectOption("service_provider");
      await field(page, "Address").fill("1 Volt St, Hobart");
      await dialog(page).getByRole("button", { name: "Add Vendor" }).click();
      await namesBecome(page, "Vendors", ["Fresh Foods", "Sparky Co"]);
      assert.deepEqual(await rowsOf(page, "Vendors"), [
        ["Fresh Foods", "Supplier", "orders@fresh.example", "$0.00", "Net 30", ""],
        ["Sparky Co 1 Volt St, Hobart", "Service Provider", "-", "$0.00", "-", ""],
      ]);
      await screenshot(page, "vendors");

      const search = page.getByPlaceholder("Search vendors...");
      await search.fill("SUPP");
      await namesBecome(page, "Vendors", ["Fresh Foods"]);
      await search.fill("0400");
      await page.getByText("No vendors match your search.", { exact: true }).waitFor();
      assert.equal(await page.getByTestId("vendors-count").textContent(), "2 vendors");
      await search.fill("");

      // Emptying the e-mail leaves the stored one; the new terms are saved.
      await rowOf(page, "Vendors", "Fresh Foods").getByRole("button", { name: "Edit" }).click();
      assert.equal(await field(page, "Email").inputValue(), "orders@fresh.example");
      await field(page, "Email").fill("");
      await field(page, "Payment Terms").fill("Net 14");
      await dialog(page).getByRole("button", { name: "Save Changes" }).click();
      await dialog(page).waitFor({ state: "detached" });
      await page.getByRole("cell", { name: "Net 14", exact: true }).waitFor();
      const fresh = (await must(page, "get_vendors")).find((v) => v.vendor_name === "Fresh Foods");
      assert.equal(fresh.email, "orders@fresh.example");
      assert.equal(fresh.payment_terms, "Net 14");

      await rowOf(page, "Vendors", "Sparky Co").getByRole("button", { name: "Delete" }).click();
      await answer(page, 'Delete vendor "Sparky Co"?', "Delete");
      await namesBecome(page, "Vendors", ["Fresh Foods"]);
      assert.deepEqual((await must(page, "get_vendors")).map((v) => v.vendor_name), ["Fresh Foods"]);
    });
  });

  it("bank accounts: cards, the active total, primary and active flags through the dialog", async () => {
    await withScreen("/know-your-numbers/expenses/bank-accounts", async (page) => {
      await page.getByText("No bank accounts yet. Add your first account to get started.", { exact: true }).waitFor();
      const summary = page.getByTestId("accounts-summary");

      await page.getByRole("button", { name: "Add Account" }).click();
      await field(page, "Account Name *").fill("Business Cheque");
      await field(page, "Bank Name").fill("ANZ");
      await field(page, "Last 4 Digits").pressSequentially("12-ab3456");
      assert.equal(await field(page, "Last 4 Digits").inputValue(), "1234");
      await field(page, "Current Balance").fill("1500.5");
      await field(page, "Primary account").check();
      await dialog(page).getByRole("button", { name: "Add Account" }).click();
      await dialog(page).waitFor({ state: "detached" });
      await page.getByText("1 accounts · Total: $1,500.50").waitFor();

      await page.getByRole("button", { name: "Add Account" }).click();
      await field(page, "Account Name *").fill("Savings");
      await field(page, "Account Type").selectOption("savings");
      await field(page, "Current Balance").fill("200");
      await dialog(page).getByRole("button", { name: "Add Account" }).click();
      await page.getByText("2 accounts · Total: $1,700.50").waitFor();

      let stored = await must(page, "get_bank_accounts");
      assert.deepEqual(stored.map((a) => [a.account_name, a.is_primary, a.account_number_last4, a.current_balance]), [
        ["Business Cheque", true, "1234", 1500.5],
        ["Savings", false, null, 200],
      ]);

      // Making the savings account inactive leaves it listed and counted, out of the total.
      const savingsCard = page.getByTestId("account-card").filter({ hasText: "Savings" });
      await savingsCard.getByRole("button", { name: "Edit" }).click();
      await field(page, "Active").uncheck();
      await dialog(page).getByRole("button", { name: "Save Changes" }).click();
      await dialog(page).waitFor({ state: "detached" });
      await page.getByText("2 accounts · Total: $1,500.50").waitFor();
      await savingsCard.getByText("Inactive", { exact: true }).waitFor();
      await screenshot(page, "bank-accounts");

      // Emptying the bank name keeps the stored one; unticking primary is sent.
      await page.getByTestId("account-card").filter({ hasText: "Business Cheque" }).getByRole("button", { name: "Edit" }).click();
      await field(page, "Bank Name").fill("");
      await field(page, "Primary account").uncheck();
      await dialog(page).getByRole("button", { name: "Save Changes" }).click();
      await dialog(page).waitFor({ state: "detached" });
      stored = await must(page, "get_bank_accounts");
      const cheque = stored.find((a) => a.account_name === "Business Cheque");
      assert.equal(cheque.bank_name, "ANZ");
      assert.equal(cheque.is_primary, false);
      assert.equal(stored.find((a) => a.account_name === "Savings").is_active, false);

      await savingsCard.getByRole("button", { name: "Delete" }).click();
      await answer(page, 'Delete account "Savings"?', "Delete");
      await page.getByText("1 accounts · Total: $1,500.50").waitFor();
      assert.deepEqual((await must(page, "get_bank_accounts")).map((a) => a.account_name), ["Business Cheque"]);
      assert.equal(await summary.count(), 1);
    });
  });
});
