import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { computeDashboardMetrics, type EmployeeRecord } from "./figures";
import { currentMonthKey, previousMonthKey } from "../lib/calendar";
import { formatMoney, formatPercent, monthLabel } from "../lib/format";
import { aggregateByMonth, estimateMonthlyWage, relativeChange } from "../figures/figures";

const employee = (over: Partial<EmployeeRecord>): EmployeeRecord => ({
  status: "active",
  pay_rate: 30,
  pay_frequency: "hourly",
  employment_type: "full-time",
  casual_loading_rate: null,
  ...over,
});

describe("relativeChange", () => {
  it.each([
    [150, 100, 0.5],
    [50, 100, -0.5],
    [50, 0, 1],
    [0, 0, null],
    [-20, 0, null],
    // measured against the size of a negative base: a smaller loss is a rise
    [-50, -100, 0.5],
  ])("(%d, %d) is %s", (current, base, expected) => {
    expect(relativeChange(current, base)).toBe(expected);
  });
});

describe("money and percent text", () => {
  it.each([
    [1234.5, "$1,234.50"],
    [0, "$0.00"],
    [-12, "-$12.00"],
    [1234567.891, "$1,234,567.89"],
  ])("formatMoney(%d) is %s", (amount, text) => expect(formatMoney(amount)).toBe(text));

  it.each([
    [0.1234, "12.3%"],
    [2, "200.0%"],
    [0, "0.0%"],
    [-0.05, "-5.0%"],
    [1, "100.0%"],
    [12.345, "1234.5%"],
  ])("formatPercent(%d) is %s", (fraction, text) => expect(formatPercent(fraction)).toBe(text));
});

describe("months", () => {
  it.each([
    ["2024-03", "Mar 2024"],
    ["2024-12", "Dec 2024"],
    ["2025-01", "Jan 2025"],
  ])("label of %s is %s", (key, label) => expect(monthLabel(key)).toBe(label));

  it.each([
    [new Date(2025, 0, 1), "2025-01", "2024-12"],
    [new Date(2025, 0, 31, 23, 59), "2025-01", "2024-12"],
    [new Date(2025, 2, 31), "2025-03", "2025-02"],
    [new Date(2024, 2, 1), "2024-03", "2024-02"],
  ])("on %s the current month is %s and the previous %s", (now, current, previous) => {
    expect(currentMonthKey(now)).toBe(current);
    expect(previousMonthKey(now)).toBe(previous);
  });

  it("reads the local clock when no day is given", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 0, 15));
    try {
      expect(previousMonthKey()).toBe("2024-12");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("estimateMonthlyWage", () => {
  it.each<[string, Partial<EmployeeRecord>, number]>([
    ["hourly full-time", {}, 4940],
    ["hourly part-time", { employment_type: "part-time" }, 2600],
    ["casual with loading 0.25", { employment_type: "casual", casual_loading_rate: 0.25 }, 6175],
    ["casual without loading", { employment_type: "casual", casual_loading_rate: null }, 4940],
    ["casual with loading 0", { employment_type: "casual", casual_loading_rate: 0 }, 4940],
    ["salary 78000", { pay_frequency: "salary", pay_rate: 78000 }, 6500],
    ["daily 300", { pay_frequency: "daily", pay_rate: 300 }, 6500],
    ["salaried casual gets no loading", { pay_frequency: "salary", pay_rate: 78000, employment_type: "casual", casual_loading_rate: 0.25 }, 6500],
    ["daily part-time keeps five days", { pay_frequency: "daily", pay_rate: 300, employment_type: "part-time" }, 6500],
    ["weekly is read as hourly", { pay_frequency: "weekly" }, 4940],
    ["no frequency is hourly", { pay_frequency: null }, 4940],
    ["on leave", { status: "on_leave" }, 0],
    ["terminated", { status: "terminated" }, 0],
    ["no pay rate", { pay_rate: null }, 0],
    ["pay rate 0", { pay_rate: 0 }, 0],
  ])("%s", (_, over, expected) => {
    expect(estimateMonthlyWage(employee(over))).toBeCloseTo(expected, 9);
  });
});

describe("aggregateByMonth", () => {
  it("sums absolute amounts by type, ascending months, no empty months", () => {
    const rows = aggregateByMonth([
      { date: "2024-03-15", type: "income", amount: -200 },
      { date: "2024-01-01", type: "revenue", amount: 100 },
      { date: "2024-03-31", type: "expense", amount: -80 },
      { date: "2024-03-02", type: "transfer", amount: 20 },
      { date: "2024-03-02", type: "Income", amount: 5 },
    ]);
    expect(rows).toEqual([
      { month: "2024-01", label: "Jan 2024", revenue: 100, expenses: 0, profit: 100, txCount: 1 },
      { month: "2024-03", label: "Mar 2024", revenue: 200, expenses: 105, profit: 95, txCount: 4 },
    ]);
  });

  it("keeps a bare date's first of the month in its own month", () => {
    expect(aggregateByMonth([{ date: "2024-03-01", type: "income", amount: 1 }])[0].month).toBe("2024-03");
  });
});

describe("computeDashboardMetrics", () => {
  const now = new Date(2025, 2, 20); // 20 March 2025, local

  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(now);
  });
  afterEach(() => vi.useRealTimers());

  it("empty lists state nothing they cannot", () => {
    expect(computeDashboardMetrics([], [], [], [], [])).toEqual({
      currentRevenue: 0,
      currentExpenses: 0,
      currentProfit: 0,
      revenueMom: null,
      expensesMom: null,
      profitMom: null,
      ytdRevenue: 0,
      ytdExpenses: 0,
      activeEmployees: 0,
      totalGrossWages: 0,
      laborCostPercent: null,
      avgCostPerEmployee: null,
      monthlyData: [],
      vendorCount: 0,
      totalVendorSpend: 0,
      totalBankBalance: null,
    });
  });

  it("month, previous month, year to date and labour share over every transaction", () => {
    const m = computeDashboardMetrics(
      [
        { date: "2025-03-05", type: "income", amount: 1500 },
        { date: "2025-03-06", type: "expense", amount: 600 },
        { date: "2025-02-10", type: "income", amount: 1000 },
        { date: "2025-02-11", type: "expense", amount: 500 },
        { date: "2024-12-01", type: "income", amount: 7500 }, // last year: total revenue only
        { date: "2025-07-01", type: "income", amount: 100 }, // future-dated: still this year
      ],
      [],
      [{ total_gross_wages: 2000 }, { total_gross_wages: 500 }],
      [{ is_active: true, current_balance: -300 }, { is_active: false, current_balance: 9999 }, { is_active: true, current_balance: 100 }],
      [{ total_spend: 10 }, { total_spend: 15.5 }],
      now,
    );
    expect(m.currentRevenue).toBe(1500);
    expect(m.currentExpenses).toBe(600);
    expect(m.currentProfit).toBe(900);
    expect(m.revenueMom).toBe(0.5);
    expect(m.expensesMom).toBeCloseTo(0.2, 12);
    expect(m.profitMom).toBeCloseTo(0.8, 12);
    expect(m.ytdRevenue).toBe(2600);
    expect(m.ytdExpenses).toBe(1100);
    expect(m.totalGrossWages).toBe(2500);
    expect(m.laborCostPercent).toBeCloseTo(2500 / 10100, 12);
    expect(m.avgCostPerEmployee).toBeNull();
    expect(m.monthlyData.map((r) => r.month)).toEqual(["2024-12", "2025-02", "2025-03", "2025-07"]);
    expect(m.vendorCount).toBe(2);
    expect(m.totalVendorSpend).toBe(25.5);
    expect(m.totalBankBalance).toBe(-200);
  });

  it("revenue after a month without transactions is a rise of 100%", () => {
    const m = computeDashboardMetrics([{ date: "2025-03-01", type: "income", amount: 10 }], [], [], [], []);
    expect(m.revenueMom).toBe(1);
    expect(formatPercent(m.revenueMom!)).toBe("100.0%");
  });

  it("without recorded wages two full-time employees on 30 an hour give a yearly estimate", () => {
    const staff = [employee({}), employee({}), employee({ status: "terminated" })];
    for (const runs of [[], [{ total_gross_wages: 0 }, { total_gross_wages: 0 }]]) {
      const m = computeDashboardMetrics([], staff, runs, [], []);
      expect(m.activeEmployees).toBe(2);
      expect(m.totalGrossWages).toBeCloseTo(118560, 9);
      expect(m.avgCostPerEmployee).toBeCloseTo(59280, 9);
      expect(m.laborCostPercent).toBeNull();
    }
  });

  it("an active account with balance 0 states 0, not nothing", () => {
    expect(computeDashboardMetrics([], [], [], [{ is_active: true, current_balance: 0 }], []).totalBankBalance).toBe(0);
  });
});
