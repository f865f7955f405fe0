import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { aggregateByMonth, changeMarks, displayName, estimateMonthlyWage, laborCost, moneyAxisTicks, relativeChange, sumMonthlyWageEstimates, tableMonths } from "./figures";
import { formatMoney, formatMoneyThousands, formatPercent, formatShortDate } from "../lib/format";
import type { EmployeeRecord } from "./records";

const employee = (over: Partial<EmployeeRecord>): EmployeeRecord => ({
  status: "active", pay_rate: 30, pay_frequency: "hourly", employment_type: "full-time", casual_loading_rate: null, ...over,
});

describe("aggregateByMonth", () => {
  it("sums sizes by type across a year end, oldest first, counting every transaction", () => {
    const rows = aggregateByMonth([
      { date: "2026-01-03", type: "income", amount: 100 },
      { date: "2025-12-31", type: "revenue", amount: -40 },
      { date: "2025-12-01", type: "expense", amount: -25 },
      { date: "2025-12-15", type: "transfer", amount: 5 },
      { date: "never", type: "income", amount: 999 },
    ]);
    expect(rows).toEqual([
      { month: "2025-12", label: "Dec 2025", revenue: 40, expenses: 30, profit: 10, txCount: 3 },
      { month: "2026-01", label: "Jan 2026", revenue: 100, expenses: 0, profit: 100, txCount: 1 },
    ]);
  });

  it("lists tables newest first and at most twelve months", () => {
    const months = Array.from({ length: 14 }, (_, i) => ({ month: String(i) }));
    expect(tableMonths(months).map((m) => m.month)).toEqual(["13", "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2"]);
  });
});

describe("a change and how it is shown", () => {
  // current, previous → change, arrow, good news when higher is better / when lower is, signed text.
  // The arrow and the colour follow the direction of the move, also from a negative start.
  it.each([
    [150, 100, 0.5, "up", true, false, "+50.0%"],
    [50, 100, -0.5, "down", false, true, "-50.0%"],
    [0, 200, -1, "down", false, true, "-100.0%"],
    [100, 100, 0, "up", true, true, "+0.0%"],
    // from a loss to a profit: a rise of 191.0%, not a fall
    [14944.58, -16426.5, (14944.58 + 16426.5) / 16426.5, "up", true, false, "+191.0%"],
    [50, -100, 1.5, "up", true, false, "+150.0%"],
    // a smaller loss is a rise, a larger one a fall
    [-50, -100, 0.5, "up", true, false, "+50.0%"],
    [-150, -100, -0.5, "down", false, true, "-50.0%"],
    [-100, -100, 0, "up", true, true, "+0.0%"],
    // from a profit to a loss
    [-50, 100, -1.5, "down", false, true, "-150.0%"],
    // from zero: a rise counts as 100%, nothing else has a size to measure
    [500, 0, 1, "up", true, false, "+100.0%"],
  ] as const)("%d against %d", (current, previous, change, direction, goodRising, goodFalling, signed) => {
    const ratio = relativeChange(current, previous);
    expect(ratio).toBeCloseTo(change, 12);
    expect(changeMarks(ratio!, true)).toEqual({ direction, good: goodRising, size: formatPercent(Math.abs(change)), signed });
    expect(changeMarks(ratio!, false).good).toBe(goodFalling);
  });

  it.each([
    [0, 0],
    [-10, 0],
  ])("%d against %d has no change to show", (current, previous) => {
    expect(relativeChange(current, previous)).toBeNull();
  });
});

describe("estimateMonthlyWage", () => {
  it.each([
    ["hourly full-time 30", {}, 4940],
    ["part-time 30", { employment_type: "part-time" }, 2600],
    ["casual 30 with loading 0.25", { employment_type: "casual", casual_loading_rate: 0.25 }, 6175],
    ["casual with no loading", { employment_type: "casual" }, 4940],
    ["salary 60000", { pay_frequency: "salary", pay_rate: 60000 }, 5000],
    ["weekly is read as hourly", { pay_frequency: "weekly" }, 4940],
    ["no frequency is hourly", { pay_frequency: null }, 4940],
    ["terminated", { status: "terminated" }, 0],
    ["no pay rate", { pay_rate: null }, 0],
    ["pay rate 0", { pay_rate: 0 }, 0],
  ] as const)("%s", (_, over, expected) => expect(estimateMonthlyWage(employee(over))).toBeCloseTo(expected, 9));

  it("daily 200 is 200 × 5 × 52 / 12", () => {
    expect(estimateMonthlyWage(employee({ pay_frequency: "daily", pay_rate: 200 }))).toBeCloseTo(4333.3333, 3);
  });

  it("labour cost takes recorded pay runs, else a year of the active employees' estimates", () => {
    const team = [employee({}), employee({ status: "inactive" }), employee({ pay_frequency: "salary", pay_rate: 60000 })];
    expect(sumMonthlyWageEstimates(team)).toBe(9940);
    expect(laborCost([{ total_gross_wages: 700 }, { total_gross_wages: 300 }], team)).toBe(1000);
    expect(laborCost([{ total_gross_wages: 0 }], team)).toBe(12 * 9940);
    expect(laborCost([], [])).toBe(0);
  });

  // The back end tells the analyst the same labour cost from the same cases
  // (ai_business_context_test.cpp), so the answer and the screen cannot drift apart.
  const shared = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/fixtures/analyst/labour_cost_cases.json"), "utf8")) as {
    name: string; payroll_runs: number[]; employees: EmployeeRecord[]; labour_cost: number;
  }[];
  it.each(shared.map((c) => [c.name, c] as const))("as the analyst is told: %s", (_, c) => {
    expect(laborCost(c.payroll_runs.map((wages) => ({ total_gross_wages: wages })), c.employees)).toBeCloseTo(c.labour_cost, 6);
  });
});

describe("display texts", () => {
  it.each([
    [1234.5, "$1,234.50"],
    [-1234.5, "-$1,234.50"],
    [0, "$0.00"],
  ])("formatMoney(%d) is %s", (amount, text) => expect(formatMoney(amount)).toBe(text));

  it.each([
    [12500, "$13k"],
    [-2400, "-$2k"],
    [0, "$0k"],
  ])("axis tick of %d is %s", (value, text) => expect(formatMoneyThousands(value)).toBe(text));

  it.each([
    [[3000, 2000], [0, 1000, 2000, 3000]],
    [[400], [0, 1000]],
    [[], [0, 1000]],
    [[0, 0], [0, 1000]],
    [[12500, 800], [0, 5000, 10000, 15000]],
    [[-2400, 1500], [-3000, -2000, -1000, 0, 1000, 2000]],
    [[1_234_567], [0, 500000, 1000000, 1500000]],
  ])("money axis over %j ticks at %j", (values, ticks) => expect(moneyAxisTicks(values)).toEqual(ticks));

  it.each([
    ["cost_of_goods_sold", "Cost Of_goods_sold"],
    ["rent", "Rent"],
    ["office supplies", "Office Supplies"],
    ["Uncategorized", "Uncategorized"],
    ["bank_account", "Bank Account"],
  ])("name %s shows as %s", (raw, shown) => expect(displayName(raw)).toBe(shown));

  it.each([
    ["2026-03-01", "01/03/2026"],
    [null, "-"],
    ["", "-"],
    ["garbage", "garbage"],
  ])("date %s shows as %s", (text, shown) => expect(formatShortDate(text)).toBe(shown));
});
