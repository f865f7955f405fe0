import { describe, expect, it } from "vitest";
import { computeDashboardMetrics, type DashboardMetrics } from "./figures";
import {
  buildDashboardAlerts,
  chartRows,
  formatTimeAgo,
  greeting,
  seriesKeyForMetric,
  syncButtonLabel,
  thousandsAxis,
  thousandsTick,
} from "./display";

const base: DashboardMetrics = computeDashboardMetrics([], [], [], [], []);
const metrics = (over: Partial<DashboardMetrics>): DashboardMetrics => ({ ...base, ...over });

describe("greeting", () => {
  it.each([
    ["AU", "Ann Lee", "G'day, Ann"],
    ["NZ", "", "Kia Ora"],
    [null, "", "Welcome back"],
    ["GB", "Jo", "Welcome back, Jo"],
    // A name that begins with a blank has an empty first word.
    ["AU", " Ann", "G'day, "],
  ])("%s with name %j", (country, name, text) => {
    expect(greeting(country, name)).toBe(text);
  });
});

describe("formatTimeAgo and the sync label", () => {
  const now = new Date("2025-03-20T12:00:00Z");
  const ago = (seconds: number) => new Date(now.getTime() - seconds * 1000).toISOString();

  it.each([
    [59, "just now", "Synced just now"],
    [60, "1m", "Synced 1m ago"],
    [5 * 60 + 59, "5m", "Synced 5m ago"],
    [3600, "1h", "Synced 1h ago"],
    [23 * 3600 + 59 * 60, "23h", "Synced 23h ago"],
    [24 * 3600, "1d", "Synced 1d ago"],
    [-3600, "just now", "Synced just now"],
  ])("%d seconds ago: %s", (seconds, text, label) => {
    expect(formatTimeAgo(ago(seconds), now)).toBe(text);
    expect(syncButtonLabel(false, formatTimeAgo(ago(seconds), now))).toBe(label);
  });

  it("reads Syncing... while syncing and Sync without a last sync", () => {
    expect(syncButtonLabel(true, "5m")).toBe("Syncing...");
    expect(syncButtonLabel(false, null)).toBe("Sync");
  });
});

describe("buildDashboardAlerts", () => {
  const texts = (over: Partial<DashboardMetrics>) => buildDashboardAlerts(metrics(over)).map((a) => a.text);

  it.each<[Partial<DashboardMetrics>, string[]]>([
    [{}, []],
    [{ expensesMom: 0.2 }, []],
    [{ expensesMom: 0.2001 }, ["Expenses increased significantly month-over-month."]],
    [{ revenueMom: -0.2 }, []],
    [{ revenueMom: 0.1 }, []],
    [{ revenueMom: 0.1001 }, ["Revenue is trending up this month."]],
    [{ expensesMom: -0.1 }, []],
    [{ expensesMom: -0.11 }, ["Expenses are down from last month."]],
    [{ totalBankBalance: 0 }, []],
    [{ totalBankBalance: -0.01, revenueMom: -0.25, expensesMom: 0 }, ["Negative cash balance across accounts.", "Revenue is trending down."]],
    [
      { totalBankBalance: -1, expensesMom: 0.5, revenueMom: -0.5 },
      ["Negative cash balance across accounts.", "Expenses increased significantly month-over-month.", "Revenue is trending down."],
    ],
  ])("%j", (over, expected) => expect(texts(over)).toEqual(expected));

  it("carries colours and actions", () => {
    expect(buildDashboardAlerts(metrics({ totalBankBalance: -5, revenueMom: 0.5 }))).toEqual([
      { color: "red", text: "Negative cash balance across accounts.", actionLabel: "View cash flow", actionPath: "/know-your-numbers/cash-flow" },
      { color: "green", text: "Revenue is trending up this month." },
    ]);
  });
});

describe("detail chart", () => {
  const months = (n: number) =>
    computeDashboardMetrics(
      Array.from({ length: n }, (_, i) => ({ date: `20${10 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, "0")}-15`, type: "income", amount: 1 })),
      [], [], [], [],
    ).monthlyData;

  it.each([
    ["revenue", "revenue"], ["ytd_revenue", "revenue"], ["expenses", "expenses"],
    ["ytd_expenses", "expenses"], ["profit", "profit"], ["labor_cost_pct", null], ["bank_balance", null],
  ])("%s charts %s", (id, key) => expect(seriesKeyForMetric(id)).toBe(key));

  it("draws the 12 latest months, and only from two months on", () => {
    expect(chartRows("revenue", months(1))).toBeNull();
    expect(chartRows("labor_cost_pct", months(5))).toBeNull();
    expect(chartRows("ytd_revenue", months(2))).toHaveLength(2);
    const rows = chartRows("ytd_revenue", months(15))!;
    expect(rows.map((r) => r.month)).toEqual(months(15).slice(3).map((r) => r.month));
    expect([rows[0].month, rows[11].month]).toEqual(["2010-04", "2011-03"]);
  });

  it.each([[12500, "$13k"], [0, "$0k"], [999, "$1k"], [-2500, "-$3k"]])("tick %d is %s", (v, t) => {
    expect(thousandsTick(v)).toBe(t);
  });

  it.each<[string, number[], number[]]>([
    // Values under a few thousand dollars: whole thousands, never "$0k, $0k, $1k, $1k".
    ["a few hundred", [120, 450, 900], [0, 1000]],
    ["just over a thousand", [300, 1400, 1650], [0, 1000, 2000]],
    ["exactly on a thousand", [0, 3000], [0, 1000, 2000, 3000]],
    ["nothing but zero", [0, 0], [0, 1000]],
    ["no rows", [], [0, 1000]],
    ["a loss below zero", [-2500, 800], [-3000, -2000, -1000, 0, 1000]],
    ["only losses", [-400, -1200], [-2000, -1000, 0]],
    ["too many thousands for one each", [12500, 3000], [0, 5000, 10000, 15000]],
    ["large sums", [1_234_567], [0, 500_000, 1_000_000, 1_500_000]],
    ["unreadable figures are left out", [Number.NaN, Number.POSITIVE_INFINITY, 700], [0, 1000]],
  ])("%s", (_, values, ticks) => {
    const axis = thousandsAxis(values);
    expect(axis.ticks).toEqual(ticks);
    expect(axis.domain).toEqual([ticks[0], ticks[ticks.length - 1]]);
    const labels = axis.ticks.map(thousandsTick);
    expect(new Set(labels).size).toBe(labels.length);
  });

  it("keeps every value inside the axis and at most six ticks, whatever the size", () => {
    for (const top of [1, 999, 1001, 5999, 6001, 49_999, 123_456, 9.9e7, 1e15]) {
      for (const values of [[0, top], [-top, top / 3], [-top]]) {
        const { domain, ticks } = thousandsAxis(values);
        expect(domain[0]).toBeLessThanOrEqual(Math.min(0, ...values));
        expect(domain[1]).toBeGreaterThanOrEqual(Math.max(0, ...values));
        expect(ticks.length).toBeLessThanOrEqual(6);
        expect(ticks.every((t) => t % 1000 === 0)).toBe(true);
      }
    }
  });
});
