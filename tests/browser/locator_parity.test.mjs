// The window's locator engine (webdriver/in_page.mjs) against Playwright's own
// in Chromium: one small page, one table of locators, and for each the
// elements both find must be the same, in the same order. A journey's
// locators then mean the same thing in both targets.
//
// Runs with the window target (tests/browser/run.sh window), which has the
// window and Chromium at hand.

import { createRequire } from "node:module";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chromiumPath, inWindow, missing, repo, startHost } from "./harness.mjs";

const { chromium } = createRequire(join(repo, "frontend", "package.json"))("playwright-core");

// Every element carries data-k, so what a locator found can be named in both pages.
const FIXTURE = `
<style>.gone { display: none } .ghost { visibility: hidden } .box { width: 200px; height: 40px; overflow: auto }</style>
<h1 data-k="h1">Dashboard</h1>
<h2 data-k="h2">Welcome back, <span data-k="h2-name">Ann</span></h2>
<h3 data-k="h3" aria-level="5">Deep heading</h3>
<nav data-k="nav" aria-label="Main"><a data-k="a-home" href="/home">Home</a> <a data-k="a-none">No href</a>
  <a data-k="a-icon" href="/account" aria-label="Your account"><svg aria-hidden="true"></svg></a></nav>
<button data-k="b-save">Save</button>
<button data-k="b-save-changes">Save <b data-k="b-inner">Changes</b></button>
<button data-k="b-icon" aria-label="Close dialog"><svg></svg></button>
<button data-k="b-hidden" class="gone">Hidden save</button>
<div data-k="aria-hidden" aria-hidden="true"><button data-k="b-behind">Save behind</button></div>
<div data-k="div-button" role="button" tabindex="0">Role button</div>
<input data-k="i-submit" type="submit" value="Send it">
<button data-k="b-disabled" disabled>Disabled one</button>
<button data-k="b-pressed" aria-pressed="true">Toggle on</button>
<label data-k="l-email" for="email">Email</label><input data-k="i-email" id="email" type="email" placeholder="you@example.com">
<label data-k="l-wrap">Full Name <input data-k="i-name" placeholder="Your full name"></label>
<span data-k="lbl-by" id="lbl">Business Name</span><input data-k="i-business" aria-labelledby="lbl">
<input data-k="i-search" type="search" aria-label="Search vendors">
<input data-k="i-password" type="password" placeholder="Your password">
<textarea data-k="t-notes" placeholder="Any additional details..."></textarea>
<label data-k="l-type" for="type">Employment Type</label>
<select data-k="s-type" id="type"><option data-k="o-full" value="full-time">Full time</option><option data-k="o-casual" value="casual">Casual</option></select>
<label data-k="l-check"><input data-k="c-primary" type="checkbox" checked> Primary account</label>
<div data-k="rg" role="radiogroup"><div data-k="r-au" role="radio" aria-checked="false">🇦🇺 Australia</div><div data-k="r-nz" role="radio" aria-checked="true">🇳🇿 New Zealand</div></div>
<div data-k="dlg" role="dialog" aria-labelledby="dlg-title"><h2 data-k="dlg-h" id="dlg-title">Add Vendor</h2>
  <label data-k="l-vendor" for="vendor">Vendor Name *</label><input data-k="i-vendor" id="vendor">
  <button data-k="dlg-add">Add Vendor</button><button data-k="dlg-cancel">Cancel</button></div>
<table data-k="tbl" aria-label="Vendors"><thead><tr data-k="tr-h"><th data-k="th-name">Name</th><th data-k="th-email">Email</th></tr></thead>
  <tbody><tr data-k="tr-1"><td data-k="td-1a"><span class="records__main" data-k="m-1">Fresh Foods</span></td><td data-k="td-1b">orders@fresh.example</td></tr>
  <tr data-k="tr-2"><td data-k="td-2a"><span class="records__main" data-k="m-2">Sparky Co</span> <small data-k="s-2">1 Volt St</small></td><td data-k="td-2b">-</td></tr></tbody></table>
<section data-k="sec-named" aria-label="Action Required"><p data-k="p-1">Expired <strong data-k="st-1">First aid</strong></p></section>
<section data-k="sec-plain"><p data-k="p-2">Nothing   to
  see</p></section>
<div data-k="alert" role="alert">Invalid login credentials</div>
<p data-k="p-money">Total: $1,500.50</p>
<p data-k="p-ghost" class="ghost">Ghost text</p>
<ul data-k="ul"><li data-k="li-1">One</li><li data-k="li-2">Two</li></ul>
<div data-k="card" data-testid="account-card"><span data-k="card-name">Savings</span><button data-k="card-edit">Edit</button></div>
<div data-k="card2" data-testid="account-card"><span data-k="card2-name">Business Cheque</span><button data-k="card2-edit">Edit</button></div>
<img data-k="img" alt="Vantrel logo" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">
<progress data-k="prog" value="25" max="100"></progress>
<div data-k="tabs" role="tablist"><button data-k="tab-1" role="tab">Active (1)</button><button data-k="tab-2" role="tab">All (3)</button></div>
`;

/** [what, locator over a page] */
const LOCATORS = [
  ["heading by name", (p) => p.getByRole("heading", { name: "Dashboard" })],
  ["heading by part of its name", (p) => p.getByRole("heading", { name: "welcome" })],
  ["heading exact", (p) => p.getByRole("heading", { name: "Welcome back, Ann", exact: true })],
  ["heading by level", (p) => p.getByRole("heading", { level: 5 })],
  ["all headings", (p) => p.getByRole("heading")],
  ["buttons named save", (p) => p.getByRole("button", { name: "Save" })],
  ["button named save exactly", (p) => p.getByRole("button", { name: "Save", exact: true })],
  ["button by pattern", (p) => p.getByRole("button", { name: /^Save C/ })],
  ["button by its label", (p) => p.getByRole("button", { name: "Close dialog" })],
  ["hidden buttons included", (p) => p.getByRole("button", { name: /save/i, includeHidden: true })],
  ["submit input", (p) => p.getByRole("button", { name: "Send it" })],
  ["pressed buttons", (p) => p.getByRole("button", { pressed: true })],
  ["disabled buttons", (p) => p.getByRole("button", { disabled: true })],
  ["links", (p) => p.getByRole("link")],
  ["link named by its label", (p) => p.getByRole("link", { name: "Your account" })],
  ["navigation", (p) => p.getByRole("navigation", { name: "Main" })],
  ["textboxes", (p) => p.getByRole("textbox")],
  ["textbox by label", (p) => p.getByRole("textbox", { name: "Email" })],
  ["textbox by labelledby", (p) => p.getByRole("textbox", { name: "Business Name" })],
  ["searchbox", (p) => p.getByRole("searchbox", { name: "Search vendors" })],
  ["combobox by label", (p) => p.getByRole("combobox", { name: "Employment Type" })],
  ["options", (p) => p.getByRole("option")],
  ["checkbox by label", (p) => p.getByRole("checkbox", { name: "Primary account" })],
  ["checked checkboxes", (p) => p.getByRole("checkbox", { checked: true })],
  ["radio by pattern", (p) => p.getByRole("radio", { name: /Australia/ })],
  ["checked radio", (p) => p.getByRole("radio", { checked: true })],
  ["dialog by labelledby", (p) => p.getByRole("dialog", { name: "Add Vendor" })],
  ["button within the dialog", (p) => p.getByRole("dialog").getByRole("button", { name: "Add Vendor" })],
  ["table by label", (p) => p.getByRole("table", { name: "Vendors", exact: true })],
  ["rows", (p) => p.getByRole("row")],
  ["cells", (p) => p.getByRole("cell")],
  ["cell by name", (p) => p.getByRole("cell", { name: "orders@fresh.example", exact: true })],
  ["column headers", (p) => p.getByRole("columnheader")],
  ["named region", (p) => p.getByRole("region", { name: "Action Required" })],
  ["regions", (p) => p.getByRole("region")],
  ["alert", (p) => p.getByRole("alert")],
  ["alert with text", (p) => p.getByRole("alert").filter({ hasText: "login credentials" })],
  ["list items", (p) => p.getByRole("listitem")],
  ["img", (p) => p.getByRole("img", { name: "Vantrel logo" })],
  ["progressbar", (p) => p.getByRole("progressbar")],
  ["tabs", (p) => p.getByRole("tab")],
  ["tab by name", (p) => p.getByRole("tab", { name: "Active (1)" })],
  ["text", (p) => p.getByText("Fresh Foods")],
  ["text in any case", (p) => p.getByText("fresh foods")],
  ["text exact", (p) => p.getByText("Fresh Foods", { exact: true })],
  ["text exact, wrong case", (p) => p.getByText("fresh foods", { exact: true })],
  ["text across elements", (p) => p.getByText("Save Changes")],
  ["text with spaces collapsed", (p) => p.getByText("Nothing to see", { exact: true })],
  ["text by pattern", (p) => p.getByText(/^Total: \$[\d,.]+$/)],
  ["text of a hidden element", (p) => p.getByText("Hidden save")],
  ["text of a nested name", (p) => p.getByText("Ann", { exact: true })],
  ["label", (p) => p.getByLabel("Email")],
  ["label wrapping", (p) => p.getByLabel("Full Name")],
  ["label by labelledby", (p) => p.getByLabel("Business Name")],
  ["label by aria-label", (p) => p.getByLabel("Search vendors")],
  ["label exact", (p) => p.getByLabel("Vendor Name *", { exact: true })],
  ["label of a checkbox", (p) => p.getByLabel("Primary account")],
  ["placeholder", (p) => p.getByPlaceholder("you@example")],
  ["placeholder exact", (p) => p.getByPlaceholder("Your password", { exact: true })],
  ["test id", (p) => p.getByTestId("account-card")],
  ["test id filtered by text", (p) => p.getByTestId("account-card").filter({ hasText: "Savings" })],
  ["button below a filtered card", (p) => p.getByTestId("account-card").filter({ hasText: "Business" }).getByRole("button", { name: "Edit" })],
  ["css", (p) => p.locator("tbody tr")],
  ["css below css", (p) => p.locator("table").locator("td")],
  ["css with text", (p) => p.locator("p", { hasText: "first aid" })],
  ["rows that have a name", (p) => p.getByRole("table", { name: "Vendors" }).locator("tbody tr").filter({ has: p.locator(".records__main", { hasText: "Sparky" }) })],
  ["rows without a name", (p) => p.locator("tbody tr").filter({ hasNot: p.locator("small") })],
  ["rows without a text", (p) => p.locator("tbody tr").filter({ hasNotText: "Sparky" })],
  ["first", (p) => p.getByRole("button").first()],
  ["last", (p) => p.getByRole("button").last()],
  ["nth", (p) => p.getByRole("button").nth(3)],
  ["nth beyond the end", (p) => p.getByRole("listitem").nth(5)],
  ["visible only", (p) => p.locator("p").filter({ visible: true })],
];

describe("the window's locators against Playwright's", { skip: missing ?? (inWindow ? false : "runs with the window target") }, () => {
  let browser;
  let chromiumPage;
  let host;
  let windowPage;

  before(async () => {
    browser = await chromium.launch({ executablePath: chromiumPath, args: ["--headless", "--no-sandbox", "--disable-gpu"] });
    chromiumPage = await browser.newPage();
    await chromiumPage.setContent(`<!doctype html><html><body>${FIXTURE}</body></html>`);
    host = await startHost();
    windowPage = await host.openPage({ width: 1280, height: 850 });
    // The application's own document, its content replaced by the fixture.
    await windowPage.evaluate((html) => {
      document.body.innerHTML = html;
    }, FIXTURE);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  const keys = (locator) => locator.evaluateAll((els) => els.map((e) => e.dataset.k ?? e.localName));

  for (const [what, locate] of LOCATORS) {
    it(what, async () => {
      const want = await keys(locate(chromiumPage));
      assert.deepEqual(await keys(locate(windowPage)), want);
      assert.equal(await locate(windowPage).count(), want.length);
    });
  }

  it("reads and waits as Playwright does", async () => {
    for (const page of [chromiumPage, windowPage]) {
      assert.equal(await page.getByRole("combobox", { name: "Employment Type" }).inputValue(), "full-time");
      assert.equal(await page.getByRole("button", { name: "Disabled one" }).isDisabled(), true);
      assert.equal(await page.getByLabel("Primary account").isChecked(), true);
      assert.equal(await page.getByText("Ghost text").isVisible(), false);
      assert.equal(await page.getByText("Hidden save").isVisible(), false);
      assert.deepEqual(await page.getByRole("listitem").allTextContents(), ["One", "Two"]);
      assert.deepEqual(await page.locator("section").allInnerTexts(), ["Expired First aid", "Nothing to see"]);
      await page.getByText("Hidden save").waitFor({ state: "hidden" });
      await page.getByText("No such text").waitFor({ state: "detached" });
      await assert.rejects(page.getByRole("button", { name: "Save" }).textContent({ timeout: 500 }), /strict mode violation/);
    }
  });

  it("acts as Playwright does", async () => {
    for (const page of [chromiumPage, windowPage]) {
      await page.getByLabel("Email").fill("ann@example.com");
      assert.equal(await page.getByLabel("Email").inputValue(), "ann@example.com");
      await page.getByLabel("Email").fill("");
      assert.equal(await page.getByLabel("Email").inputValue(), "");
      await page.getByLabel("Employment Type").selectOption("Casual");
      assert.equal(await page.getByLabel("Employment Type").inputValue(), "casual");
      await page.getByLabel("Employment Type").selectOption({ value: "full-time" });
      assert.equal(await page.getByLabel("Employment Type").inputValue(), "full-time");
      await page.getByLabel("Primary account").uncheck();
      assert.equal(await page.getByLabel("Primary account").isChecked(), false);
      await page.getByLabel("Primary account").check();
      assert.equal(await page.getByLabel("Primary account").isChecked(), true);
      await page.getByPlaceholder("Your full name").pressSequentially("Bo");
      await page.getByPlaceholder("Your full name").press("Backspace");
      assert.equal(await page.getByPlaceholder("Your full name").inputValue(), "B");
      await page.evaluate(() => document.querySelector('[data-k="card-edit"]')
        .addEventListener("click", (e) => { window.clickedTrusted = e.isTrusted; }, { once: true }));
      await page.getByTestId("account-card").filter({ hasText: "Savings" }).getByRole("button").click();
      assert.equal(await page.evaluate(() => window.clickedTrusted), true, "a real click");
    }
  });
});
