// Browser tests of the workforce-cost screens: the labour-cost overview, the
// true-cost calculator with its breakdown panel, and a pay run from creation
// through line items to its stored totals. Chromium against the real back end
// over the loopback host; records are read back with the back end's commands.
//
// VANTREL_SCREENSHOT_DIR, when set, receives a screenshot of each screen with
// data at the window's size, 1280 × 850.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  eventually, inWindow, ipc, missing, must, screenshot, signedInPage as harnessSignedInPage, startHost, startSuite, targetName,
} from "./harness.mjs";
import { seedRealisticBusiness } from "./realistic_business.mjs";

let suite;

const signedInPage = (host) => harnessSignedInPage(suite, host);

async function withHost(body) {
  await suite.hook("reset", {});
  const host = await startHost();
  const { page, context } = await signedInPage(host);
  try {
    await body(page, host);
  } finally {
    await context.close();
    await host.stop();
  }
}

async function open(page, host, path) {
  await page.goto(`${host.origin}${path}`);
  await page.waitForURL((u) => u.pathname === path, { timeout: 15000 });
}


/**
 * Fails the next call of `cmd` with `error`, once; every other call goes
 * through. Answers `{ sent }`, a promise that settles once the failure has gone out.
 * Chromium only: the test cannot answer for the window's channel, so there the journeys below
 * take the path without the failure.
 */
async function failOnce(page, cmd, error) {
  let failed = false;
  let sent;
  const done = new Promise((r) => (sent = r));
  await page.route("**/ipc/invoke", async (route) => {
    if (!failed && JSON.parse(route.request().postData() ?? "{}").cmd === cmd) {
      failed = true;
      await route.fulfill({ status: 500, contentType: "application/json", body: JSON.stringify({ error }) });
      sent();
      return;
    }
    await route.continue();
  });
  return { sent: done };
}

const dialog = (page) => page.getByRole("dialog").first();
const field = (page, label) => dialog(page).getByLabel(label, { exact: true });
const employee = (page, input) => must(page, "create_employee", { input });

describe(`workforce screens in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("labour costs: empty, then estimated from pay rates", async () => {
    await withHost(async (page, host) => {
      await open(page, host, "/know-your-numbers/labor-costs");
      await page.getByRole("heading", { name: "No employee or payroll data yet" }).waitFor({ timeout: 15000 });
      const ann = await employee(page, { first_name: "Ann", last_name: "Lee", pay_rate: 30, pay_frequency: "hourly", employment_type: "full-time" });
      await employee(page, { first_name: "Bo", last_name: "Ng", pay_rate: 40, pay_frequency: "hourly", employment_type: "full-time" });
      await page.reload();
      const wages = page.getByTestId("labor-wages");
      await wages.waitFor({ timeout: 15000 });
      assert.equal(await wages.locator(".stat-card__value").textContent(), "$138,320.00");
      assert.equal(await wages.locator(".stat-card__line").textContent(), "Estimated from pay rates");
      assert.equal(await page.getByTestId("labor-share").locator(".stat-card__value").textContent(), "-");
      assert.equal(await page.getByTestId("labor-average").locator(".stat-card__value").textContent(), "$69,160.00");
      assert.equal(await page.getByTestId("labor-average").locator(".stat-card__line").textContent(), "across 2 employees with a pay rate");
      await page.getByText("2 active employees", { exact: true }).waitFor();
      await screenshot(page, "labor-costs");

      // Recorded wages paid to Ann alone: the average is hers, not split with Bo, who was not paid.
      const run = await must(page, "create_payroll_run", { input: { pay_period_start: "2025-03-01", pay_period_end: "2025-03-14", payment_date: "2025-03-18" } });
      await must(page, "create_payroll_line_item", { input: {
        payroll_run_id: run.id, employee_id: ann.id, gross_wages: 2280, tax_withheld: 380, super_contribution: 262.2, other_deductions: 0, net_pay: 1900,
      } });
      await page.reload();
      await page.getByTestId("labor-average").waitFor({ timeout: 15000 });
      assert.equal(await page.getByTestId("labor-wages").locator(".stat-card__value").textContent(), "$2,280.00");
      assert.equal(await page.getByTestId("labor-average").locator(".stat-card__value").textContent(), "$2,280.00");
      assert.equal(await page.getByTestId("labor-average").locator(".stat-card__line").textContent(), "across 1 paid employee");
      for (const [width, height] of [[1280, 800], [1024, 700]]) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `labor-costs-paid-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 850 });
    });
  });

  it("true cost: empty, error with Try Again, figures, the breakdown panel and Recalculate", async () => {
    await withHost(async (page, host) => {
      await open(page, host, "/know-your-numbers/labor-costs/true-cost");
      await page.getByText("No employees with pay rates", { exact: true }).waitFor({ timeout: 15000 });

      await employee(page, { first_name: "Alexandra", last_name: "Smithers", pay_rate: 30, pay_frequency: "hourly", employment_type: "casual", casual_loading_rate: 0.25 });
      if (inWindow) {
        await page.reload();
      } else {
        await failOnce(page, "calculate_all_true_costs", "The database is busy");
        await page.reload();
        await page.getByText("Something went wrong", { exact: true }).waitFor({ timeout: 15000 });
        await page.getByText("The database is busy", { exact: true }).waitFor();
        await page.getByRole("button", { name: "Try Again" }).click();
      }
      const count = page.getByTestId("true-cost-count").locator(".stat-card__value");
      await count.waitFor({ timeout: 15000 });
      assert.equal(await count.textContent(), "1");

      const summary = await must(page, "calculate_all_true_costs");
      const [alex] = summary.employees;
      const row = page.getByRole("table", { name: "Your Team's True Costs" }).locator("tbody tr");
      assert.deepEqual(await row.first().locator("td").allInnerTexts(), [
        "Alexandra Smithers", "Casual", "$30.00/hr", `$${alex.total_true_cost_per_hour.toLocaleString("en-AU", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}/hr`,
        `+${alex.markup_percentage.toFixed(1)}%`, `$${alex.annual_cost.toLocaleString("en-AU", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`,
        ]);
      assert.equal(await page.getByTestId("true-cost-business").locator(".stat-card__line").textContent(), `${summary.business_state}, Australia`);
      // Super at the guarantee rate in force today (12% since 1 July 2025), said on the screen.
      assert.equal(alex.superannuation_rate, 12);
      await page.getByText("Super (12%)", { exact: true }).waitFor();
      assert.equal(
        await page.getByTestId("super-rate").textContent(),
        "Super is costed at 12%, the guarantee rate in force on the date of this calculation.",
      );

      // A casual's panel carries the loading line and no leave block.
      await row.first().click();
      const panel = page.getByRole("dialog");
      await panel.getByText("Casual Loading (25%)").waitFor();
      assert.equal(await panel.getByText("Leave Entitlements", { exact: true }).count(), 0);
      await panel.getByText(`$${alex.total_true_cost_per_hour.toFixed(2)}`, { exact: true }).first().waitFor();
      await screenshot(page, "true-cost-detail");
      await panel.getByRole("button", { name: "Close", exact: true }).click();
      await panel.waitFor({ state: "detached" });

      // Recalculate takes in an employee added since; a failing one keeps the figures.
      await employee(page, { first_name: "Bo", last_name: "Ng", pay_rate: 40, pay_frequency: "hourly", employment_type: "full-time" });
      await page.getByRole("button", { name: "Recalculate" }).click();
      await page.waitForFunction(() => document.querySelector('[data-testid="true-cost-count"] .stat-card__value')?.textContent === "2", null, { timeout: 15000 });
      if (!inWindow) {
        await page.unroute("**/ipc/invoke");
        const { sent } = await failOnce(page, "calculate_all_true_costs", "The database is busy");
        await page.getByRole("button", { name: "Recalculate" }).click();
        await sent;
      }
      await page.waitForFunction(() => [...document.querySelectorAll("button")].some((b) => b.textContent === "Recalculate" && !b.disabled), null, { timeout: 15000 });
      assert.equal(await count.textContent(), "2");
      assert.equal(await page.getByText("Something went wrong").count(), 0);
      // Each type as the employees screen names it (as drawn: no CSS changes its case).
      const types = await row.locator("td:nth-child(2)").allInnerTexts();
      assert.deepEqual(types.sort(), ["Casual", "Full-time"]);
      await screenshot(page, "true-cost");

      // A rate of 0 is no pay: the back end refuses it, so no employee the owner enters is left
      // out of the figures (one a sync brings in can be, and is named; see the engine's tests).
      const zero = await ipc(page, "create_employee", { input: { first_name: "Cy", last_name: "Oak", pay_rate: 0, pay_frequency: "hourly" } });
      assert.equal(zero.error, "Invalid pay_rate: must be a number above 0 and at most 2,000 an hour");
      await page.setViewportSize({ width: 1024, height: 700 });
      await page.reload();
      await count.waitFor({ timeout: 15000 });
      const fit = await page.evaluate(() => {
        const content = document.querySelector(".content");
        return { scroll: content.scrollWidth, width: content.clientWidth };
      });
      assert.ok(fit.scroll <= fit.width, `${fit.scroll} px of content in ${fit.width} px`);
      await screenshot(page, "true-cost-1024");
    });
  });

  it("payroll: a run from creation through line items to its stored totals", async () => {
    await withHost(async (page, host) => {
      const ann = await employee(page, { first_name: "Ann", last_name: "Lee", position: "Chef" });
      await open(page, host, "/know-your-numbers/labor-costs/payroll");
      await page.getByText("No payroll runs yet. Create your first payroll run to get started.", { exact: true }).waitFor({ timeout: 15000 });

      await page.getByRole("button", { name: "New Payroll Run" }).click();
      const create = dialog(page).getByRole("button", { name: "Create & Add Employees" });
      // Enter commits each date; the form is sent by the last one, once all three are there.
      for (const [id, typed] of [["#run-start", "1/3/2025"], ["#run-end", "14.3.2025"], ["#run-paid", "2025-3-18"]]) {
        assert.equal(await create.isDisabled(), true);
        await dialog(page).locator(id).fill(typed);
        await dialog(page).locator(id).press("Enter");
      }
      await page.waitForURL((u) => /\/know-your-numbers\/labor-costs\/payroll\/[^/]+$/.test(u.pathname), { timeout: 15000 });
      const runId = new URL(page.url()).pathname.split("/").pop();
      await page.getByRole("heading", { name: "Payroll: 01/03/2025 — 14/03/2025" }).waitFor({ timeout: 15000 });
      await page.getByText("No employees added to this payroll run yet.", { exact: true }).waitFor();
      // The new run opens on its next step: "Create & Add Employees" leaves the focus on "Add Employee".
      await eventually(page, async () => (await page.evaluate(() => document.activeElement?.textContent?.trim() ?? "")) === "Add Employee",
        { what: "the focus on Add Employee" });
      for (const [width, height] of [[1280, 800], [1024, 700]]) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `payroll-run-new-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 850 });
      assert.deepEqual(await page.getByTestId("run-totals").locator(".stat-card__value").allTextContents(), Array(5).fill("$0.00"));

      // The add succeeds and the reload after it fails: the dialog still closes and clears.
      await page.getByRole("button", { name: "Add Employee" }).click();
      await field(page, "Employee *").selectOption({ label: "Ann Lee - Chef" });
      await field(page, "Gross Wages *").fill("1234.57");
      await field(page, "Net Pay *").fill("1000");
      if (!inWindow) await failOnce(page, "get_payroll_line_items", "The database is busy");
      await dialog(page).getByRole("button", { name: "Add to Payroll" }).click();
      await dialog(page).waitFor({ state: "detached", timeout: 15000 });
      if (!inWindow) await page.unroute("**/ipc/invoke");
      const stored = await must(page, "get_payroll_line_items", { payrollRunId: runId });
      assert.equal(stored.length, 1, "the pay is stored once");
      assert.deepEqual([stored[0].employee_id, stored[0].tax_withheld, stored[0].super_contribution, stored[0].other_deductions, stored[0].hours_worked],
        [ann.id ?? ann, 0, 0, 0, null]);
      await page.getByRole("button", { name: "Add Employee" }).click();
      assert.equal(await field(page, "Gross Wages *").inputValue(), "");
      await field(page, "Employee *").selectOption({ label: "Ann Lee - Chef" });
      await field(page, "Hours Worked").fill("38");
      await field(page, "Gross Wages *").fill("1000");
      await field(page, "Tax Withheld").fill("150");
      await field(page, "Net Pay *").fill("850");
      await dialog(page).getByRole("button", { name: "Add to Payroll" }).click();
      await dialog(page).waitFor({ state: "detached" });
      const lines = page.getByRole("table", { name: "Line items" }).locator("tbody tr");
      await page.waitForFunction(() => document.querySelectorAll('table[aria-label="Line items"] tbody tr').length === 2, null, { timeout: 15000 });
      assert.deepEqual(await lines.nth(0).locator("td").allInnerTexts(), ["Ann Lee", "-", "$1,234.57", "$0.00", "$0.00", "$1,000.00"]);
      assert.deepEqual(await lines.nth(1).locator("td").allInnerTexts(), ["Ann Lee", "38.0", "$1,000.00", "$150.00", "$0.00", "$850.00"]);
      const run = await must(page, "get_payroll_run", { id: runId });
      const cards = await page.getByTestId("run-totals").locator(".stat-card__value").allTextContents();
      const grouped = (n) => `$${n.toLocaleString("en-AU", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
      assert.deepEqual(cards, [run.total_gross_wages, run.total_tax_withheld, run.total_super, run.total_deductions, run.total_net_pay].map(grouped));
      assert.equal(cards[0], "$2,234.57");
      await screenshot(page, "payroll-run");

      // The list shows the run's stored totals; deleting asks first.
      await page.getByRole("link", { name: "Back" }).click();
      await page.getByTestId("payroll-count").waitFor({ timeout: 15000 });
      assert.equal(await page.getByTestId("payroll-count").textContent(), "1 payroll runs");
      await screenshot(page, "payroll");
      await page.getByRole("button", { name: "Delete" }).click();
      const asking = page.getByRole("alertdialog", { name: "Delete payroll run for 01/03/2025 to 14/03/2025?", exact: true });
      await asking.getByRole("button", { name: "Delete", exact: true }).click();
      await page.getByText("No payroll runs yet. Create your first payroll run to get started.", { exact: true }).waitFor();
      assert.deepEqual(await must(page, "get_payroll_runs"), []);
    });
  });
  // What the owner types is kept or refused with the reason, over a realistic business at the
  // window's size and at the smallest one: a date the field refused holds the dialog open, a
  // figure that is none (1e6, a negative, a part of a cent, more net than gross) is refused at its
  // field, and the back end's refusal is shown at the field it names.
  it("the workforce forms keep what the owner typed or say why", async () => {
    await withHost(async (page, host) => {
      await seedRealisticBusiness(host.invoke);
      const reason = (id) => page.evaluate((id) => {
        const input = document.getElementById(id);
        return document.getElementById(input?.getAttribute("aria-describedby") ?? "")?.textContent ?? null;
      }, id);
      const focused = () => page.evaluate(() => document.activeElement?.id ?? "");
      for (const [width, height, size, first] of [[1280, 850, "", "Mia"], [1024, 700, "-1024", "Noah"]]) {
        await page.setViewportSize({ width, height });
        await open(page, host, "/know-your-numbers/labor-costs/employees");
        await page.getByTestId("employees-total").waitFor({ timeout: 15000 });
        const before = (await must(page, "get_employees", {})).length;

        await page.getByRole("button", { name: "Add Employee" }).click();
        await field(page, "First Name *").fill(first);
        await field(page, "Last Name *").fill("Tran");
        await field(page, "Position").fill("Plumber");
        await dialog(page).locator("#employee-start-date").fill("31/04/2027");
        await dialog(page).locator("#employee-pay-rate").fill("1e6");
        // A button marked off is pressed all the same: it says why it does nothing.
        const add = dialog(page).getByRole("button", { name: "Add Employee" });
        await add.click({ force: true });
        // Said under the field and beside the button the press was about.
        for (const place of [".date-input__reason", ".modal__actions .form-check"]) {
          await dialog(page).locator(place).getByText("31/04/2027 is not a date: Apr 2027 has 30 days.", { exact: true }).waitFor();
        }
        assert.equal(await focused(), "employee-start-date");
        assert.equal(await reason("employee-pay-rate"), "1e6 is not a figure: type digits, such as 32.50.");
        await screenshot(page, `employees-refused${size}`);
        assert.equal((await must(page, "get_employees", {})).length, before, "nothing stored");
        // Still refused on the next press, until the date is typed again.
        await add.click({ force: true });
        assert.equal(await focused(), "employee-start-date");
        await dialog(page).locator("#employee-start-date").fill("30/04/2027");
        await add.click({ force: true });
        await dialog(page).getByText("1e6 is not a figure: type digits, such as 32.50.", { exact: true }).first().waitFor();
        assert.equal((await must(page, "get_employees", {})).length, before);
        await dialog(page).locator("#employee-pay-rate").fill("38.50");
        await add.click({ force: true });
        await dialog(page).waitFor({ state: "detached", timeout: 15000 });
        const stored = (await must(page, "get_employees", {})).find((e) => e.first_name === first);
        assert.deepEqual([stored.start_date, stored.pay_rate, stored.position], ["2027-04-30", 38.5, "Plumber"]);

        if (!inWindow) {
          // The back end's refusal reaches the field it names, with the focus there.
          await page.getByRole("button", { name: "Add Employee" }).click();
          await field(page, "First Name *").fill("Refused");
          await field(page, "Last Name *").fill("Rate");
          await dialog(page).locator("#employee-pay-rate").fill("45");
          await failOnce(page, "create_employee", "Invalid pay_rate: must be a number above 0 and at most 2,000 an hour");
          await dialog(page).getByRole("button", { name: "Add Employee" }).click({ force: true });
          await dialog(page).getByText("Must be a number above 0 and at most 2,000 an hour.", { exact: true }).waitFor({ timeout: 15000 });
          await page.waitForFunction(() => document.activeElement?.id === "employee-pay-rate", null, { timeout: 15000 });
          await screenshot(page, `employees-backend-refusal${size}`);
          await page.unroute("**/ipc/invoke");
          await dialog(page).getByRole("button", { name: "Cancel" }).click();
        }

        // A pay run: a year no business dates holds the new-run dialog, then the line's figures.
        await open(page, host, "/know-your-numbers/labor-costs/payroll");
        await page.getByTestId("payroll-count").waitFor({ timeout: 15000 });
        const runsBefore = (await must(page, "get_payroll_runs", {})).length;
        await page.getByRole("button", { name: "New Payroll Run" }).click();
        await dialog(page).locator("#run-start").fill("01/01/0001");
        await dialog(page).locator("#run-end").fill("14/03/2025");
        await dialog(page).locator("#run-paid").fill("18/03/2025");
        await dialog(page).getByRole("button", { name: "Create & Add Employees" }).click({ force: true });
        for (const place of [".date-input__reason", ".modal__actions .form-check"]) {
          await dialog(page).locator(place).getByText("01/01/0001 is out of range: a year is 1900 to 2100.", { exact: true }).waitFor();
        }
        await screenshot(page, `payroll-new-run-refused${size}`);
        assert.equal((await must(page, "get_payroll_runs", {})).length, runsBefore);
        await dialog(page).locator("#run-start").fill("1/3/2025");
        await dialog(page).locator("#run-start").press("Enter");
        await page.waitForURL((u) => /\/know-your-numbers\/labor-costs\/payroll\/[^/]+$/.test(u.pathname), { timeout: 15000 });
        const runId = new URL(page.url()).pathname.split("/").pop();
        await page.getByRole("heading", { name: "Payroll: 01/03/2025 — 14/03/2025" }).waitFor({ timeout: 15000 });

        await page.getByRole("button", { name: "Add Employee" }).click();
        await field(page, "Employee *").selectOption({ label: `${first} Tran - Plumber` });
        await dialog(page).locator("#line-hours-worked").fill("76");
        await dialog(page).locator("#line-gross-wages").fill("1e6");
        await dialog(page).locator("#line-tax-withheld").fill("-400");
        await dialog(page).locator("#line-super-contribution").fill("209.005");
        await dialog(page).locator("#line-net-pay").fill("2000");
        assert.equal(await reason("line-gross-wages"), "1e6 is not a figure: type digits, such as 1250.50.");
        assert.equal(await reason("line-tax-withheld"), "-400 is below 0: type 0 or more.");
        assert.equal(await reason("line-super-contribution"), "209.005 has more than 2 decimals: pay is in whole cents.");
        await dialog(page).locator("#line-gross-wages").fill("1818.40");
        assert.equal(await reason("line-net-pay"), "Net Pay is more than the Gross Wages.");
        await dialog(page).getByRole("button", { name: "Add to Payroll" }).click({ force: true });
        await dialog(page).getByText("-400 is below 0: type 0 or more.", { exact: true }).first().waitFor();
        await screenshot(page, `payroll-line-refused${size}`);
        assert.deepEqual(await must(page, "get_payroll_line_items", { payrollRunId: runId }), []);

        if (!inWindow) {
          await dialog(page).locator("#line-tax-withheld").fill("400");
          await dialog(page).locator("#line-super-contribution").fill("209.12");
          await dialog(page).locator("#line-net-pay").fill("1418.40");
          await failOnce(page, "create_payroll_line_item", "Invalid gross_wages: must be a number from 0 to 10,000,000");
          await dialog(page).getByRole("button", { name: "Add to Payroll" }).click({ force: true });
          await dialog(page).getByText("Must be a number from 0 to 10,000,000.", { exact: true }).waitFor({ timeout: 15000 });
          await page.waitForFunction(() => document.activeElement?.id === "line-gross-wages", null, { timeout: 15000 });
          await page.unroute("**/ipc/invoke");
        }
        await dialog(page).locator("#line-tax-withheld").fill("400");
        await dialog(page).locator("#line-super-contribution").fill("209.12");
        await dialog(page).locator("#line-net-pay").fill("1418.40");
        await dialog(page).getByRole("button", { name: "Add to Payroll" }).click({ force: true });
        await dialog(page).waitFor({ state: "detached", timeout: 15000 });
        const [line] = await must(page, "get_payroll_line_items", { payrollRunId: runId });
        assert.deepEqual([line.hours_worked, line.gross_wages, line.tax_withheld, line.super_contribution, line.net_pay], [76, 1818.4, 400, 209.12, 1418.4]);
        const run = await must(page, "get_payroll_run", { id: runId });
        assert.deepEqual([run.total_gross_wages, run.total_net_pay], [1818.4, 1418.4]);
        await page.getByText("$1,818.40", { exact: true }).first().waitFor();
        await screenshot(page, `payroll-run-added${size}`);
        const fit = await page.evaluate(() => {
          const content = document.querySelector(".content");
          return { scroll: content.scrollWidth, width: content.clientWidth };
        });
        assert.ok(fit.scroll <= fit.width, `${fit.scroll} px of content in ${fit.width} px`);
      }
    });
  });
});
