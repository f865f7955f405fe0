// The screens as a user of a real business sees them at the window's smallest
// size (1024 × 700): figures in cards stay whole on one line, record tables
// keep their row actions in view, the help button never covers the end of a
// screen, and the date field's month arrows can be seen and used. Also: a
// stored answer the Markdown renderer cannot take shows as text, reload after
// reload.
//
// These journeys use only what the real window's driver offers too (roles,
// labels, clicks, page.evaluate, the viewport size).
//
// VANTREL_SCREENSHOT_DIR, when set, receives a picture of each screen looked at.

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { eventually, missing, screenshot, signedInPage, startHost, startSuite } from "./harness.mjs";
import { seedRealisticBusiness } from "./realistic_business.mjs";

let suite;
const narrowest = { width: 1024, height: 700 };

/** Opens a screen of the signed-in page and waits for its title. */
async function open(page, host, path, title) {
  await page.goto(`${host.origin}${path}`);
  await page.getByRole("heading", { level: 1, name: title }).waitFor({ timeout: 15000 });
}

const cardFigures = [
  ".stat-card__value", ".account-card__balance", ".profit-card__value", ".profit-card__box-value",
  ".metric-card__value", ".figure-card__value", ".import-figure__value",
].join(", ");

/** Every card figure on the page, with the number of lines it takes up: its height over its line height. */
function figureLines(page) {
  return page.evaluate((selector) =>
    [...document.querySelectorAll(selector)].map((el) => {
      const style = getComputedStyle(el);
      const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.2;
      const text = el.getAttribute("aria-label") ?? el.textContent;
      return { text, lines: Math.round(el.getBoundingClientRect().height / line), clipped: el.scrollWidth > el.clientWidth + 1 };
    }), cardFigures);
}

/** Fails unless every card figure on the screen takes one line and shows whole; answers them. */
async function assertFiguresWhole(page) {
  const figures = await figureLines(page);
  assert.ok(figures.length > 0, "no card figures on the screen");
  for (const f of figures) {
    assert.equal(f.lines, 1, `${f.text} takes ${f.lines} lines`);
    assert.equal(f.clipped, false, `${f.text} is cut off`);
  }
  return figures;
}

/** Whether two rectangles overlap by more than a hair. */
const overlaps = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;

describe("screens of a real business at 1024 × 700", { skip: missing ?? false }, () => {
  let host;
  let page;
  let context;
  let seeded;

  before(async () => {
    suite = await startSuite();
    host = await startHost();
    ({ page, context } = await signedInPage(suite, host));
    seeded = await seedRealisticBusiness(host.invoke, { today: new Date() });
    await page.setViewportSize(narrowest);
  });
  after(async () => {
    await context?.close();
    await host?.stop();
    await suite?.close();
  });

  it("keeps each of a pay run's five totals whole on one line", async () => {
    const run = seeded.payrollRuns.at(-1);
    await open(page, host, `/know-your-numbers/labor-costs/payroll/${run.id}`, /^Payroll: /);
    await page.getByText("Gross Wages", { exact: true }).waitFor();
    const figures = await assertFiguresWhole(page);
    assert.deepEqual(
      figures.map((f) => f.text),
      [run.total_gross_wages, run.total_tax_withheld, run.total_super, run.total_deductions, run.total_net_pay]
        .map((n) => `$${n.toLocaleString("en-AU", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`),
    );
    await screenshot(page, "screens-payroll-run-1024");
  });

  it("keeps large and negative amounts whole on the profitability, bank-account and dashboard screens", async () => {
    await open(page, host, "/know-your-numbers/profitability", "Profitability");
    await page.getByTestId("net-profit").waitFor();
    await assertFiguresWhole(page);
    await screenshot(page, "screens-profitability-1024");

    // Money reads alike on every screen: the minus before the dollar sign.
    await open(page, host, "/know-your-numbers/expenses/bank-accounts", "Bank Accounts");
    const balances = await assertFiguresWhole(page);
    assert.deepEqual(balances.map((f) => f.text).sort(), ["$22,400.00", "$48,250.35", "-$3,180.55"]);

    await page.goto(`${host.origin}/dashboard`);
    await page.getByTestId("profit-value").waitFor({ timeout: 15000 });
    await assertFiguresWhole(page);
  });

  it("writes a figure too long for its card short, keeping the whole figure as its name", async () => {
    // A pay run's totals stay within what a business pays; a balance brought in can be any size,
    // and its short form is grouped as every other figure is, in trillions past a thousand billion.
    const account = await host.invoke("create_bank_account", { input: { account_name: "Reserve", current_balance: 271186240000000000000 } });
    await open(page, host, "/know-your-numbers/expenses/bank-accounts", "Bank Accounts");
    const card = page.getByTestId("account-card").filter({ hasText: "Reserve" });
    await card.waitFor();
    await assertFiguresWhole(page);
    const balance = await card.locator(".account-card__balance").evaluate((el) => ({
      shown: el.textContent, name: el.getAttribute("aria-label"), title: el.getAttribute("title"),
    }));
    assert.equal(balance.shown, "$271,186,240T");
    assert.equal(balance.name, "$271,186,240,000,000,000,000.00");
    assert.equal(balance.title, balance.name);
    await screenshot(page, "screens-short-figure-1024");
    await host.invoke("delete_bank_account", { id: account.id });
  });

  it("shows every vendor's and employee's Edit and Delete without a sideways scroll", async () => {
    for (const [path, title, table, count] of [
      ["/know-your-numbers/expenses/vendors", "Vendors", "Vendors", seeded.vendors.length],
      ["/know-your-numbers/labor-costs/employees", "Employees", null, seeded.employees.length],
    ]) {
      await open(page, host, path, title);
      const rows = (table ? page.getByRole("table", { name: table }) : page.getByRole("table")).locator("tbody tr");
      await rows.first().waitFor();
      assert.equal(await rows.count(), count);
      const fit = await page.evaluate(() => {
        const card = document.querySelector(".records__table-card");
        return { scroll: card.scrollWidth, width: card.clientWidth };
      });
      assert.ok(fit.scroll <= fit.width, `${title}: the table is ${fit.scroll} px wide in a ${fit.width} px card`);
      for (const name of ["Edit", "Delete"]) {
        const buttons = page.getByRole("button", { name, exact: true });
        assert.equal(await buttons.count(), count);
        const boxes = await buttons.evaluateAll((els) => els.map((b) => b.getBoundingClientRect().right));
        for (const right of boxes) assert.ok(right <= narrowest.width, `${title}: ${name} ends at ${right} px`);
      }
      await screenshot(page, `screens-${title.toLowerCase()}-1024`);
    }
  });

  it("ends every screen above the floating help button", async () => {
    for (const [path, title] of [["/dashboard", null], ["/wardel", "Wardel"], ["/know-your-numbers/cash-flow", "Cash Flow"]]) {
      if (title) await open(page, host, path, title);
      else {
        await page.goto(`${host.origin}${path}`);
        await page.getByTestId("profit-value").waitFor({ timeout: 15000 });
      }
      if (path === "/wardel") await page.getByTestId("document-card").first().waitFor();
      const clash = await page.evaluate(() => {
        const content = document.querySelector(".content");
        content.scrollTop = content.scrollHeight;
        const fab = document.querySelector(".help-fab").getBoundingClientRect();
        const cards = [...content.querySelectorAll(".card")].filter((c) => c.getBoundingClientRect().height > 0);
        const last = cards.at(-1).getBoundingClientRect();
        return { fab: fab.toJSON(), last: last.toJSON(), scrolled: content.scrollTop > 0 };
      });
      assert.ok(clash.scrolled, `${path} is not long enough to scroll at this size`);
      assert.ok(!overlaps(clash.fab, clash.last), `${path}: the help button (${JSON.stringify(clash.fab)}) covers the last card (${JSON.stringify(clash.last)})`);
    }
  });

  it("shows the date field's month arrows and steps the calendar with them", async () => {
    await open(page, host, "/know-your-numbers/labor-costs/employees", "Employees");
    await page.getByRole("button", { name: "Add Employee" }).first().click();
    await page.getByPlaceholder("Select start date").click();
    const calendar = page.getByRole("dialog", { name: "Calendar" });
    await calendar.waitFor();
    for (const name of ["Previous month", "Next month"]) {
      const icon = await calendar.getByRole("button", { name }).evaluate((b) => b.querySelector("svg").getBoundingClientRect().toJSON());
      assert.ok(icon.width >= 10 && icon.height >= 10, `${name}: its arrow is ${icon.width} × ${icon.height} px`);
    }
    const month = () => calendar.locator(".date-input__month span").textContent();
    const shown = await month();
    await calendar.getByRole("button", { name: "Previous month" }).click();
    assert.notEqual(await month(), shown);
    await calendar.getByRole("button", { name: "Next month" }).click();
    assert.equal(await month(), shown);
    await screenshot(page, "screens-date-field-1024");
    await page.keyboard.press("Escape");
  });

  const sizes = [{ width: 1280, height: 800 }, narrowest];
  const money = (text) => Number(text.replace(/[$,]/g, ""));

  it("adds up profitability's year-to-date summary and writes money one way, at both sizes", async () => {
    for (const size of sizes) {
      await page.setViewportSize(size);
      await open(page, host, "/know-your-numbers/profitability", "Profitability");
      // Pairs, not an object: the window's driver does not keep an object's key order.
      const pairs = await page.getByTestId("ytd-pl").evaluate((el) =>
        [...el.children].map((line) => [line.children[0].textContent, line.children[1].textContent]));
      assert.deepEqual(pairs.map(([label]) => label), ["Revenue", "Less: Expenses", "Gross Profit", "Less: Labor Costs", "Net Profit"]);
      const lines = Object.fromEntries(pairs);
      // Every line covers the year to date: each total is the sum of the lines above it.
      const cents = (text) => Math.round(money(text) * 100);
      assert.equal(cents(lines.Revenue) + cents(lines["Less: Expenses"]), cents(lines["Gross Profit"]));
      assert.equal(cents(lines["Gross Profit"]) + cents(lines["Less: Labor Costs"]), cents(lines["Net Profit"]));
      assert.match(lines["Less: Labor Costs"], /^-\$/);
      assert.match(await page.getByTestId("net-profit").textContent(), /All time/);
      await screenshot(page, `screens-profitability-${size.width}`);

      for (const [path, title] of [["/know-your-numbers/profitability", "Profitability"], ["/know-your-numbers/cash-flow", "Cash Flow"]]) {
        if (path !== "/know-your-numbers/profitability") await open(page, host, path, title);
        const text = await page.locator(".content").textContent();
        assert.doesNotMatch(text, /\(\$|\+\$/, `${title} writes money in another form`);
      }
      await screenshot(page, `screens-cash-flow-${size.width}`);
      await page.goto(`${host.origin}/dashboard`);
      await page.getByTestId("profit-value").waitFor({ timeout: 15000 });
      const labour = page.locator('[data-metric="labor_cost_pct"]');
      if (await labour.count()) assert.match(await labour.textContent(), /All time/);
      await screenshot(page, `screens-dashboard-${size.width}`);
    }
    await page.setViewportSize(narrowest);
  });

  it("offers the register's trade, a field for a custom type, and refuses a day February lacks, at both sizes", async () => {
    for (const size of sizes) {
      await page.setViewportSize(size);
      await open(page, host, "/wardel", "Wardel");
      await page.getByRole("button", { name: "Add Document" }).first().click();
      const dialog = page.getByRole("dialog", { name: "Add Document" });
      const type = dialog.getByRole("combobox", { name: "Document Type" });
      // The register is a plumber's (trades): no liquor or food-handling licences.
      await dialog.getByRole("combobox", { name: "Category" }).selectOption("business");
      const offered = await type.evaluate((el) => [...el.options].map((o) => o.textContent));
      assert.ok(offered.includes("Plumbing Licence"), offered.join(", "));
      assert.ok(!offered.includes("Liquor Licence"), offered.join(", "));

      await type.selectOption({ label: "+ Custom type" });
      const custom = dialog.getByRole("textbox", { name: "Custom Type" });
      await custom.fill("Backflow Tester Accreditation");
      const name = dialog.getByPlaceholder("e.g. John Smith - RSA Certificate");
      assert.equal(await name.inputValue(), "Backflow Tester Accreditation");

      const expiry = dialog.getByPlaceholder("Select expiry date");
      await expiry.fill("31/02/2026");
      await expiry.press("Enter");
      await dialog.getByRole("alert").filter({ hasText: "31/02/2026 is not a date: Feb 2026 has 28 days." }).waitFor();
      assert.equal(await expiry.inputValue(), "");
      // Enter leaves the focus in the field, inside the dialog.
      assert.equal(await expiry.evaluate((el) => document.activeElement === el), true);
      await screenshot(page, `screens-document-dialog-${size.width}`);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    }
    await page.setViewportSize(narrowest);
  });

  it("keeps the bank-account, true-cost, calendar and record screens within the window, at both sizes", async () => {
    for (const size of sizes) {
      await page.setViewportSize(size);
      for (const [path, title, ready, name] of [
        ["/know-your-numbers/expenses/bank-accounts", "Bank Accounts", '[data-testid="account-card"]', "bank-accounts"],
        ["/know-your-numbers/labor-costs/true-cost", "True Labor Cost Calculator", ".screen__title", "true-cost"],
        ["/know-your-numbers/labor-costs/employees", "Employees", "tbody tr", "employees"],
        ["/wardel", "Wardel", '[data-testid="document-card"]', "wardel-calendar"],
      ]) {
        await open(page, host, path, title);
        await page.locator(ready).first().waitFor();
        if (name === "wardel-calendar") await page.getByRole("button", { name: "Calendar view" }).click();
        const fit = await page.evaluate(() => {
          const content = document.querySelector(".content");
          // Every chart's labels stay inside its drawing.
          const cut = [...document.querySelectorAll(".recharts-cartesian-axis-tick-value")].filter((t) => {
            const svg = t.closest("svg").getBoundingClientRect();
            const box = t.getBoundingClientRect();
            return box.width > 0 && (box.left < svg.left - 1 || box.right > svg.right + 1);
          }).map((t) => t.textContent);
          // No name runs under the buttons beside it.
          const under = [...document.querySelectorAll(".account-card__head")].filter((head) => {
            const name = head.querySelector(".account-card__name-text").getBoundingClientRect();
            const actions = head.querySelector(".records__row-actions").getBoundingClientRect();
            return name.left < actions.right - 1 && actions.left < name.right - 1 && name.top < actions.bottom - 1 && actions.top < name.bottom - 1;
          }).length;
          return { scroll: content.scrollWidth, width: content.clientWidth, cut, under };
        });
        assert.ok(fit.scroll <= fit.width, `${title}: ${fit.scroll} px of content in ${fit.width} px`);
        assert.deepEqual(fit.cut, [], `${title}: chart labels cut off`);
        assert.equal(fit.under, 0, `${title}: an account name runs under its icons`);
        if (name === "wardel-calendar") {
          const days = await page.locator(".month-grid__weekday").allTextContents();
          assert.equal(days[0], "Mon", `the calendar's week starts on ${days[0]}`);
        }
        await screenshot(page, `screens-${name}-${size.width}`);
      }
    }
    await page.setViewportSize(narrowest);
  });

  it("reaches an upload's delete button by Tab, shown once focused", async () => {
    await page.goto(`${host.origin}/data-sources`);
    await page.getByText("Uploaded files").waitFor({ timeout: 15000 });
    const file = page.locator(".import-files__name").first();
    const filename = await file.textContent();
    await file.focus();
    await page.keyboard.press("Tab");
    const remove = page.getByRole("button", { name: `Delete ${filename}` });
    assert.equal(await remove.evaluate((el) => document.activeElement === el), true);
    // Shown once focused (it fades in).
    await eventually(page, async () => (await remove.evaluate((el) => getComputedStyle(el).opacity)) === "1", { what: "the delete button showing" });
    await screenshot(page, "screens-uploads-1024");
  });

  it("breaks an e-mail address only before its @ or a dot of its domain, never leaving a country code alone, at both sizes", async () => {
    for (const size of sizes) {
      await page.setViewportSize(size);
      for (const [path, title] of [["/know-your-numbers/expenses/vendors", "Vendors"], ["/know-your-numbers/labor-costs/employees", "Employees"]]) {
        await open(page, host, path, title);
        await page.locator("tbody tr").first().waitFor();
        // Each address with the lines it is drawn on, read from where each of its letters lands.
        const addresses = await page.evaluate(() =>
          [...document.querySelectorAll("td.records__wrap, td .records__sub")].filter((el) => el.textContent.includes("@")).map((el) => {
            const lines = [];
            let top = null;
            const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
            const range = document.createRange();
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              for (let i = 0; i < node.data.length; i++) {
                range.setStart(node, i);
                range.setEnd(node, i + 1);
                const box = range.getClientRects()[0];
                if (!box) continue;
                if (top === null || box.top > top + 2) {
                  lines.push("");
                  top = box.top;
                }
                lines[lines.length - 1] += node.data[i];
              }
            }
            return { text: el.textContent, lines };
          }));
        assert.ok(addresses.length > 0, `${title}: no e-mail addresses shown`);
        for (const { text, lines } of addresses) {
          assert.equal(lines.join(""), text);
          for (const [i, line] of lines.entries()) {
            if (i > 0) assert.match(line, /^[@.]/, `${title} at ${size.width} px: ${text} breaks before "${line}"`);
            assert.doesNotMatch(line, /\.$/, `${title} at ${size.width} px: a line of ${text} ends on a dot`);
            assert.doesNotMatch(line, /^\.?[a-z]{2}$/i, `${title} at ${size.width} px: ${text} leaves "${line}" alone`);
          }
        }
        await screenshot(page, `screens-${title.toLowerCase()}-emails-${size.width}`);
      }
    }
    await page.setViewportSize(narrowest);
  });

  it("hands the focus to the file in its place after an upload is deleted", async () => {
    const dir = mkdtempSync(join(tmpdir(), "vantrel-uploads-"));
    try {
      const added = ["Square sales March.csv", "Square sales April.csv"];
      for (const name of added) {
        writeFileSync(join(dir, name), "Date,Description,Amount\n2026-03-02,Tap washer,85.00\n");
        await host.invoke("import_file", { filePath: join(dir, name) });
      }
      await page.goto(`${host.origin}/data-sources`);
      await page.getByText("Uploaded files").waitFor({ timeout: 15000 });
      for (const name of added) {
        const listed = await page.locator(".import-files__name").allTextContents();
        const at = listed.indexOf(name);
        const left = listed.filter((n) => n !== name);
        const next = left[Math.min(at, left.length - 1)];
        await page.locator(".import-files__item", { hasText: name }).hover();
        await page.getByRole("button", { name: `Delete ${name}` }).click();
        await page.getByRole("alertdialog").getByRole("button", { name: "Delete", exact: true }).click();
        await page.getByRole("button", { name: `Delete ${name}` }).waitFor({ state: "detached" });
        await eventually(page, () => page.evaluate((label) => document.activeElement?.getAttribute("aria-label") === label, `Delete ${next}`),
          { what: `the focus reaching the delete button of ${next}` });
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("hands the focus to the list after a document is deleted from its card", async () => {
    await open(page, host, "/wardel", "Wardel");
    const cards = page.getByTestId("document-card");
    await cards.first().waitFor();
    const before = await cards.count();
    await cards.first().click();
    await page.getByRole("button", { name: "Delete", exact: true }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Delete", exact: true }).click();
    await eventually(page, async () => (await cards.count()) === before - 1, { what: "the card going" });
    await eventually(page, () => page.evaluate(() => document.activeElement?.getAttribute("aria-label") === "Documents"),
      { what: "the focus reaching the list" });
  });
});

describe("onboarding in a short window", { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("keeps each step's Continue in view, and nothing under the buttons out of reach, from 1280 × 850 to 1024 × 700", async () => {
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      await host.invoke("save_setting", { key: "onboarding_completed", value: "false" });
      for (const size of [{ width: 1280, height: 850 }, { width: 1280, height: 800 }, narrowest]) {
        await page.setViewportSize(size);
        await page.goto(`${host.origin}/onboarding`);
        const inView = async (step) => {
          const box = await page.getByRole("button", { name: "Continue" }).evaluate((b) => b.getBoundingClientRect().toJSON());
          assert.ok(box.top >= 0 && box.bottom <= size.height, `${step} at ${size.width} × ${size.height}: Continue spans ${box.top}–${box.bottom} px`);
        };
        // Every control of the step, brought into view as the keyboard brings it, is itself what
        // shows at its middle: none stays under the Back/Continue bar.
        const reachable = async (step) => {
          await screenshot(page, `screens-onboarding-${step.replace(" ", "-")}-${size.width}x${size.height}`);
          const hidden = await page.evaluate(() => {
            const bar = document.querySelector(".wizard-panel__buttons");
            const out = [];
            for (const el of document.querySelectorAll(".wizard-panel :is(button, input, a, [role=option], [role=radio])")) {
              if (bar?.contains(el)) continue;
              el.scrollIntoView({ block: "nearest" });
              const r = el.getBoundingClientRect();
              const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
              if (!hit || !el.contains(hit)) out.push((el.textContent || el.getAttribute("placeholder") || el.tagName).trim().slice(0, 40));
            }
            return out;
          });
          assert.deepEqual(hidden, [], `${step} at ${size.width} × ${size.height}: under the buttons`);
          await page.evaluate(() => document.querySelector(".wizard")?.scrollTo(0, 0));
        };
        await page.getByRole("radio", { name: /Australia/ }).click({ timeout: 15000 });
        await inView("country");
        await reachable("country");
        await page.getByRole("button", { name: "Continue" }).click();
        await page.getByRole("heading", { name: "Which Fair Work Award applies?" }).waitFor();
        await page.getByRole("option").first().click();
        await inView("award");
        await reachable("award");
        await page.getByRole("button", { name: "Continue" }).click();
        await page.getByRole("heading", { name: "Meet Kavel, your AI business advisor" }).waitFor();
        await inView("assistant");
        await reachable("assistant");
        await page.getByRole("button", { name: "Continue" }).click();
        await page.getByRole("heading", { name: "Connect your accounting software" }).waitFor();
        await reachable("data source");
      }
    } finally {
      await context.close();
      await host.stop();
    }
  });
});

describe("a stored answer that cannot be rendered as Markdown", { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  for (const [name, answer] of [
    ["100,000 asterisks", "*".repeat(100_000)],
    ["20,000 nested quote marks", `${">".repeat(20_000)} the end of the answer`],
  ]) {
    it(`shows as text after a reload: ${name}`, async () => {
      const host = await startHost();
      const { page, context } = await signedInPage(suite, host);
      try {
        const { id } = await host.invoke("get_or_create_conversation", { workerId: "kavel" });
        await host.invoke("save_message", { conversationId: id, role: "user", content: "Tell me everything" });
        await host.invoke("save_message", { conversationId: id, role: "assistant", content: answer });
        for (let visit = 0; visit < 2; visit++) {
          if (visit === 0) await page.goto(`${host.origin}/chat`);
          else await page.reload();
          await page.getByText("Tell me everything").waitFor({ timeout: 15000 });
          const plain = page.locator(".chat__plain");
          await plain.waitFor();
          assert.equal(await plain.textContent(), answer);
          assert.equal(await page.getByRole("heading", { name: "Something went wrong" }).count(), 0);
          // The screen still works: the composer takes a question.
          await page.getByPlaceholder("Ask about your numbers...").fill("Still there?");
        }
      } finally {
        await context.close();
        await host.stop();
      }
    });
  }
});
