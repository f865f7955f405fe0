// Names as long as the back end takes them (200 characters, with spaces or as one unbroken run, as
// a pasted reference is) in the lists and detail panels of a real business: they wrap inside their
// row or card, and every row's Edit and Delete stay in view and are what a click there reaches, at
// the window's usual and smallest sizes.
//
// VANTREL_SCREENSHOT_DIR, when set, receives each screen at both sizes.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { eventually, missing, screenshot, signedInPage, startHost, startSuite, targetName } from "./harness.mjs";
import { seedRealisticBusiness } from "./realistic_business.mjs";

const sizes = [{ width: 1280, height: 800 }, { width: 1024, height: 700 }];

/** A name of exactly `n` characters from words of the trade. */
function wordyName(start, n = 200) {
  const words = "Plumbing Gasfitting Drainage Hydraulic Fittings Wholesale Northern Beaches Central Coast Hunter Valley Distribution".split(" ");
  let name = start;
  for (let i = 0; name.length < n; i++) name += ` ${words[i % words.length]}`;
  return name.slice(0, n).trimEnd();
}
const LONG_VENDOR = wordyName("Coastal Pipe Supplies &");
const UNBROKEN_VENDOR = "ORDER-REF-" + "0123456789ABCDEF".repeat(12).slice(0, 190);
const LONG_ACCOUNT = wordyName("Business Everyday Account for");
const LONG_FIRST = "Maria-Jose Alejandra Guadalupe Esperanza";
const LONG_LAST = wordyName("de los Santos Villanueva-Castellanos y", 160);
const LONG_DOCUMENT = wordyName("Tane Walker — Gasfitter Licence");
const UNBROKEN_DOCUMENT = "PL-284113C/" + "NSWFAIRTRADING".repeat(14).slice(0, 189);

/**
 * For each element matching `rows`: whether its Edit and Delete (named by aria-label) lie inside
 * the window and inside every box that clips them, and are what a click at their centre reaches.
 * Also whether anything scrolls sideways.
 */
const actionsInView = (page, rows) =>
  page.evaluate((rows) => {
    const clipped = (el) => {
      const box = el.getBoundingClientRect();
      for (let up = el.parentElement; up; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.overflowX === "visible" && style.overflowY === "visible") continue;
        const clip = up.getBoundingClientRect();
        if (box.left < clip.left - 0.5 || box.right > clip.right + 0.5) return true;
      }
      return false;
    };
    const out = [];
    for (const row of document.querySelectorAll(rows)) {
      row.scrollIntoView({ block: "center", inline: "nearest" });
      for (const label of ["Edit", "Delete"]) {
        const button = row.querySelector(`button[aria-label="${label}"]`);
        if (!button) {
          out.push(`${label}: missing`);
          continue;
        }
        const b = button.getBoundingClientRect();
        const inWindow = b.left >= 0 && b.right <= window.innerWidth && b.top >= 0 && b.bottom <= window.innerHeight && b.width > 0;
        const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
        if (!inWindow || clipped(button) || !(hit && button.contains(hit))) out.push(`${label} of "${row.textContent.slice(0, 40)}" out of view`);
      }
    }
    const sideways = [...document.querySelectorAll(".records__table-card, .screen, main")]
      .filter((el) => el.scrollWidth > el.clientWidth + 1).map((el) => el.className);
    return { count: document.querySelectorAll(rows).length, out, sideways };
  }, rows);

/** Whether the element matched by `selector` holds its text inside its own box (it wraps, nothing runs out). */
const holdsItsText = (page, selector) =>
  page.evaluate((selector) => {
    const el = document.querySelector(selector);
    if (!el) return null;
    const box = el.getBoundingClientRect();
    return { fits: el.scrollWidth <= el.clientWidth + 1, inWindow: box.right <= window.innerWidth && box.left >= 0 };
  }, selector);

describe(`long names in the lists and panels in ${targetName}`, { skip: missing ?? false }, () => {
  let suite;
  let host;
  let page;
  let context;

  before(async () => {
    suite = await startSuite();
    host = await startHost();
    ({ page, context } = await signedInPage(suite, host, sizes[0]));
    const seeded = await seedRealisticBusiness(host.invoke, { today: new Date() });
    await host.invoke("create_vendor", { input: { vendor_name: LONG_VENDOR, vendor_type: "supplier", email: "accounts@coastalpipe.com.au", payment_terms: "Net 30" } });
    await host.invoke("create_vendor", { input: { vendor_name: UNBROKEN_VENDOR, vendor_type: "supplier" } });
    await host.invoke("create_bank_account", { input: { account_name: LONG_ACCOUNT, bank_name: "Commonwealth Bank", account_number_last4: "4821", account_type: "checking", current_balance: 18250.4 } });
    await host.invoke("create_employee", { input: { first_name: LONG_FIRST, last_name: LONG_LAST, email: "maria.villanueva@harbourside.com.au", position: "Apprentice Plumber", employment_type: "full_time", pay_rate: 28.5, pay_frequency: "hourly" } });
    await host.invoke("create_compliance_document", {
      input: { user_id: seeded.business.id, name: LONG_DOCUMENT, category: "staff", subcategory: "Gasfitting Licence", holder_name: "Tane Walker", expiry_date: "2027-04-30", notes: UNBROKEN_DOCUMENT },
      fileData: null,
    });
    await host.invoke("create_compliance_document", {
      input: { user_id: seeded.business.id, name: UNBROKEN_DOCUMENT, category: "business", document_number: UNBROKEN_DOCUMENT.slice(0, 120) },
      fileData: null,
    });
  });
  after(async () => {
    await context?.close();
    await host?.stop();
    await suite?.close();
  });

  for (const size of sizes) {
    it(`every vendor's, account's and employee's Edit and Delete stay in view at ${size.width}×${size.height}`, async () => {
      await page.setViewportSize(size);
      for (const [path, rows, name, shot] of [
        ["/know-your-numbers/expenses/vendors", ".records__table tbody tr", LONG_VENDOR, "vendors"],
        ["/know-your-numbers/expenses/bank-accounts", ".account-card", LONG_ACCOUNT, "bank-accounts"],
        ["/know-your-numbers/labor-costs/employees", ".records__table tbody tr", `${LONG_FIRST} ${LONG_LAST}`, "employees"],
      ]) {
        await page.goto(`${host.origin}${path}`);
        await page.getByText(name, { exact: true }).waitFor({ timeout: 15000 });
        const seen = await actionsInView(page, rows);
        assert.ok(seen.count >= 3, `${path}: ${seen.count} rows`);
        assert.deepEqual(seen.out, [], `${path} at ${size.width}`);
        assert.deepEqual(seen.sideways, [], `${path} at ${size.width}: scrolls sideways`);
        await screenshot(page, `long-names-${shot}-${size.width}`);
      }
      await page.setViewportSize(sizes[0]);
    });

    it(`a long document name wraps in its card and its detail panel at ${size.width}×${size.height}`, async () => {
      await page.setViewportSize(size);
      await page.goto(`${host.origin}/wardel`);
      const card = page.getByTestId("document-card").filter({ hasText: LONG_DOCUMENT });
      await card.waitFor({ timeout: 15000 });
      await eventually(page, async () => {
        const names = await page.evaluate(() => [...document.querySelectorAll(".doc-card")].map((c) => {
          const box = c.getBoundingClientRect();
          return c.scrollWidth <= c.clientWidth + 1 && box.right <= window.innerWidth;
        }));
        return names.length >= 10 && names.every(Boolean);
      }, { what: "every document card holding its name" });
      await page.evaluate(() => document.querySelectorAll(".doc-card")[6]?.scrollIntoView({ block: "center" }));
      await screenshot(page, `long-names-wardel-${size.width}`);

      await card.click();
      const panel = page.getByRole("dialog", { name: LONG_DOCUMENT, exact: true });
      await panel.waitFor();
      assert.deepEqual(await holdsItsText(page, ".detail-panel"), { fits: true, inWindow: true });
      for (const label of ["Edit", "Delete", "Close"]) {
        const box = await panel.getByRole("button", { name: label, exact: true }).boundingBox();
        assert.ok(box && box.x >= 0 && box.x + box.width <= size.width && box.y + box.height <= size.height, `${label} of the panel out of view`);
      }
      await screenshot(page, `long-names-wardel-detail-${size.width}`);
      await page.keyboard.press("Escape");
      await panel.waitFor({ state: "detached" });
      await page.setViewportSize(sizes[0]);
    });
  }
});
