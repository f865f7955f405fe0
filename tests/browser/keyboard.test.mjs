// Browser tests of the page from the keyboard alone, with a realistic business:
// the true-cost rows are reached by Tab, opened by Enter and take the focus
// back after Escape; the customise dialog opens on its first choice; and the
// onboarding steps open on their first question under a step list that stays
// the same from the first step on.
//
// VANTREL_SCREENSHOT_DIR, when set, receives each screen at 1280 and 1024 px.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { missing, must, screenshot, signedInPage, startHost, startSuite, targetName } from "./harness.mjs";
import { seedRealisticBusiness } from "./realistic_business.mjs";

let suite;

const sizes = [[1280, 800], [1024, 700]];

async function shots(page, name) {
  for (const [width, height] of sizes) {
    await page.setViewportSize({ width, height });
    await screenshot(page, `${name}-${width}`);
  }
  await page.setViewportSize({ width: 1280, height: 800 });
}

/** Presses Tab until the focused element matches `selector`; fails if it never does. */
async function tabTo(page, selector, most = 80) {
  for (let i = 0; i < most; i++) {
    await page.keyboard.press("Tab");
    if (await page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector)) return;
  }
  assert.fail(`Tab never reached ${selector}`);
}

const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return {
      text: el?.textContent?.trim() ?? "",
      label: el?.getAttribute("aria-label") ?? el?.closest("label")?.textContent?.trim() ?? "",
      type: el?.getAttribute("type") ?? el?.tagName.toLowerCase(),
      row: el?.closest("tr")?.querySelector("td")?.textContent?.trim() ?? null,
    };
  });

describe(`the keyboard in ${targetName}`, { skip: missing ?? false }, () => {
  let host;
  let page;
  let context;

  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  async function fresh() {
    await suite.hook("reset", {});
    host = await startHost();
    ({ page, context } = await signedInPage(suite, host, { width: 1280, height: 800 }));
    await seedRealisticBusiness(host.invoke, { today: new Date() });
  }
  async function close() {
    await context?.close();
    await host?.stop();
  }

  it("true cost: Tab reaches each employee's row, Enter opens it, Escape gives the focus back to it", async () => {
    await fresh();
    try {
      await page.goto(`${host.origin}/know-your-numbers/labor-costs/true-cost`);
      await page.getByRole("table", { name: "Your Team's True Costs" }).waitFor({ timeout: 30000 });
      const names = await page.locator(".records__row-open").allInnerTexts();
      assert.ok(names.length >= 2, `rows: ${names}`);

      await tabTo(page, ".records__row-open");
      assert.equal((await focused(page)).row, names[0]);
      // The next row is one Tab further on.
      await page.keyboard.press("Tab");
      assert.equal((await focused(page)).row, names[1]);

      await page.keyboard.press("Enter");
      const panel = page.getByRole("dialog");
      await panel.getByText("Complete Cost Breakdown").waitFor();
      assert.equal(await panel.getByRole("heading", { name: names[1], exact: true }).count(), 1);
      await shots(page, "keyboard-true-cost-panel");
      await page.keyboard.press("Escape");
      await panel.waitFor({ state: "detached" });
      await page.waitForFunction(() => document.activeElement?.classList.contains("records__row-open"), null, { timeout: 5000 });
      assert.equal((await focused(page)).row, names[1]);
      await shots(page, "keyboard-true-cost-row");
    } finally {
      await close();
    }
  });

  it("Customize Dashboard opens on its first choice, with vendor metrics under their own heading", async () => {
    await fresh();
    try {
      await page.goto(`${host.origin}/dashboard`);
      await page.getByRole("button", { name: "Customize", exact: true }).waitFor({ timeout: 30000 });
      await page.getByRole("button", { name: "Customize", exact: true }).focus();
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: "Customize Dashboard" });
      await dialog.waitFor();
      // The dialog moves the focus once it has opened.
      await page.waitForFunction(() => document.activeElement?.getAttribute("type") === "checkbox");
      const start = await focused(page);
      assert.equal(start.type, "checkbox");
      assert.match(start.label, /^Revenue/);
      assert.deepEqual(await dialog.locator("legend").allInnerTexts().then((l) => l.map((t) => t.trim().toLowerCase())),
        ["financial", "labor", "cash flow", "vendors"]);
      assert.deepEqual(
        await dialog.locator("fieldset").last().locator(".customize__option-name").allInnerTexts(),
        ["Vendors", "Total Vendor Spend"],
      );
      await shots(page, "keyboard-customize-dashboard");
      // Space ticks the focused choice off, as a check box does.
      await page.keyboard.press("Space");
      await dialog.getByText("Selected: 3 metrics (choose 3-8)").waitFor();
    } finally {
      await close();
    }
  });

  it("onboarding: every step opens on its first question, under the same step list from the first step on", async () => {
    await fresh();
    try {
      await must(page, "save_setting", { key: "onboarding_completed", value: "false" });
      await page.goto(`${host.origin}/onboarding`);
      await page.getByRole("radio", { name: /Australia/ }).waitFor({ timeout: 30000 });
      const labels = () => page.locator(".step-indicator__label").allInnerTexts();
      const all = ["Country", "Award", "Meet Kavel", "Data Source"];
      assert.deepEqual(await labels(), all);
      await page.waitForFunction(() => document.activeElement?.textContent?.includes("Australia"), null, { timeout: 5000 });
      await shots(page, "keyboard-onboarding-country");

      await page.keyboard.press("Enter");
      await tabTo(page, ".btn--primary:not(:disabled)");
      await page.keyboard.press("Enter");
      await page.getByRole("heading", { name: "Which Fair Work Award applies?" }).waitFor({ timeout: 15000 });
      await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Search awards", null, { timeout: 5000 });
      assert.deepEqual(await labels(), all);

      await page.keyboard.type("MA000020");
      await tabTo(page, '[role="option"]');
      await page.keyboard.press("Enter");
      await tabTo(page, ".btn--primary:not(:disabled)");
      await page.keyboard.press("Enter");
      await page.getByRole("heading", { name: "Meet Kavel, your AI business advisor" }).waitFor({ timeout: 15000 });
      await page.waitForFunction(() => document.activeElement?.tagName === "INPUT", null, { timeout: 5000 });
      assert.match((await focused(page)).label, /^What would you like to name your AI advisor\?/);
      assert.deepEqual(await labels(), all);
      assert.equal(await page.locator(`[aria-label="Step 3 of 4"]`).count(), 1);
      await shots(page, "keyboard-onboarding-meet");

      // The last step opens on its first choice too.
      await tabTo(page, ".wizard-panel__buttons .btn--primary");
      await page.keyboard.press("Enter");
      await page.getByRole("heading", { name: "Connect your accounting software" }).waitFor({ timeout: 15000 });
      await page.waitForFunction(() => document.activeElement?.textContent?.includes("Connect to Xero"), null, { timeout: 5000 });
      assert.deepEqual(await labels(), all);
      await shots(page, "keyboard-onboarding-data-source");
    } finally {
      await close();
    }
  });
});
