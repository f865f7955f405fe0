// One ledger, every screen: a figure shown on two screens is the same number on both.
import { describe, expect, it } from "vitest";
import { computeDashboardMetrics } from "../dashboard/figures";
import { laborFigures, type PayrollRun } from "../workforce/laborCosts";
import { cashFlowFigures, profitabilityFigures, revenueFigures } from "./analysis";
import { benchmarkFigures } from "./benchmarks";
import type { EmployeeRecord, TransactionRecord } from "./records";

const now = new Date(2025, 11, 20); // 20 December 2025, local
const pad = (n: number) => String(n).padStart(2, "0");

// 2024-12 to 2025-12, thirteen months: month i has 1000 × (i + 1) of income in ten sales and 400 of
// costs, and a pay run of 1300. December 2024 is outside the year to date.
const transactions: TransactionRecord[] = [];
const runs: PayrollRun[] = [];
for (let i = 0; i < 13; i++) {
  const year = i === 0 ? 2024 : 2025;
  const month = i === 0 ? 12 : i;
  for (let k = 0; k < 10; k++) transactions.push({ date: `${year}-${pad(month)}-${pad(k + 1)}`, type: "income", amount: 100 * (i + 1) });
  transactions.push({ date: `${year}-${pad(month)}-15`, type: "expense", amount: -400 });
  runs.push({
    id: `r${i}`, pay_period_start: `${year}-${pad(month)}-01`, pay_period_end: `${year}-${pad(month)}-14`,
    payment_date: `${year}-${pad(month)}-20`, status: "paid", total_gross_wages: 1300, total_net_pay: 1000,
  });
}
const employees: EmployeeRecord[] = [{ status: "active", pay_rate: 30, pay_frequency: "hourly", employment_type: "full-time", casual_loading_rate: null }];

describe("the same ledger on every screen", () => {
  const dashboard = computeDashboardMetrics(transactions, employees, runs, [], [], now);
  const labour = laborFigures(employees, runs, transactions);
  const benchmarks = benchmarkFigures(null, transactions, employees, runs);
  const revenue = revenueFigures(transactions, [], now);
  const profitability = profitabilityFigures(transactions, employees, runs, now);
  const cashFlow = cashFlowFigures(transactions, [], now);

  it("year-to-date revenue: 2000 + 3000 + … + 13000", () => {
    const ytd = 1000 * (91 - 1);
    expect([dashboard.ytdRevenue, revenue.ytd, profitability.ytd.revenue, cashFlow.ytd.cashIn]).toEqual([ytd, ytd, ytd, ytd]);
  });

  it("labour cost share: 13 × 1300 over 91000 of revenue", () => {
    const share = (13 * 1300) / 91000;
    expect(dashboard.laborCostPercent).toBe(share);
    expect(labour.laborShare).toBe(share);
    expect(benchmarks.rows.find((r) => r.key === "labor_cost")?.value).toBe(share);
    expect([dashboard.totalGrossWages, labour.totalGrossWages, profitability.labor]).toEqual([16900, 16900, 16900]);
  });

  it("monthly revenue: the last 12 months on every chart", () => {
    const expected = Array.from({ length: 12 }, (_, i) => 1000 * (i + 2));
    expect(dashboard.monthlyData.slice(-12).map((m) => m.revenue)).toEqual(expected);
    expect(revenue.chart.map((m) => m.revenue)).toEqual(expected);
    expect(labour.series.map((m) => m.revenue)).toEqual(expected);
    expect(profitability.chart.map((m) => m.revenue)).toEqual(expected);
    expect(cashFlow.chart.map((m) => m.cashIn)).toEqual(expected);
  });
});
