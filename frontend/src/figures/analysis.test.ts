import { describe, expect, it } from "vitest";
import {
  averagePerCustomerLabel, averagePeriodText, breakEvenStanding, breakEvenText, cashFlowFigures, concentrationLead, customerActivity, customerConcentration,
  customerFigures, customerValue, expenseCategories, marginChange, marginChangeText, newCustomerThreshold,
  profitabilityFigures, revenueFigures, runwayBand, shownRunway,
} from "./analysis";
import {
  benchmarkFigures, benchmarkStatus, benchmarksFor, comparedWithAverage, opportunityQuestion, wholePercent,
} from "./benchmarks";
import { daysPerMonth } from "./figures";
import { formatMoney } from "../lib/format";
import type { CustomerRecord, TransactionRecord } from "./records";

const now = new Date(2026, 2, 15, 12); // 15 March 2026, local clock
const tx = (date: string, type: string, amount: number, extra: Partial<TransactionRecord> = {}): TransactionRecord => ({
  date, type, amount, ...extra,
});
const customer = (name: string, lifetime_value: number, over: Partial<CustomerRecord> = {}): CustomerRecord => ({
  id: name, name, lifetime_value, transaction_count: 1, first_transaction_date: null, last_transaction_date: null, ...over,
});

describe("runway bands", () => {
  it.each([
    [6.0, "good"],
    [12, "good"],
    [5.999, "caution"],
    [3.0, "caution"],
    [2.95, "critical"],
    [0, "critical"],
    [-4, "critical"],
  ])("%d months is %s", (months, band) => expect(runwayBand(months)).toBe(band));

  // The runway as shown, rounded down to a tenth, gives the band: the sentence and its warning agree.
  it.each([
    [2.95, 2.9, "critical"],
    [2.9999, 2.9, "critical"],
    [3.0, 3.0, "caution"],
    [0.3 * 10, 3.0, "caution"],
    [5.99, 5.9, "caution"],
    [6.0, 6.0, "good"],
    [-1.25, -1.3, "critical"],
  ])("a runway of %d months shows as %d, %s", (months, shown, band) => {
    expect(shownRunway(months)).toBe(shown);
    expect(runwayBand(shownRunway(months))).toBe(band);
  });

  it("runway is the active balance over the average monthly spend, none without an active account", () => {
    // Under a month of records: the 2000 spent is the month's spend.
    const txs = [tx("2026-03-02", "expense", 1000), tx("2026-03-10", "expense", 1000)];
    const accounts = [
      { is_active: true, current_balance: 5000 },
      { is_active: false, current_balance: 1e6 },
      { is_active: true, current_balance: 900 },
    ];
    const figures = cashFlowFigures(txs, accounts, now);
    expect(figures.balance).toBe(5900);
    expect(figures.avgMonthlySpend).toBe(2000);
    // 2.95 months: shown as 2.9, below the three-month line with its warning.
    expect(figures.runway).toBe(2.9);
    expect(figures.band).toBe("critical");
    expect(cashFlowFigures(txs, [{ is_active: false, current_balance: 5 }], now)).toMatchObject({ balance: null, runway: null, empty: false });
    expect(cashFlowFigures([], [], now).empty).toBe(true);
  });

  it("a partial first month counts by its days: profitability and cash flow divide by the same months", () => {
    // 26 Dec 2025 to 14 Mar 2026 is 79 days, 2.6 months; counting the months touched would make it 4.
    const txs = [
      tx("2025-12-26", "expense", 400),
      tx("2026-01-01", "expense", 3000),
      tx("2026-02-01", "expense", 3000),
      tx("2026-03-01", "expense", 3000),
      tx("2026-03-14", "income", 12000),
    ];
    const months = 79 / daysPerMonth;
    const cash = cashFlowFigures(txs, [{ is_active: true, current_balance: 20000 }], now);
    const profit = profitabilityFigures(txs, [], [], now);
    expect(cash.avgMonthlySpend).toBeCloseTo(9400 / months, 9);
    expect(profit.avgMonthlyExpenses).toBe(cash.avgMonthlySpend);
    expect(cash.runway).toBe(shownRunway(20000 / (9400 / months)));
    expect(profit.breakEven?.revenue).toBeCloseTo(9400 / months, 6);
    expect(averagePeriodText(cash.period!)).toBe("Averaged over the 79 days of records from 26 Dec 2025 to 14 Mar 2026.");
  });

  it.each([
    [["2026-03-02", "2026-03-10"], "The records cover 9 days (2 Mar 2026 to 10 Mar 2026), counted as one month."],
    [["2026-03-02"], "The records cover 1 day (2 Mar 2026), counted as one month."],
  ])("under a month of records %j says so", (dates, text) => {
    expect(averagePeriodText(cashFlowFigures(dates.map((d) => tx(d, "expense", 5)), [], now).period!)).toBe(text);
  });

  it("net change from −100 last month to 50 this month is a rise of 150%", () => {
    const figures = cashFlowFigures(
      [tx("2026-02-02", "expense", 100), tx("2026-03-02", "income", 50)],
      [],
      now,
    );
    expect(figures.net).toBe(50);
    expect(figures.change).toBe(1.5);
  });
});

describe("customer concentration", () => {
  it.each([
    // lifetime values → top n, share, high
    [[100, 0, 0, 0, 0], 1, 1, true],
    [[50, 10, 10, 10, 10, 10], 2, 0.6, false],
    [[500], 1, 1, true],
    [[80, 5, 5, 5, 5], 1, 0.8, false],
    [[8001, 500, 500, 499, 500], 1, 0.8001, true],
    [[0, 0], 1, 0, false],
    [[], 1, 0, false],
  ])("%j: top %d hold %d", (values, count, share, high) => {
    const result = customerConcentration(values.map((v) => ({ lifetime_value: v })));
    expect(result.count).toBe(count);
    expect(result.share).toBeCloseTo(share, 9);
    expect(result.high).toBe(high);
  });

  // customers → the sentence's lead: the share is of the customers counted, the verb agrees with it.
  it.each([
    [1, "Your top 1 customer (100.0% of total) accounts for"],
    [3, "Your top 1 customer (33.3% of total) accounts for"],
    [5, "Your top 1 customer (20.0% of total) accounts for"],
    [6, "Your top 2 customers (33.3% of total) account for"],
    [10, "Your top 2 customers (20.0% of total) account for"],
  ])("%d customers: %s", (n, lead) => {
    expect(concentrationLead(customerConcentration(Array.from({ length: n }, () => ({ lifetime_value: 10 }))))).toBe(lead);
  });

  it("after a bank import, money that belongs to no customer is in no customer's average; one average on every screen", () => {
    const list = [customer("A", 300), customer("B", 100)];
    const bankLines = [tx("2026-03-01", "income", 10000), tx("2026-03-02", "income", 300, { customer_id: "A" })];
    expect(customerValue(list)).toEqual({ count: 2, total: 400, average: 200 });
    expect(customerFigures(list, bankLines, now).avgLifetimeValue).toBe(200);
    expect(customerValue([])).toEqual({ count: 0, total: 0, average: 0 });
    expect(averagePerCustomerLabel).toBe("Lifetime Value/Customer");
  });

  it("new customers start three calendar months back, on the month's first day", () => {
    const threshold = newCustomerThreshold(now);
    expect(threshold).toBe("2025-12");
    const list = [
      customer("new", 10, { first_transaction_date: "2026-01-20", transaction_count: 1 }),
      // The month's first day counts, in every time zone: a date is no instant.
      customer("first day", 10, { first_transaction_date: "2025-12-01", transaction_count: 3 }),
      customer("the day before", 10, { first_transaction_date: "2025-11-30", transaction_count: 1 }),
      customer("returning", 10, { first_transaction_date: "2025-06-01", transaction_count: 2 }),
      customer("one-off", 10, { first_transaction_date: "2025-06-01", transaction_count: 1 }),
      customer("unknown", 10),
    ];
    expect(customerFigures(list, [], now)).toMatchObject({ newCount: 2, returningCount: 1, total: 6 });
  });

  it("activity counts distinct non-empty customers per month", () => {
    const rows = customerActivity([
      tx("2026-03-01", "income", 10, { customer_id: "a" }),
      tx("2026-03-02", "income", 20, { customer_id: "a" }),
      tx("2026-03-03", "revenue", 5, { customer_id: "b" }),
      tx("2026-03-04", "income", 5, { customer_id: "" }),
      tx("2026-03-05", "expense", 5, { customer_id: "c" }),
      tx("2026-02-05", "income", 7, { customer_id: null }),
    ]);
    expect(rows).toEqual([
      { month: "2026-02", label: "Feb 2026", revenue: 7, activeCustomers: 0 },
      { month: "2026-03", label: "Mar 2026", revenue: 40, activeCustomers: 2 },
    ]);
  });

  it("ranks by lifetime value keeping loaded order on ties and cuts long names", () => {
    const list = [customer("B", 5), customer("An exceptionally long customer name", 9), customer("C", 5)];
    const figures = customerFigures(list, [tx("2026-03-01", "income", -90)], now);
    expect(figures.table.map((c) => c.name)).toEqual(["An exceptionally long customer name", "B", "C"]);
    expect(figures.topChart[0].name).toBe("An exceptionally lon...");
    expect(figures.avgLifetimeValue).toBeCloseTo(19 / 3, 12);
  });
});

describe("expense categories", () => {
  it("adds sizes by category, empty ones as Uncategorized, ties in order of first appearance", () => {
    const cats = expenseCategories([
      tx("2026-03-03", "expense", -30, { category: "rent" }),
      tx("2026-03-02", "expense", 50, { category: "" }),
      tx("2026-03-02", "income", 500, { category: "sales" }),
      tx("2026-03-01", "fee", 20, { category: "cost_of_goods_sold" }),
      tx("2026-03-01", "expense", 20, { category: null }),
      tx("2026-02-01", "expense", 70, { category: "wages" }),
    ]);
    expect(cats.map((c) => [c.label, c.amount])).toEqual([
      ["Uncategorized", 70],
      ["Wages", 70],
      ["Rent", 30],
      ["Cost Of_goods_sold", 20],
    ]);
    expect(cats[2].share).toBeCloseTo(30 / 190);
  });
});

describe("revenue and profitability", () => {
  const txs = [
    tx("2026-03-05", "income", 1000),
    tx("2026-03-06", "expense", 400),
    tx("2026-02-05", "income", 500),
    tx("2026-02-06", "expense", 500),
    tx("2025-12-20", "revenue", 300),
  ];

  it("revenue: this month, change and year to date", () => {
    const r = revenueFigures(txs, [], now);
    expect(r).toMatchObject({ empty: false, thisMonth: 1000, change: 1, ytd: 1500, year: 2026 });
    expect(r.table.map((m) => [m.label, m.txCount])).toEqual([["Mar 2026", 2], ["Feb 2026", 2], ["Dec 2025", 1]]);
    expect(revenueFigures([tx("2026-03-01", "expense", 5)], [], now).empty).toBe(true);
    expect(revenueFigures([tx("2026-01-01", "income", 5)], [], now).change).toBeNull();
  });

  it("profitability: totals, margins, labour and break-even", () => {
    const runs = [{ total_gross_wages: 200, payment_date: "2026-02-28" }, { total_gross_wages: 50, payment_date: "2025-12-15" }];
    const p = profitabilityFigures(txs, [], runs, now);
    expect(p.grossProfit).toBe(900);
    expect(p.grossMargin).toBeCloseTo(0.5);
    expect(p.netProfit).toBe(650);
    expect(p.netMargin).toBeCloseTo(650 / 1800);
    // 20 Dec 2025 to 6 Mar 2026: 77 days of records.
    expect(p.period?.days).toBe(77);
    expect(p.avgMonthlyExpenses).toBeCloseTo(900 / (77 / daysPerMonth), 9);
    // Only the run paid within those days counts, over the same months as the expenses.
    expect(p.breakEven).toMatchObject({ expenses: p.avgMonthlyExpenses, laborEstimated: false });
    expect(p.breakEven?.labor).toBeCloseTo(200 / (77 / daysPerMonth), 9);
    expect(p.breakEven?.revenue).toBeCloseTo(1100 / (77 / daysPerMonth), 9);
    // The year's summary is the year's alone: last year's pay run is in no line of it.
    expect(p.ytd).toEqual({ revenue: 1500, expenses: 900, profit: 600, labor: 200, net: 400 });
    // This month's margin 0.6 against last month's 0: 60 points up.
    expect(p.marginChange).toEqual({ from: 0, to: 0.6, points: 60 });
    expect(p.chart.map((m) => m.margin)).toEqual([100, 0, 60]);
  });

  it("revenue without expenses or labour: 100% margins and a break-even of 0", () => {
    const p = profitabilityFigures([tx("2026-03-01", "income", 100)], [], [], now);
    expect(p).toMatchObject({ grossMargin: 1, netMargin: 1, breakEven: { revenue: 0 } });
    expect(breakEvenStanding(p.thisMonthRevenue, p.breakEven!.revenue)).toEqual({ above: true });
    const b = benchmarkFigures(null, [tx("2026-03-01", "income", 100)], [], []);
    expect(b.rows.map((r) => r.value)).toEqual([1, 1, 0, 0]);
  });

  it("without recorded wages, the year's labour is the monthly estimate for each month so far", () => {
    const salaried = { status: "active", pay_rate: 120000, pay_frequency: "salary", employment_type: "full-time", casual_loading_rate: null };
    const p = profitabilityFigures(txs, [salaried], [{ total_gross_wages: 0, payment_date: "2026-01-31" }], now);
    expect(p.labor).toBe(120000);
    expect(p.ytd).toMatchObject({ labor: 30000, net: 600 - 30000 });
  });

  // this month's and last month's revenue and expenses → points, line
  it.each([
    [[1000, 489], [1000, 630], 14.1, "14.1 pts vs last month (37.0% → 51.1%)"],
    [[1000, 630], [1000, 489], -14.1, "14.1 pts vs last month (51.1% → 37.0%)"],
    // The points are those of the two margins as shown: 37.0% to 51.2% is 14.2.
    [[100000, 48849], [100000, 62951], 14.2, "14.2 pts vs last month (37.0% → 51.2%)"],
    [[1000, 500], [1000, 500], 0, "0.0 pts vs last month (50.0% → 50.0%)"],
    [[1000, 1500], [1000, 500], -100, "100.0 pts vs last month (50.0% → -50.0%)"],
  ])("margin change of %j against %j is %d points", ([r, x], [lr, lx], points, line) => {
    const change = marginChange({ revenue: r, expenses: x }, { revenue: lr, expenses: lx });
    expect(change?.points).toBe(points);
    expect(marginChangeText(change!)).toBe(line);
  });

  it("a month without revenue has no margin to compare", () => {
    expect(marginChange({ revenue: 1000, expenses: 10 }, { revenue: 0, expenses: 400 })).toBeNull();
    expect(marginChange({ revenue: 0, expenses: 0 }, { revenue: 1000, expenses: 400 })).toBeNull();
  });

  it("expenses without revenue: the break-even is the expenses, no margin needed", () => {
    expect(profitabilityFigures([tx("2026-03-01", "expense", 100)], [], [], now).breakEven?.revenue).toBe(100);
    expect(profitabilityFigures([], [], [], now).breakEven).toBeNull();
  });

  // A month whose revenue is twice its expenses is above break-even, whatever its margin: the
  // revenue needed is what the month costs, not those costs divided by a margin that took them off.
  const salaried = (pay_rate: number) => ({ status: "active", pay_rate, pay_frequency: "salary", employment_type: "full-time", casual_loading_rate: null });
  it.each([
    // [label, expenses this month, employees, pay runs, break-even, standing, sentence]
    ["no labour", 2401.54, [], [], 2401.54, "above break-even",
      "You need $2,401.54 in monthly revenue to break even: your average monthly expenses."],
    ["recorded wages", 2000, [], [{ total_gross_wages: 1000, payment_date: "2026-03-05" }], 3000, "above break-even",
      "You need $3,000.00 in monthly revenue to break even: your average monthly expenses of $2,000.00 plus labor costs of $1,000.00 a month."],
    ["estimated wages", 2000, [salaried(36000)], [], 5000, "$1,000.00 below break-even",
      "You need $5,000.00 in monthly revenue to break even: your average monthly expenses of $2,000.00 plus labor costs of $3,000.00 a month (estimated from pay rates)."],
    ["wages paid outside the records' days", 2000, [], [{ total_gross_wages: 9000, payment_date: "2025-06-30" }], 2000, "above break-even",
      "You need $2,000.00 in monthly revenue to break even: your average monthly expenses."],
  ])("revenue twice the expenses, %s", (_, expenses, employees, runs, breakEven, standing, sentence) => {
    const month = [tx("2026-03-01", "income", 2 * expenses), tx("2026-03-10", "expense", expenses)];
    const p = profitabilityFigures(month, employees, runs, now);
    expect(p.breakEven?.revenue).toBeCloseTo(breakEven, 9);
    const s = breakEvenStanding(p.thisMonthRevenue, p.breakEven!.revenue);
    expect(s.above ? "above break-even" : `${formatMoney(s.shortfall)} below break-even`).toBe(standing);
    expect(breakEvenText(p.breakEven!).map((part) => part.text).join("")).toBe(sentence);
  });

  it.each([
    [1000, 1000, { above: true }],
    [999.996, 1000, { above: true }],
    [999.99, 1000, { above: false, shortfall: 0.01 }],
    [0, 0, { above: true }],
  ])("this month's %d against a break-even of %d", (revenue, breakEven, standing) => {
    expect(breakEvenStanding(revenue, breakEven)).toEqual(standing);
  });
});

describe("benchmarks", () => {
  it.each([
    ["hospitality", "hospitality", 0.65],
    ["trades", "trades", 0.45],
    ["restaurant", "other", 0.55],
    ["", "other", 0.55],
    [null, "other", 0.55],
    ["toString", "other", 0.55],
  ])("industry %s compares with %s", (industry, _, gross) => {
    const rows = benchmarksFor(industry);
    expect(rows.map((r) => r.key)).toEqual(["gross_margin", "net_margin", "labor_cost", "opex_ratio"]);
    expect(rows[0].industryAvg).toBe(gross);
  });

  it.each([
    ["gross_margin", 0.6, 0.65, "bad"],
    ["gross_margin", 0.61, 0.65, "warning"],
    ["gross_margin", 0.65, 0.65, "good"],
    ["net_margin", 0.2, 0.1, "good"],
    ["labor_cost", 0.32, 0.32, "good"],
    ["labor_cost", 0.36, 0.32, "warning"],
    ["labor_cost", 0.37, 0.32, "bad"],
    ["opex_ratio", 0.1, 0.3, "good"],
  ] as const)("%s %d against %d is %s", (key, value, avg, status) => expect(benchmarkStatus(key, value, avg)).toBe(status));

  it("the biggest opportunity is the largest gap among rows that fall short", () => {
    // R 1000, X 400, L 500 (pay runs): gross 0.6, net 0.1, labour 0.5, opex 0.4 against hospitality.
    const b = benchmarkFigures(
      { name: "Cafe", industry: "hospitality", country: "AU" },
      [tx("2026-03-01", "income", 1000), tx("2026-03-02", "expense", 400)],
      [],
      [{ total_gross_wages: 500 }],
    );
    expect(b.rows.map((r) => r.status)).toEqual(["bad", "good", "bad", "bad"]);
    // The badge says how each value stands; a labour cost far above the average is higher, not "below".
    expect(b.rows.map((r) => r.compared)).toEqual([
      "Lower than average", "Slightly higher than average", "Higher than average", "Higher than average",
    ]);
    expect(b.opportunity?.key).toBe("labor_cost");
    expect(b.chart[2]).toEqual({ metric: "Labor Cost %", value: 50, industry: 32 });
    expect(benchmarkFigures(null, [], [], []).empty).toBe(true);
  });

  it.each([
    [0.388, "Higher than average"],
    [-0.15, "Lower than average"],
    [0.05, "Higher than average"],
    [-0.05, "Lower than average"],
    [0.0499, "Slightly higher than average"],
    [-0.01, "Slightly lower than average"],
    [0, "Same as average"],
  ])("a gap of %d reads %s", (gap, text) => expect(comparedWithAverage(gap)).toBe(text));

  it("the gross margin says what it subtracts, in every industry", () => {
    for (const industry of ["hospitality", "trades", "professional_services", "retail", "other"]) {
      expect(benchmarksFor(industry)[0]).toMatchObject({ metric: "Gross Margin", description: "Revenue minus all recorded expenses, before payroll" });
    }
  });

  it("whole percents round halves upward", () => {
    expect([0.145, 0.065, 0.3049, -0.005].map(wholePercent)).toEqual([15, 7, 30, -0]);
  });

  it("the chat question names the metric as a URI component", () => {
    expect(opportunityQuestion("Labor Cost %")).toBe(
      "/chat?q=My+Labor%20Cost%20%25+is+underperforming+compared+to+industry+benchmarks.+What+can+I+do+to+improve+it",
    );
  });
});
