// The page's own figures: every number the dashboard (and the screens under
// Know Your Numbers) shows is derived here from plain record lists. Nothing
// here reads or writes anything; the clock is the only outside input, and
// callers that need a fixed day pass one.
import { monthKeyOf } from "../lib/dates";

export { monthKeyOf };

/** Only the fields the figures read; the records carry more. */
export interface TransactionRecord {
  date: string;
  type: string;
  amount: number;
}

export interface EmployeeRecord {
  status: string;
  pay_rate: number | null;
  pay_frequency: string | null;
  employment_type: string | null;
  casual_loading_rate: number | null;
}

export interface PayrollRunRecord {
  total_gross_wages: number;
}

export interface BankAccountRecord {
  is_active: boolean;
  current_balance: number;
}

export interface VendorRecord {
  total_spend: number;
}

export interface MonthlyFigures {
  month: string;
  label: string;
  revenue: number;
  expenses: number;
  profit: number;
  txCount: number;
}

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

const moneyFormat = new Intl.NumberFormat(undefined, { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** "$" and the amount in the user's locale with two decimals; the minus follows the dollar sign. */
export function formatMoney(amount: number): string {
  return `$${moneyFormat.format(amount)}`;
}

/** A fraction as a percentage with one decimal: 0.1234 gives "12.3%". */
export function formatPercent(fraction: number): string {
  return `${(fraction * 100).toFixed(1)}%`;
}

export const monthAbbreviations = [
  "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
] as const;

/** "2024-03" gives "Mar 2024". */
export function monthLabel(monthKey: string): string {
  const [year, month] = monthKey.split("-");
  return `${monthAbbreviations[Number(month) - 1]} ${year}`;
}

const keyOf = (year: number, monthIndex: number) => `${year}-${String(monthIndex + 1).padStart(2, "0")}`;

/** Month key of today's local date. */
export function currentMonthKey(now: Date = new Date()): string {
  return keyOf(now.getFullYear(), now.getMonth());
}

/** Month key of the calendar month before today's, on every day of the month. */
export function previousMonthKey(now: Date = new Date()): string {
  const month = now.getMonth();
  return month === 0 ? keyOf(now.getFullYear() - 1, 11) : keyOf(now.getFullYear(), month - 1);
}

const isRevenueType = (type: string) => type === "income" || type === "revenue";

/**
 * One row per month that has transactions, ascending. The stored sign of an
 * amount is ignored: the type alone says which side it counts on. A date that
 * does not read as a date has no month and is left out.
 */
export function aggregateMonthly(transactions: readonly TransactionRecord[]): MonthlyFigures[] {
  const rows = new Map<string, MonthlyFigures>();
  for (const tx of transactions) {
    const month = monthKeyOf(tx.date);
    if (month === null) continue;
    let row = rows.get(month);
    if (!row) {
      row = { month, label: monthLabel(month), revenue: 0, expenses: 0, profit: 0, txCount: 0 };
      rows.set(month, row);
    }
    const amount = Math.abs(tx.amount);
    if (isRevenueType(tx.type)) row.revenue += amount;
    else row.expenses += amount;
    row.profit = row.revenue - row.expenses;
    row.txCount += 1;
  }
  return [...rows.values()].sort((a, b) => (a.month < b.month ? -1 : a.month > b.month ? 1 : 0));
}

/** Change of `current` against `base` as a fraction of the base itself (not its absolute value). */
export function changeRatio(current: number, base: number): number | null {
  if (base === 0) return current > 0 ? 1 : null;
  return (current - base) / base;
}

/** Estimated monthly wage of one employee (0 when not active or without a rate). */
export function estimateMonthlyWage(employee: EmployeeRecord): number {
  const rate = employee.pay_rate;
  if (rate === null || rate === undefined || rate === 0 || employee.status !== "active") return 0;
  const frequency = employee.pay_frequency ?? "hourly";
  if (frequency === "salary") return rate / 12;
  if (frequency === "daily") return (rate * 5 * 52) / 12;
  // Everything else is an hourly rate; loading and part-time hours apply only here.
  const hoursPerWeek = employee.employment_type === "part-time" ? 20 : 38;
  const loading = employee.casual_loading_rate;
  const hourly = employee.employment_type === "casual" && loading ? rate * (1 + loading) : rate;
  return (hourly * hoursPerWeek * 52) / 12;
}

export function estimateMonthlyWages(employees: readonly EmployeeRecord[]): number {
  return employees.reduce((sum, e) => sum + estimateMonthlyWage(e), 0);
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
  const monthlyData = aggregateMonthly(transactions);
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
  const recorded = payrollRuns.reduce((sum, run) => sum + run.total_gross_wages, 0);
  const totalGrossWages = recorded > 0 ? recorded : estimateMonthlyWages(active) * 12;

  const activeAccounts = bankAccounts.filter((a) => a.is_active === true);

  return {
    currentRevenue,
    currentExpenses,
    currentProfit,
    revenueMom: changeRatio(currentRevenue, prevRevenue),
    expensesMom: changeRatio(currentExpenses, prevExpenses),
    profitMom: changeRatio(currentProfit, prevRevenue - prevExpenses),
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
