// Browser tests of the page's modal dialogs, one table over all of them:
// each carries the dialog role and its name, keeps Tab inside, covers
// everything behind it (the floating help button included), closes on Escape
// and gives focus back to the control that opened it. The name prompt, which
// must be answered, stays open on Escape.
//
//   node --test tests/browser/dialogs.test.mjs   (see tests/browser/run.sh)

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { missing, must, screenshot, signedInPage, startedUp, startHost, startSuite, targetName } from "./harness.mjs";

let suite;

const button = (name) => (page) => page.getByRole("button", { name, exact: true });

const today = new Date().toISOString().slice(0, 10);
/** One sale this month, so the dashboard shows its figures rather than the empty state. */
async function oneSale(page) {
  await must(page, "create_business", { name: "Harbour Cafe" });
  await must(page, "create_transaction", { date: today, transactionType: "income", amount: 1000 });
}

// [dialog name, screen, the control that opens it, what the screen needs first]
const DIALOGS = [
  ["Customize Dashboard", "/dashboard", button("Customize"), oneSale],
  ["Revenue", "/dashboard", (page) => page.locator('[data-metric="revenue"]'), oneSale],
  ["Add Vendor", "/know-your-numbers/expenses/vendors", button("Add Vendor")],
  ["Add Bank Account", "/know-your-numbers/expenses/bank-accounts", button("Add Account")],
  ["Add Employee", "/know-your-numbers/labor-costs/employees", button("Add Employee")],
  ["New Payroll Run", "/know-your-numbers/labor-costs/payroll", button("New Payroll Run")],
  ["Add Document", "/wardel", button("Add Document"), async (page) => {
    await must(page, "create_business", { name: "Harbour Cafe" });
    await must(page, "save_setting", { key: "wardel_onboarded", value: "true" });
  }],
  ["Change your name", "/account", button("Change name")],
  ["Dorro", "/dashboard", button("Open Dorro help assistant")],
];

/** True when the focused element is inside the open dialog. */
const focusInDialog = (page) => page.evaluate(() => document.activeElement?.closest('[role="dialog"]') !== null);

/** What a click at the centre of `box` would reach: a description of the topmost element there. */
const topmostAt = (page, box) =>
  page.evaluate(({ x, y }) => {
    const el = document.elementFromPoint(x, y);
    return { backdrop: el?.classList.contains("modal-backdrop") ?? false, inDialog: el?.closest('[role="dialog"]') !== null };
  }, { x: box.x + box.width / 2, y: box.y + box.height / 2 });

describe(`modal dialogs in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  for (const [name, path, openerOf, prepare] of DIALOGS) {
    it(`${name}: labelled, Tab stays inside, the backdrop covers the page, Escape closes and focus returns`, async () => {
      await suite.hook("reset", {});
      const host = await startHost();
      const { page, context } = await signedInPage(suite, host);
      try {
        if (prepare) await prepare(page);
        await page.goto(`${host.origin}${path}`);
        await page.waitForURL((u) => u.pathname === path, { timeout: 15000 });
        // Held as elements: while a dialog is open, what lies behind it is
        // hidden from the accessibility tree that role locators read.
        await openerOf(page).waitFor({ timeout: 15000 });
        const opener = await openerOf(page).elementHandle();
        const fabBox = await page.getByRole("button", { name: "Open Dorro help assistant" }).boundingBox();
        const openerBox = await opener.boundingBox();

        await opener.click();
        const dialog = page.getByRole("dialog", { name, exact: true });
        await dialog.waitFor();
        // One dialog: a form whose first field is a date opens with that field's calendar closed.
        assert.equal(await page.locator('[role="dialog"]').count(), 1);
        await screenshot(page, `dialog-${name.toLowerCase().replace(/\W+/g, "-")}`);

        // Focus is inside from the start and stays there both ways round.
        assert.ok(await focusInDialog(page), "focus moved into the dialog");
        for (const key of [...Array(12).fill("Tab"), ...Array(12).fill("Shift+Tab")]) {
          await page.keyboard.press(key);
          assert.ok(await focusInDialog(page), `focus left the dialog after ${key}`);
        }

        // The backdrop lies over the opener and over the help button.
        for (const box of [openerBox, fabBox]) {
          const top = await topmostAt(page, box);
          if (!top.inDialog) assert.ok(top.backdrop, "something behind the dialog is uncovered");
        }

        // Escape from the dialog itself, wherever the Tab cycle ended.
        await dialog.focus();
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached" });
        await page.waitForFunction((el) => el === document.activeElement, opener, { timeout: 5000 })
          .catch(() => assert.fail("focus did not go back to the opener"));

        // A real click where the help button is reaches the backdrop, not the button.
        await opener.click();
        await dialog.waitFor();
        await page.mouse.click(fabBox.x + fabBox.width / 2, fabBox.y + fabBox.height / 2);
        if (name !== "Dorro") {
          assert.equal(await page.getByRole("dialog", { name: "Dorro" }).count(), 0, "the help button took the click");
        }
      } finally {
        await context.close();
        await host.stop();
      }
    });
  }

  it("the name prompt keeps focus and stays open on Escape and on a click beside it", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const context = await suite.browser.newContext({ viewport: { width: 1280, height: 850 } });
    const page = await context.newPage();
    try {
      await page.goto(host.url);
      await startedUp(page);
      const email = `nameless-${Math.random().toString(36).slice(2)}@example.com`;
      await suite.hook("users", { email, password: "password123" });
      const pair = await suite.hook("tokens", { email });
      for (let i = 0; i < 5 && (await must(page, "get_auth_tokens")) !== null; i++) await must(page, "delete_auth_tokens");
      await must(page, "store_auth_tokens", { accessToken: pair.access_token, refreshToken: pair.refresh_token });
      await must(page, "save_setting", { key: "onboarding_completed", value: "true" });
      await page.goto(`${host.origin}/dashboard`);
      const prompt = page.getByRole("dialog", { name: "Welcome to Vantrel" });
      await prompt.waitFor({ timeout: 15000 });
      assert.ok(await focusInDialog(page));
      await page.keyboard.press("Escape");
      await page.mouse.click(20, 20);
      for (const key of ["Tab", "Tab", "Tab"]) {
        await page.keyboard.press(key);
        assert.ok(await focusInDialog(page), `focus left the prompt after ${key}`);
      }
      assert.equal(await prompt.count(), 1, "the prompt closed");
      await screenshot(page, "dialog-name-prompt");
      // A name past a line is said under the field, and Continue stays off.
      const name = prompt.getByPlaceholder("Your full name");
      await name.fill("Alexandra ".repeat(20) + "Morgan");
      await prompt.getByRole("alert").filter({ hasText: "Full name must be at most 200 characters." }).waitFor();
      assert.equal(await prompt.getByRole("button", { name: "Continue" }).isDisabled(), true);
      for (const [width, height] of [[1280, 850], [1024, 700]]) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `dialog-name-prompt-too-long-${width}`);
      }
      await name.fill("Alex Morgan");
      assert.equal(await prompt.getByRole("button", { name: "Continue" }).isDisabled(), false);
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
