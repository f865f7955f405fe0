import { describe, expect, it } from "vitest";
import {
  cashFlowFigures, customerActivity, customerConcentration, customerFigures, expenseCategories, newCustomerThreshold,
  profitabilityFigures, revenueFigures, runwayBand,
} from "./analysis";
import { benchmarkFigures, benchmarkStatus, benchmarksFor, opportunityQuestion, wholePercent } from "./benchmarks";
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

  it("runway is the active balance over the average monthly spend, none without an active account", () => {
    const txs = [tx("2026-02-10", "expense", 1000), tx("2026-03-10", "expense", 1000)];
    const accounts = [
      { is_active: true, current_balance: 2000 },
      { is_active: false, current_balance: 1e6 },
      { is_active: true, current_balance: 950 },
    ];
    const figures = cashFlowFigures(txs, accounts, now);
    expect(figures.balance).toBe(2950);
    expect(figures.runway).toBeCloseTo(2.95);
    expect(figures.band).toBe("critical");
    expect(cashFlowFigures(txs, [{ is_active: false, current_balance: 5 }], now)).toMatchObject({ balance: null, runway: null, empty: false });
    expect(cashFlowFigures([], [], now).empty).toBe(true);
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
    expect(figures.avgRevenue).toBe(30);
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
    expect(p.avgMonthlyExpenses).toBe(300);
    expect(p.breakEven).toBeCloseTo(600);
    // The year's summary is the year's alone: last year's pay run is in no line of it.
    expect(p.ytd).toEqual({ revenue: 1500, expenses: 900, profit: 600, labor: 200, net: 400 });
    // This month's margin 0.6 against last month's 0: a rise from nothing.
    expect(p.marginChange).toBe(1);
    expect(p.chart.map((m) => m.margin)).toEqual([100, 0, 60]);
  });

  it("revenue without expenses or labour: 100% margins and a break-even of 0", () => {
    const p = profitabilityFigures([tx("2026-03-01", "income", 100)], [], [], now);
    expect(p).toMatchObject({ grossMargin: 1, netMargin: 1, breakEven: 0 });
    const b = benchmarkFigures(null, [tx("2026-03-01", "income", 100)], [], []);
    expect(b.rows.map((r) => r.value)).toEqual([1, 1, 0, 0]);
  });

  it("without recorded wages, the year's labour is the monthly estimate for each month so far", () => {
    const salaried = { status: "active", pay_rate: 120000, pay_frequency: "salary", employment_type: "full-time", casual_loading_rate: null };
    const p = profitabilityFigures(txs, [salaried], [{ total_gross_wages: 0, payment_date: "2026-01-31" }], now);
    expect(p.labor).toBe(120000);
    expect(p.ytd).toMatchObject({ labor: 30000, net: 600 - 30000 });
  });

  it("no gross margin, no break-even", () => {
    expect(profitabilityFigures([tx("2026-03-01", "expense", 100)], [], [], now).breakEven).toBeNull();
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
    expect(b.opportunity?.key).toBe("labor_cost");
    expect(b.chart[2]).toEqual({ metric: "Labor Cost %", value: 50, industry: 32 });
    expect(benchmarkFigures(null, [], [], []).empty).toBe(true);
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
