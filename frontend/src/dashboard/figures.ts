// The page's own figures: every number the dashboard (and the screens under
// Know Your Numbers) shows is derived here from plain record lists. Nothing
// here reads or writes anything; the clock is the only outside input, and
// callers that need a fixed day pass one.
import { monthKeyOf } from "../lib/dates";
import {
  aggregateByMonth,
  currentMonthKey,
  laborCost,
  previousMonthKey,
  relativeChange,
} from "../figures/figures";
import type {
  BankAccountRecord,
  EmployeeRecord,
  PayrollRunRecord,
  TransactionRecord,
  VendorRecord,
} from "../figures/records";

export { monthKeyOf };

export type {
  BankAccountRecord,
  EmployeeRecord,
  PayrollRunRecord,
  TransactionRecord,
  VendorRecord,
} from "../figures/records";

import type { MonthlySummary as MonthlyFigures } from "../figures/figures";

export type { MonthlyFigures };

export interface DashboardMetrics {
  currentRevenue: number;
  currentExpenses: number;
  currentProfit: number;
  revenueMom: number | null;
  expensesMom: number | null;
  profitMom: number | null;
  ytdRevenue: number;
  ytdExpenses: number;
  activeEmployees: number;
  totalGrossWages: number;
  laborCostPercent: number | null;
  avgCostPerEmployee: number | null;
  monthlyData: MonthlyFigures[];
  vendorCount: number;
  totalVendorSpend: number;
  totalBankBalance: number | null;
}

// The rules shared with the screens under Know Your Numbers live in one place;
// the dashboard keeps its own names for them.
export {
  formatMoney,
  formatPercent,
  monthAbbreviations,
  monthLabel,
  currentMonthKey,
  previousMonthKey,
  estimateMonthlyWage,
  aggregateByMonth as aggregateMonthly,
  relativeChange as changeRatio,
  sumMonthlyWageEstimates as estimateMonthlyWages,
} from "../figures/figures";

/** Everything the dashboard shows, from the record lists and the local clock. */
export function computeDashboardMetrics(
  transactions: readonly TransactionRecord[],
  employees: readonly EmployeeRecord[],
  payrollRuns: readonly PayrollRunRecord[],
  bankAccounts: readonly BankAccountRecord[],
  vendors: readonly VendorRecord[],
  now: Date = new Date(),
): DashboardMetrics {
  const monthlyData = aggregateByMonth(transactions);
  const currentKey = currentMonthKey(now);
  const previousKey = previousMonthKey(now);
  const cur = monthlyData.find((r) => r.month === currentKey);
  const prev = monthlyData.find((r) => r.month === previousKey);

  const currentRevenue = cur?.revenue ?? 0;
  const currentExpenses = cur?.expenses ?? 0;
  const currentProfit = currentRevenue - currentExpenses;
  const prevRevenue = prev?.revenue ?? 0;
  const prevExpenses = prev?.expenses ?? 0;

  const yearPrefix = String(now.getFullYear());
  let ytdRevenue = 0;
  let ytdExpenses = 0;
  let totalRevenue = 0;
  for (const row of monthlyData) {
    totalRevenue += row.revenue;
    if (row.month.startsWith(yearPrefix)) {
      ytdRevenue += row.revenue;
      ytdExpenses += row.expenses;
    }
  }

  const active = employees.filter((e) => e.status === "active");
  const totalGrossWages = laborCost(payrollRuns, employees);

  const activeAccounts = bankAccounts.filter((a) => a.is_active === true);

  return {
    currentRevenue,
    currentExpenses,
    currentProfit,
    revenueMom: relativeChange(currentRevenue, prevRevenue),
    expensesMom: relativeChange(currentExpenses, prevExpenses),
    profitMom: relativeChange(currentProfit, prevRevenue - prevExpenses),
    ytdRevenue,
    ytdExpenses,
    activeEmployees: active.length,
    totalGrossWages,
    laborCostPercent: totalRevenue > 0 ? totalGrossWages / totalRevenue : null,
    avgCostPerEmployee: active.length > 0 ? totalGrossWages / active.length : null,
    monthlyData,
    vendorCount: vendors.length,
    totalVendorSpend: vendors.reduce((sum, v) => sum + v.total_spend, 0),
    totalBankBalance: activeAccounts.length > 0
      ? activeAccounts.reduce((sum, a) => sum + a.current_balance, 0)
      : null,
  };
}
