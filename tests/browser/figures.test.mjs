// One ledger, every screen of figures: a year of a small trade business, more transactions than
// the back end's default answer of 100, seen on the dashboard, the analysis screens, labour costs
// and benchmarks. The year-to-date revenue, the labour-cost share and the monthly revenue must be
// the same figure wherever they are shown, in Chromium over the loopback host and in the real
// window alike; the ledger goes in through the back end's own commands.
//
// The journey keeps to plain page actions (roles, text, test ids, clicks, key presses, waits and
// reads), which both targets offer. Charts are read as a keyboard user reads them:
// focus the chart, step through its months with the arrow keys, read the tooltip.
//
// A second journey takes a year of a real business (realistic_business.mjs), whose first month
// is a few days: the monthly spend behind the runway and the break-even is averaged over the days
// the records cover, the runway and its warning agree, and the customer figures and benchmark
// badges say what they compute.
//
// VANTREL_SCREENSHOT_DIR, when set, receives the dashboard, Revenue, Labor Costs and Benchmarks
// over this ledger, and Cash Flow, Profitability, Customers, Key Metrics and the Data Sources'
// Customers tab over the real business, at 1280 and 1024 px wide.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { missing, must, startHost, startSuite, signedInPage, targetName } from "./harness.mjs";
import { seedRealisticBusiness } from "./realistic_business.mjs";

const screenshotDir = process.env.VANTREL_SCREENSHOT_DIR;
let suite;

const pad = (n) => String(n).padStart(2, "0");
const monthNames = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const money = (n) => `${n < 0 ? "-" : ""}$${Math.abs(n).toLocaleString("en-AU", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
const percent = (fraction) => `${(fraction * 100).toFixed(1)}%`;

/**
 * The ledger, worked by hand. Twelve months, `back` = 11 (eleven months ago) to 0 (this month),
 * dated from today's local clock. Month `back` has ten sales of 100 × (12 − back) on days 1 to 10
 * (revenue 1000 × (12 − back): 1,000 eleven months ago up to 12,000 this month), two costs of 200
 * on days 15 and 16, and one pay run of 1,300 gross wages paid on day 20. That is 12 × 12 = 144
 * transactions; the newest 100 alone would leave out the three oldest months and most of a fourth.
 *   revenue 1000 × (1 + 2 + … + 12) = 78,000; costs 12 × 400 = 4,800; wages 12 × 1,300 = 15,600
 *   labour cost share 15,600 / 78,000 = 20.0%
 *   gross margin 73,200 / 78,000 = 93.8%; net margin 57,600 / 78,000 = 73.8%; costs 6.2%
 *   year to date: the revenue of those months that fall in this calendar year.
 */
function workedLedger(now = new Date()) {
  const months = [];
  for (let back = 11; back >= 0; back--) {
    const first = new Date(now.getFullYear(), now.getMonth() - back, 1);
    const year = first.getFullYear();
    const month = first.getMonth() + 1;
    const day = (d) => `${year}-${pad(month)}-${pad(d)}`;
    months.push({
      label: `${monthNames[month - 1]} ${year}`,
      thisYear: year === now.getFullYear(),
      day,
      revenue: 1000 * (12 - back),
      sale: 100 * (12 - back),
      wages: 1300,
    });
  }
  const revenue = months.reduce((s, m) => s + m.revenue, 0);
  return {
    months,
    revenue,
    ytdRevenue: months.filter((m) => m.thisYear).reduce((s, m) => s + m.revenue, 0),
    laborShare: (12 * 1300) / revenue,
  };
}

async function seed(host, ledger) {
  await host.invoke("migrate_add_supabase_columns");
  await host.invoke("create_business_with_org", {
    supabaseOrgId: "org-test", supabaseUserId: "user-test", name: "Harbour Plumbing", industry: "trades", country: "AU", state: "NSW",
  });
  const employee = await host.invoke("create_employee", {
    input: { first_name: "Sam", last_name: "Ng", employment_type: "full-time", pay_rate: 38, pay_frequency: "hourly" },
  });
  for (const m of ledger.months) {
    for (let d = 1; d <= 10; d++) {
      await host.invoke("create_transaction", { date: m.day(d), transactionType: "income", amount: m.sale, description: `Job ${d}`, category: "sales" });
    }
    for (const d of [15, 16]) {
      await host.invoke("create_transaction", { date: m.day(d), transactionType: "expense", amount: -200, description: "Fittings", category: "materials" });
    }
    const run = await host.invoke("create_payroll_run", { input: { pay_period_start: m.day(1), pay_period_end: m.day(14), payment_date: m.day(20) } });
    await host.invoke("create_payroll_line_item", {
      input: { payroll_run_id: run.id, employee_id: employee.id, gross_wages: m.wages, tax_withheld: 200, super_contribution: 156, other_deductions: 0, net_pay: 1100 },
    });
  }
  // The dashboard shows the year to date and the labour share beside revenue and profit.
  await host.invoke("save_setting", { key: "dashboard_pinned_metrics", value: '["revenue","ytd_revenue","labor_cost_pct","profit"]' });
}

/** Waits for the screen titled `title` to have left its loading placeholder. */
async function screenShown(page, title) {
  await page.getByRole("heading", { level: 1, name: title, exact: true }).waitFor({ timeout: 15000 });
}

/** Opens a Know Your Numbers screen from the sidebar, unfolding the group when it is folded. */
async function openFromSidebar(page, label, title) {
  const nav = page.getByRole("navigation", { name: "Main" });
  const link = nav.getByRole("link", { name: label, exact: true });
  if ((await link.count()) === 0) await nav.getByRole("button", { name: "Know Your Numbers" }).click();
  await link.click();
  await screenShown(page, title);
}

const cardValue = (page, testId) => page.getByTestId(testId).locator(".stat-card__value").textContent();

/** The body rows of the table labelled `label`, each as its cells' texts. */
function tableRows(page, label) {
  return page.evaluate((name) => {
    const table = [...document.querySelectorAll("table")].find((t) => t.getAttribute("aria-label") === name);
    return table ? [...table.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)) : null;
  }, label);
}

/**
 * The chart's tooltip for each of `labels` in turn, as a keyboard user reads it: focusing the chart
 * shows its first month, each right arrow the next. Answers each month's tooltip items' texts, in
 * name order.
 */
async function chartByKeyboard(scope, labels) {
  const chart = scope.getByRole("application");
  const tooltip = scope.locator(".recharts-tooltip-wrapper");
  const points = [];
  for (let i = 0; i < labels.length; i++) {
    await chart.press(i === 0 ? "ArrowLeft" : "ArrowRight");
    await tooltip.getByText(labels[i], { exact: true }).waitFor({ timeout: 5000 });
    const items = tooltip.locator(".recharts-tooltip-item");
    const texts = [];
    for (let k = 0; k < (await items.count()); k++) texts.push((await items.nth(k).textContent()).replace(/\s+/g, " ").trim());
    points.push(texts.sort());
  }
  return points;
}

describe(`the same figures on every screen in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("a year of 144 transactions: year to date, labour share and monthly revenue agree everywhere", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const ledger = workedLedger();
      await seed(host, ledger);
      assert.equal((await must(page, "get_transactions", { limit: 1000 })).length, 144);
      const labels = ledger.months.map((m) => m.label);
      const ytd = money(ledger.ytdRevenue);
      const share = percent(ledger.laborShare);
      assert.equal(share, "20.0%");

      // Dashboard.
      await page.goto(`${host.origin}/dashboard`);
      await page.locator('[data-metric="ytd_revenue"]').waitFor({ timeout: 15000 });
      assert.equal(await page.locator('[data-metric="ytd_revenue"] .metric-card__value').textContent(), ytd);
      assert.equal(await page.locator('[data-metric="labor_cost_pct"] .metric-card__value').textContent(), share);
      assert.equal(await page.locator('[data-metric="revenue"] .metric-card__value').textContent(), money(12000));
      await page.locator('[data-metric="revenue"]').click();
      const detail = page.getByRole("dialog", { name: "Revenue" });
      const dashboardSeries = await chartByKeyboard(detail, labels);
      assert.deepEqual(dashboardSeries, ledger.months.map((m) => [`Revenue : ${money(m.revenue)}`]));
      await detail.getByRole("button", { name: "Close" }).first().click();
      await detail.waitFor({ state: "detached" });

      // Revenue: the year to date, and every month of the year in the breakdown, newest first.
      await openFromSidebar(page, "Revenue & Sales", "Revenue & Sales");
      assert.equal(await cardValue(page, "revenue-ytd"), ytd);
      assert.deepEqual(
        await tableRows(page, "Monthly Breakdown"),
        [...ledger.months].reverse().map((m) => [m.label, money(m.revenue), "12"]),
      );

      // Profitability and cash flow: the same year to date and the same months.
      await openFromSidebar(page, "Profitability", "Profitability");
      assert.match(await page.getByTestId("ytd-pl").textContent(), new RegExp(`^Revenue${ytd.replace(/[$.]/g, "\\$&")}`));
      assert.deepEqual(
        (await tableRows(page, "Monthly P&L")).map((r) => r.slice(0, 2)),
        [...ledger.months].reverse().map((m) => [m.label, money(m.revenue)]),
      );
      await openFromSidebar(page, "Cash Flow", "Cash Flow");
      assert.match(await page.getByTestId("ytd-cash").textContent(), new RegExp(`^Total Cash In${ytd.replace(/[$.]/g, "\\$&")}`));
      assert.deepEqual(
        (await tableRows(page, "Monthly Cash Flow table")).map((r) => r.slice(0, 2)),
        [...ledger.months].reverse().map((m) => [m.label, money(m.revenue)]),
      );

      // Labour costs: the same share, and the chart's revenue month by month beside the wages.
      await openFromSidebar(page, "Labor Costs", "Labor Costs");
      assert.equal(await cardValue(page, "labor-share"), share);
      assert.equal(await cardValue(page, "labor-wages"), money(15600));
      const laborChart = page.locator("section.panel").filter({ has: page.getByRole("heading", { name: "Labor Cost % vs Revenue" }) });
      const laborSeries = await chartByKeyboard(laborChart, labels);
      assert.deepEqual(laborSeries, ledger.months.map((m) => [
        `Labor % : ${((m.wages / m.revenue) * 100).toFixed(1)}%`, `Revenue : ${money(m.revenue)}`, `Wages : ${money(m.wages)}`,
      ]));

      // Benchmarks: the same share, and ratios of the whole year's revenue.
      await openFromSidebar(page, "Key Metrics", "Key Metrics & Benchmarks");
      const benchmark = async (key) => [
        await page.getByTestId(`benchmark-${key}`).getByTestId("value").textContent(),
        await page.getByTestId(`benchmark-${key}`).locator(".band-label").textContent(),
      ];
      // Against trades: every ratio on the good side, each badge saying which side of the average.
      assert.deepEqual(await benchmark("labor_cost"), [share, "Lower than average"]);
      assert.deepEqual(await benchmark("gross_margin"), ["93.8%", "Higher than average"]);
      assert.deepEqual(await benchmark("net_margin"), ["73.8%", "Higher than average"]);
      assert.deepEqual(await benchmark("opex_ratio"), ["6.2%", "Lower than average"]);
      for (const key of ["labor_cost", "gross_margin", "net_margin", "opex_ratio"])
        assert.equal(await page.getByTestId(`benchmark-${key}`).getAttribute("data-status"), "good", key);

      if (screenshotDir) await screenshots(page, host);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  // A year of a real business: averages over the days it covers, and labels that say what they compute.
  it("the monthly spend, the runway and its warning, the margin change and the customer figures say what they compute", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const today = new Date();
      const seeded = await seedRealisticBusiness(host.invoke, { today });
      const all = await must(page, "get_transactions", { limit: 100000 });
      const spent = all.filter((t) => t.type !== "income" && t.type !== "revenue").reduce((sum, t) => sum + Math.abs(t.amount), 0);
      // A year up to today, whatever calendar months it touches (thirteen, the first a few days). Its
      // records span the days from the first to the last one that has a transaction: 365, or a day or
      // two fewer where the seeded year starts or ends on a quiet day.
      const days = new Set(all.map((t) => t.date.slice(0, 10)));
      const first = [...days].sort()[0];
      const last = [...days].sort().at(-1);
      const span = Math.round((Date.parse(last) - Date.parse(first)) / 86400000) + 1;
      assert.ok(span >= 360 && span <= 365, `a year of records, not ${span} days`);
      const perMonth = spent / (span / (365.25 / 12));
      const named = (iso) => {
        const [y, m, d] = iso.split("-").map(Number);
        return `${d} ${monthNames[m - 1]} ${y}`;
      };
      const periodText = `Averaged over the ${span} days of records from ${named(first)} to ${named(last)}.`;

      // Cash flow: the active accounts' balance over that spend, rounded down, and its band from the figure shown.
      await page.goto(`${host.origin}/know-your-numbers/cash-flow`);
      await screenShown(page, "Cash Flow");
      const balance = seeded.bankAccounts.reduce((sum, a) => sum + a.current_balance, 0);
      const runway = Math.floor((balance / perMonth) * 10) / 10;
      const runwayText = (await page.getByTestId("runway").innerText()).replace(/\s+/g, " ");
      assert.equal(runwayText,
        `At your average monthly spend of ${money(perMonth)}, your current bank balance covers approximately ${runway.toFixed(1)} months of operations.`);
      const band = runway >= 6 ? "good" : runway >= 3 ? "caution" : "critical";
      assert.equal(await page.getByTestId("runway").getAttribute("data-band"), band);
      assert.equal(await page.getByText("This is below the recommended 3-month minimum.", { exact: false }).count(), band === "critical" ? 1 : 0);
      assert.equal(await page.getByTestId("runway-period").textContent(), periodText);

      // Profitability: the break-even rests on the same monthly spend; the margin change is in points.
      await openFromSidebar(page, "Profitability", "Profitability");
      // and it is that spend plus the month's labour, named as such.
      const breakEven = (await page.getByTestId("break-even").innerText()).replace(/\s+/g, " ");
      const sum = /^You need (\$[\d,.]+) in monthly revenue to break even: your average monthly expenses of (\$[\d,.]+) plus labor costs of (\$[\d,.]+) a month/.exec(breakEven);
      assert.ok(sum, breakEven);
      assert.equal(sum[2], money(perMonth));
      const cents = (shown) => Math.round(Number(shown.replace(/[$,]/g, "")) * 100);
      assert.ok(Math.abs(cents(sum[1]) - cents(sum[2]) - cents(sum[3])) <= 1, breakEven);
      assert.equal(await page.getByTestId("break-even-period").textContent(), periodText);
      const marginLine = await page.getByTestId("gross-margin").locator(".change-mark").textContent();
      assert.match(marginLine, /^\d+\.\d pts vs last month \(-?\d+\.\d% → -?\d+\.\d%\)$/);

      // Customers: twenty customers, the top four are a fifth of them; one average per customer, here and in Data Sources.
      const lifetime = (await must(page, "get_customers")).reduce((sum, c) => sum + c.lifetime_value, 0);
      const average = money(lifetime / seeded.customers.length);
      await openFromSidebar(page, "Customers", "Customers");
      assert.equal(await cardValue(page, "customers-average"), average);
      assert.match((await page.getByTestId("concentration").innerText()).replace(/\s+/g, " "),
        /^Your top 4 customers \(20\.0% of total\) account for \d+\.\d% of your customers' revenue\./);

      // Key Metrics: the gross margin says what it subtracts; every badge says which side of the average.
      await openFromSidebar(page, "Key Metrics", "Key Metrics & Benchmarks");
      assert.equal(await page.getByTestId("benchmark-gross_margin").locator(".benchmark-card__desc").textContent(),
        "Revenue minus all recorded expenses, before payroll");
      for (const key of ["gross_margin", "net_margin", "labor_cost", "opex_ratio"]) {
        const card = page.getByTestId(`benchmark-${key}`);
        const [value, avg] = (await card.locator(".benchmark-card__values strong").allTextContents()).map((t) => parseFloat(t));
        const badge = await card.locator(".band-label").textContent();
        assert.match(badge, value > avg ? /igher than average$/ : value < avg ? /ower than average$/ : /^Same as average$/, key);
      }

      await page.goto(`${host.origin}/data-sources`);
      await page.getByRole("tab", { name: "Customers" }).click();
      await page.getByRole("table", { name: "Customers" }).waitFor({ timeout: 15000 });
      const tabFigure = (label) => page.locator(".import-tab-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await tabFigure("Lifetime Value/Customer"), average);
      assert.equal(await tabFigure("Total Lifetime Value"), money(lifetime));

      if (screenshotDir) await realBusinessScreenshots(page, host);
    } finally {
      await context.close();
      await host.stop();
    }
  });
});

/**
 * Each screen at the two widths the product is used at, as PREFIX-NAME-WIDTH.png; `ready` waits
 * until the screen is drawn, and `below` names a part under the first view to be pictured too.
 */
async function screenshotsAtBothWidths(page, host, prefix, screens) {
  const { mkdirSync } = await import("node:fs");
  const { join } = await import("node:path");
  mkdirSync(screenshotDir, { recursive: true });
  for (const width of [1280, 1024]) {
    await page.setViewportSize({ width, height: 900 });
    for (const { name, path, ready, below } of screens) {
      await page.goto(`${host.origin}${path}`);
      await ready();
      await page.screenshot({ path: join(screenshotDir, `${prefix}-${name}-${width}.png`), fullPage: true });
      if (below) {
        await page.getByTestId(below).evaluate((el) => el.scrollIntoView({ block: "center" }));
        await page.screenshot({ path: join(screenshotDir, `${prefix}-${name}-${below}-${width}.png`) });
      }
    }
  }
}

/** A Know Your Numbers screen, drawn once its title shows and its first chart has its shapes. */
const analysisScreen = (page, name, path, title, below) => ({
  name, path, below,
  ready: async () => {
    await screenShown(page, title);
    // Charts draw after their container is measured.
    await page.locator(".recharts-surface").first().waitFor();
  },
});

/** The four screens over the worked ledger. */
const screenshots = (page, host) => screenshotsAtBothWidths(page, host, "figures", [
  {
    name: "dashboard", path: "/dashboard",
    ready: async () => {
      await page.locator('[data-metric="ytd_revenue"]').waitFor({ timeout: 15000 });
      const dismiss = page.getByRole("button", { name: "Dismiss tip" });
      if (await dismiss.count()) await dismiss.click();
    },
  },
  analysisScreen(page, "revenue", "/know-your-numbers/revenue", "Revenue & Sales"),
  analysisScreen(page, "labor-costs", "/know-your-numbers/labor-costs", "Labor Costs"),
  analysisScreen(page, "benchmarks", "/know-your-numbers/benchmarks", "Key Metrics & Benchmarks"),
]);

/** The screens whose figures and labels the real business checks; the monthly averages sit below the first view. */
const realBusinessScreenshots = (page, host) => screenshotsAtBothWidths(page, host, "business", [
  analysisScreen(page, "cash-flow", "/know-your-numbers/cash-flow", "Cash Flow", "runway"),
  analysisScreen(page, "profitability", "/know-your-numbers/profitability", "Profitability", "break-even"),
  analysisScreen(page, "customers", "/know-your-numbers/customers", "Customers"),
  analysisScreen(page, "labor-costs", "/know-your-numbers/labor-costs", "Labor Costs"),
  analysisScreen(page, "benchmarks", "/know-your-numbers/benchmarks", "Key Metrics & Benchmarks"),
  {
    name: "data-sources-customers", path: "/data-sources",
    ready: async () => {
      await page.getByRole("tab", { name: "Customers" }).click();
      await page.getByRole("table", { name: "Customers" }).waitFor({ timeout: 15000 });
    },
  },
]);
