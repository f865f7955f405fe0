// Browser tests of the six analysis screens under Know Your Numbers: Chromium
// against the real back end over the loopback host, records created through
// the back end's own commands. Each screen is seen loading, empty and filled;
// the filled figures are worked out by hand from the records below.
//
// VANTREL_SCREENSHOT_DIR, when set, receives a screenshot of each filled
// screen at the window's size, 1280 × 850.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  chromiumOnly, missing, must, runOrSkip, screenshot, signedInPage as harnessSignedInPage, startHost, startSuite,
  targetName,
} from "./harness.mjs";

let suite;

const signedInPage = (host) => harnessSignedInPage(suite, host);

const pad = (n) => String(n).padStart(2, "0");
function dateMonthsBack(monthsBack, day) {
  const now = new Date();
  const d = new Date(now.getFullYear(), now.getMonth() - monthsBack, day);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}
// Last month counts towards the year to date unless this is January.
const lastMonthInYear = new Date().getMonth() > 0;

const screens = [
  {
    path: "/know-your-numbers/revenue", title: "Revenue & Sales", cards: 3,
    empty: ["Track your income streams", "No revenue data yet", "Connect a data source or import transactions to see revenue insights."],
  },
  {
    path: "/know-your-numbers/expenses", title: "Expenses & Costs", cards: 4,
    empty: ["Track and categorize your spending", "No expense data yet", "Connect a data source to track your expenses."],
  },
  {
    path: "/know-your-numbers/profitability", title: "Profitability", cards: 4,
    empty: ["Understand your profit margins", "No data yet", "Connect a data source to see profitability insights."],
  },
  {
    path: "/know-your-numbers/cash-flow", title: "Cash Flow", cards: 4,
    empty: ["Track money moving in and out", "No cash flow data yet", "Connect a data source to track cash flow."],
  },
  {
    path: "/know-your-numbers/customers", title: "Customers", cards: 4,
    empty: ["Understand your customer base", "No customer data yet", "Connect a data source to see customer insights."],
  },
  {
    path: "/know-your-numbers/benchmarks", title: "Key Metrics & Benchmarks", cards: 4,
    empty: ["See how you compare to industry standards", "No data for benchmarking", "Connect a data source to compare your metrics against industry benchmarks."],
  },
];

async function openScreen(page, host, path) {
  await page.goto(`${host.origin}${path}`);
  await page.waitForURL((u) => u.pathname === path, { timeout: 15000 });
  await page.locator("h1.screen__title").waitFor({ timeout: 15000 });
}

const valueOf = (page, testId) => page.getByTestId(testId).locator(".stat-card__value").textContent();
const lineOf = (page, testId) => page.getByTestId(testId).locator(".stat-card__line").textContent();
const text = (page, testId) => page.getByTestId(testId).innerText();
/** The rows of the table labelled `label`, each as its cells' texts. */
const rowsOf = (page, label) =>
  page.getByRole("table", { name: label, exact: true }).locator("tbody tr")
    .evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));

describe(`analysis screens in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("each screen shows its skeleton while its requests are outstanding", chromiumOnly("holds the requests with page.route"), async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      // Hold every transaction list until the skeleton has been seen.
      let release;
      let held = new Promise((r) => (release = r));
      await page.route("**/ipc/invoke", async (route) => {
        if (JSON.parse(route.request().postData() ?? "{}").cmd === "get_transactions") await held;
        await route.continue();
      });
      for (const screen of screens) {
        await page.goto(`${host.origin}${screen.path}`);
        const skeleton = page.getByTestId("analysis-skeleton");
        await skeleton.waitFor({ timeout: 15000 });
        assert.equal(await skeleton.locator(".skeleton-grid > .skeleton-card").count(), screen.cards, screen.path);
        assert.equal((await skeleton.innerText()).trim(), "", "a skeleton shows no text");
        release();
        await skeleton.waitFor({ state: "detached", timeout: 15000 });
        held = new Promise((r) => (release = r));
      }
      release();
      await page.unroute("**/ipc/invoke");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("without records each screen shows its empty state and leads to the data sources", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      for (const { path, title, empty: [subtitle, heading, line] } of screens) {
        await openScreen(page, host, path);
        assert.equal(await page.locator("h1.screen__title").textContent(), title, path);
        assert.equal(await page.locator(".screen__subtitle").textContent(), subtitle, path);
        await page.getByRole("heading", { name: heading, exact: true }).waitFor();
        await page.getByText(line, { exact: true }).waitFor();
      }
      await page.getByRole("link", { name: "Connect Data Sources" }).click();
      await page.waitForURL((u) => u.pathname === "/data-sources");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("with two months of records each screen shows the figures worked out by hand", async (t) => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      const tx = (back, day, type, amount, category) => ["create_transaction", {
        date: dateMonthsBack(back, day), transactionType: type, amount, description: null, category,
      }];
      if (!(await runOrSkip(t, page, [
        // This month: in 3000; out 1200 rent and 300 cost of goods sold.
        tx(0, 1, "income", 3000, "sales"),
        tx(0, 1, "expense", -1200, "rent"),
        tx(0, 1, "expense", 300, "cost_of_goods_sold"),
        // Last month: in 2000, out 1500 rent.
        tx(1, 12, "income", 2000, "sales"),
        tx(1, 14, "expense", 1500, "rent"),
        ["create_bank_account", { input: { account_name: "Everyday", bank_name: null, account_number_last4: null, account_type: "business_checking", currency: null, current_balance: 9000, is_primary: true } }],
        ["create_customer", { name: "Acme Pty Ltd", email: null, phone: null, company: null }],
        ["create_customer", { name: "Beta Co", email: null, phone: null, company: null }],
        ["migrate_add_supabase_columns", {}],
        ["create_business_with_org", { supabaseOrgId: "org-test", supabaseUserId: "user-test", name: "Corner Store", industry: "retail", country: "AU", state: null }],
      ]))) return;
      const shot = (name) => screenshot(page, `analysis-${name}`);
      const ytd = (thisMonth, lastMonth) => thisMonth + (lastMonthInYear ? lastMonth : 0);
      const money = (n) => `${n < 0 ? "-" : ""}$${Math.abs(n).toLocaleString("en-AU", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
      // The days the records cover: last month's 12th to this month's 1st, both counted.
      const now = new Date();
      const [from, to] = [new Date(now.getFullYear(), now.getMonth() - 1, 12), new Date(now.getFullYear(), now.getMonth(), 1)];
      const named = (d) => `${d.getDate()} ${d.toLocaleString("en-AU", { month: "short" }).slice(0, 3)} ${d.getFullYear()}`;
      const days = Math.round((to - from) / 86400000) + 1;
      const periodText = `The records cover ${days} days (${named(from)} to ${named(to)}), counted as one month.`;

      // Revenue: 3000 against 2000 is +50%.
      await openScreen(page, host, "/know-your-numbers/revenue");
      assert.equal(await valueOf(page, "revenue-this-month"), "$3,000.00");
      assert.match(await lineOf(page, "revenue-this-month"), /50\.0% vs last month/);
      assert.equal(await valueOf(page, "revenue-growth"), "+50.0%");
      assert.equal(await valueOf(page, "revenue-ytd"), money(ytd(3000, 2000)));
      assert.equal(await lineOf(page, "revenue-ytd"), `${new Date().getFullYear()} year to date`);
      const months = await rowsOf(page, "Monthly Breakdown");
      assert.deepEqual(months.map((r) => r.slice(1)), [["$3,000.00", "3"], ["$2,000.00", "2"]]);
      assert.deepEqual((await rowsOf(page, "Top 5 Customers")).map((r) => r[0]).sort(), ["Acme Pty Ltd", "Beta Co"]);
      assert.equal(
        await page.getByRole("link", { name: "Ask Kavel" }).getAttribute("href"),
        "/chat?q=What+are+the+key+trends+in+my+revenue+data+and+how+can+I+grow+revenue",
      );
      await shot("revenue");

      // Expenses: 1500 both months, no change; rent 2700 (90%), goods 300 (10%).
      await openScreen(page, host, "/know-your-numbers/expenses");
      assert.equal(await valueOf(page, "expenses-this-month"), "$1,500.00");
      assert.equal(await valueOf(page, "expenses-change"), "+0.0%");
      assert.equal(await lineOf(page, "expenses-change"), "Decreased");
      assert.equal(await valueOf(page, "expenses-top"), "Rent");
      assert.equal(await lineOf(page, "expenses-top"), "$2,700.00");
      assert.deepEqual(await rowsOf(page, "Expenses by Category table"), [
        ["Rent", "$2,700.00", "90.0%"],
        ["Cost Of_goods_sold", "$300.00", "10.0%"],
      ]);
      await page.getByText("1 accounts").waitFor();
      assert.equal(await page.locator(".chat-prompt").count(), 0, "no chat link here");
      await shot("expenses");

      // Profitability: R 5000, X 3000, no labour; margins 0.5 now and 0.25 last month.
      await openScreen(page, host, "/know-your-numbers/profitability");
      assert.equal(await valueOf(page, "gross-profit"), "$2,000.00");
      assert.equal(await valueOf(page, "gross-margin"), "40.0%");
      // The figure covers all time; its change is this month's margin against last month's, in points.
      assert.equal(await lineOf(page, "gross-margin"), "All time25.0 pts vs last month (25.0% → 50.0%)");
      assert.equal(await valueOf(page, "net-profit"), "$2,000.00");
      assert.equal(await valueOf(page, "net-margin"), "40.0%");
      // The records span last month's 12th to this month's 1st, under a month: the 3000 spent is
      // one month's spend, not two half months of 1500. With no labour, that spend is the revenue
      // that breaks even, and this month's 3000 meets it.
      assert.equal(
        (await text(page, "break-even")).replace(/\s+/g, " "),
        "You need $3,000.00 in monthly revenue to break even: your average monthly expenses.",
      );
      assert.equal(await text(page, "break-even-period"), periodText);
      assert.equal((await text(page, "break-even-month")).replace(/\s+/g, " "), "This month's revenue: $3,000.00 — above break-even");
      assert.deepEqual((await rowsOf(page, "Monthly P&L")).map((r) => r.slice(1)), [
        ["$3,000.00", "$1,500.00", "$1,500.00", "50.0%"],
        ["$2,000.00", "$1,500.00", "$500.00", "25.0%"],
      ]);
      await shot("profitability");

      // Cash flow: net 1500 against 500 (+200%); 9000 over 3000 a month is 3.0 months, caution.
      await openScreen(page, host, "/know-your-numbers/cash-flow");
      assert.equal(await valueOf(page, "cash-in"), "$3,000.00");
      assert.equal(await valueOf(page, "cash-out"), "$1,500.00");
      assert.equal(await valueOf(page, "net-cash"), "$1,500.00");
      assert.match(await lineOf(page, "net-cash"), /200\.0% vs last month/);
      assert.equal(await valueOf(page, "bank-balance"), "$9,000.00");
      assert.equal(await lineOf(page, "bank-balance"), "1 active account");
      const runway = page.getByTestId("runway");
      assert.equal(await runway.getAttribute("data-band"), "caution");
      assert.match((await runway.innerText()).replace(/\s+/g, " "), /covers approximately 3\.0 months of operations\./);
      assert.equal(await page.getByText("This is below the recommended 3-month minimum.", { exact: false }).count(), 0);
      assert.equal(await text(page, "runway-period"), periodText);
      assert.deepEqual(await rowsOf(page, "Bank Accounts"), [["Everyday", "Business Checking", "$9,000.00"]]);
      await shot("cash-flow");

      // Customers: two with no lifetime value yet. The 5000 of revenue belongs to neither (no
      // transaction names a customer), so it is not spread over them.
      await openScreen(page, host, "/know-your-numbers/customers");
      assert.equal(await valueOf(page, "customers-total"), "2");
      assert.equal(await page.getByTestId("customers-average").locator(".stat-card__label").textContent(), "Lifetime Value/Customer");
      assert.equal(await valueOf(page, "customers-average"), "$0.00");
      assert.equal(await valueOf(page, "customers-new"), "0");
      assert.equal(await lineOf(page, "customers-new"), "0 returning");
      assert.equal(await valueOf(page, "customers-active"), "0");
      assert.equal(
        (await text(page, "concentration")).replace(/\s+/g, " "),
        "Your top 1 customer (50.0% of total) accounts for 0.0% of your customers' revenue.",
      );
      assert.deepEqual((await rowsOf(page, "All Customers")).map((r) => r.slice(1)), [
        ["$0.00", "0", "-", "-"],
        ["$0.00", "0", "-", "-"],
      ]);
      await shot("customers");

      // Benchmarks against retail: gross 40% (bad), net 40% (good), labour 0% (good), opex 60% (bad, the widest gap).
      await openScreen(page, host, "/know-your-numbers/benchmarks");
      assert.equal((await text(page, "business-line")).replace(/\s+/g, " "), "Corner Store · Retail | Australia");
      const statuses = {};
      for (const key of ["gross_margin", "net_margin", "labor_cost", "opex_ratio"]) {
        const card = page.getByTestId(`benchmark-${key}`);
        statuses[key] = [
          await card.getAttribute("data-status"), await card.getByTestId("value").textContent(), await card.locator(".band-label").textContent(),
        ];
      }
      // The badge says how the value compares; the status says whether that is good news.
      assert.deepEqual(statuses, {
        gross_margin: ["bad", "40.0%", "Lower than average"], net_margin: ["good", "40.0%", "Higher than average"],
        labor_cost: ["good", "0.0%", "Lower than average"], opex_ratio: ["bad", "60.0%", "Higher than average"],
      });
      assert.equal(
        await page.getByTestId("benchmark-gross_margin").locator(".benchmark-card__desc").textContent(),
        "Revenue minus all recorded expenses, before payroll",
      );
      assert.equal(
        (await text(page, "opportunity")).replace(/\s+/g, " "),
        "Your Operating Expense Ratio is 60.0% compared to the industry average of 35.0%.",
      );
      const ask = page.getByRole("link", { name: "Ask Kavel for suggestions" });
      assert.equal(
        await ask.getAttribute("href"),
        "/chat?q=My+Operating%20Expense%20Ratio+is+underperforming+compared+to+industry+benchmarks.+What+can+I+do+to+improve+it",
      );
      await shot("benchmarks");
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
