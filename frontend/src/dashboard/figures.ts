// The page's own figures: every number the dashboard (and the screens under
// Know Your Numbers) shows is derived here from plain record lists. Nothing
// here reads or writes anything; the clock is the only outside input, and
// callers that need a fixed day pass one.
import {
  aggregateByMonth,
  laborCostShare,
  relativeChange,
  thisAndLastMonth,
  yearToDateTotals,
} from "../figures/figures";
import type {
  BankAccountRecord,
  EmployeeRecord,
  PayrollRunRecord,
  TransactionRecord,
  VendorRecord,
} from "../figures/records";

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
  const { thisMonth, lastMonth } = thisAndLastMonth(monthlyData, now);
  const currentRevenue = thisMonth.revenue;
  const currentExpenses = thisMonth.expenses;
  const currentProfit = currentRevenue - currentExpenses;
  const prevRevenue = lastMonth.revenue;
  const prevExpenses = lastMonth.expenses;

  // The same year to date and labour share as the screens under Know Your Numbers.
  const ytd = yearToDateTotals(monthlyData, now);
  const active = employees.filter((e) => e.status === "active");
  const labor = laborCostShare(monthlyData, payrollRuns, employees);
  const totalGrossWages = labor.labor;

  const activeAccounts = bankAccounts.filter((a) => a.is_active === true);

  return {
    currentRevenue,
    currentExpenses,
    currentProfit,
    revenueMom: relativeChange(currentRevenue, prevRevenue),
    expensesMom: relativeChange(currentExpenses, prevExpenses),
    profitMom: relativeChange(currentProfit, prevRevenue - prevExpenses),
    ytdRevenue: ytd.revenue,
    ytdExpenses: ytd.expenses,
    activeEmployees: active.length,
    totalGrossWages,
    laborCostPercent: labor.share,
    avgCostPerEmployee: active.length > 0 ? totalGrossWages / active.length : null,
    monthlyData,
    vendorCount: vendors.length,
    totalVendorSpend: vendors.reduce((sum, v) => sum + v.total_spend, 0),
    totalBankBalance: activeAccounts.length > 0
      ? activeAccounts.reduce((sum, a) => sum + a.current_balance, 0)
      : null,
  };
}
