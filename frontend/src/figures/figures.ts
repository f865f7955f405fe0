// The figures every screen of numbers shares: money and percent text, month
// keys and labels, the monthly roll-up of transactions, this month and last,
// relative change, and the wage estimate used where no payroll is recorded.
// Pure functions; the clock is the only outside input and callers that need a
// fixed day pass one.
import { currentMonthKey, monthKeyOf, previousMonthKey, readMonthKey } from "../lib/calendar";
import { formatPercent, monthLabel } from "../lib/format";
import type { EmployeeRecord, PayrollRunRecord, TransactionRecord } from "./records";

export interface MonthlySummary {
  month: string;
  label: string;
  revenue: number;
  expenses: number;
  profit: number;
  txCount: number;
}

/**
 * A stored name such as "cost_of_goods" for display: its first "_" becomes a
 * blank (later ones stay) and each blank-separated word is capitalised.
 */
export function displayName(raw: string): string {
  return raw
    .replace("_", " ")
    .split(" ")
    .map((word) => (word ? word[0].toUpperCase() + word.slice(1) : word))
    .join(" ");
}

/** Revenue is "income" or "revenue"; every other type counts as an expense. */
export const isRevenueType = (type: string) => type === "income" || type === "revenue";

/**
 * One summary per month that has transactions, oldest first. Amounts count by
 * their size; the type alone says which side. A transaction whose date does
 * not read as a date has no month and is left out of every month.
 */
export function aggregateByMonth(transactions: readonly TransactionRecord[]): MonthlySummary[] {
  const rows = new Map<string, MonthlySummary>();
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

const noMonth = (month: string): MonthlySummary => ({ month, label: monthLabel(month), revenue: 0, expenses: 0, profit: 0, txCount: 0 });

/** This month's and last month's summaries; a month without transactions counts as zeros. */
export function thisAndLastMonth(months: readonly MonthlySummary[], now: Date = new Date()) {
  const current = currentMonthKey(now);
  const previous = previousMonthKey(now);
  return {
    thisMonth: months.find((m) => m.month === current) ?? noMonth(current),
    lastMonth: months.find((m) => m.month === previous) ?? noMonth(previous),
  };
}

/** The months of the current calendar year (not the financial year). */
export function yearToDate(months: readonly MonthlySummary[], now: Date = new Date()): MonthlySummary[] {
  return months.filter((m) => readMonthKey(m.month)?.year === now.getFullYear());
}

/** The last 12 months, oldest first, as charts over time draw them. */
export const chartMonths = <T>(months: readonly T[]): T[] => months.slice(-12);

/** The 12 newest months, newest first, as tables of months list them. */
export const tableMonths = <T>(months: readonly T[]): T[] => months.slice(-12).reverse();

/**
 * Change of `current` against `previous` as a fraction of the size of
 * `previous`, so its sign is always the direction of the move: a loss of
 * 16,426.50 turning into a profit of 14,944.58 is +1.91, a rise. From 0: 1 for
 * a rise, none otherwise (there is no size to measure against).
 */
export function relativeChange(current: number, previous: number): number | null {
  if (previous === 0) return current > 0 ? 1 : null;
  return (current - previous) / Math.abs(previous);
}

/** How a change is shown: its arrow, whether it is good news, its size and its signed text. */
export interface ChangeMarks {
  direction: "up" | "down";
  good: boolean;
  /** The size alone, as the arrow gives the direction: "191.0%". */
  size: string;
  /** With its sign, for cards that show no arrow: "+191.0%", "-5.0%". */
  signed: string;
}

/**
 * The one reading of a change for every screen: the arrow follows its sign
 * (no change counts as up), and it is good news when it moves the way the
 * figure should go; no change at all is always good news.
 */
export function changeMarks(change: number, higherIsBetter = true): ChangeMarks {
  const up = change >= 0;
  return {
    direction: up ? "up" : "down",
    good: higherIsBetter ? change >= 0 : change <= 0,
    size: formatPercent(Math.abs(change)),
    signed: `${up ? "+" : ""}${formatPercent(change)}`,
  };
}

/** Estimated gross wages per month of one employee (0 when not active or without a rate). */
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

export function sumMonthlyWageEstimates(employees: readonly EmployeeRecord[]): number {
  return employees.reduce((sum, e) => sum + estimateMonthlyWage(e), 0);
}

/** Gross wages of every recorded pay run, whatever its status or dates. */
export function recordedWages(payrollRuns: readonly PayrollRunRecord[]): number {
  return payrollRuns.reduce((sum, run) => sum + run.total_gross_wages, 0);
}

/**
 * Labour cost: the gross wages of every recorded pay run, or, when those sum
 * to nothing, a year of estimated wages of the active employees.
 */
export function laborCost(payrollRuns: readonly PayrollRunRecord[], employees: readonly EmployeeRecord[]): number {
  const recorded = recordedWages(payrollRuns);
  if (recorded > 0) return recorded;
  return 12 * sumMonthlyWageEstimates(employees.filter((e) => e.status === "active"));
}

/**
 * Labour cost of the calendar year to date, the period of a year-to-date
 * summary: the gross wages of the runs paid this year; when no run records
 * any wages at all, the active employees' monthly estimate for each month of
 * the year so far.
 */
export function yearToDateLaborCost(
  payrollRuns: readonly PayrollRunRecord[],
  employees: readonly EmployeeRecord[],
  now: Date = new Date(),
): number {
  if (recordedWages(payrollRuns) > 0) {
    const paidThisYear = (date: string | null | undefined) => {
      const key = date ? monthKeyOf(date) : null;
      return key !== null && readMonthKey(key)?.year === now.getFullYear();
    };
    return recordedWages(payrollRuns.filter((run) => paidThisYear(run.payment_date)));
  }
  return (now.getMonth() + 1) * sumMonthlyWageEstimates(employees.filter((e) => e.status === "active"));
}

/** Revenue and expenses summed over the months given. */
export function monthTotals(months: readonly MonthlySummary[]): { revenue: number; expenses: number } {
  let revenue = 0;
  let expenses = 0;
  for (const m of months) {
    revenue += m.revenue;
    expenses += m.expenses;
  }
  return { revenue, expenses };
}

/** Revenue and expenses of the months of the current calendar year. */
export function yearToDateTotals(months: readonly MonthlySummary[], now: Date = new Date()) {
  return monthTotals(yearToDate(months, now));
}

/**
 * The labour-cost share every screen shows: labour cost over the revenue of
 * every month given (all of them, not only this year's); null without revenue.
 */
export function laborCostShare(
  months: readonly MonthlySummary[],
  payrollRuns: readonly PayrollRunRecord[],
  employees: readonly EmployeeRecord[],
): { labor: number; revenue: number; share: number | null } {
  const labor = laborCost(payrollRuns, employees);
  const { revenue } = monthTotals(months);
  return { labor, revenue, share: revenue > 0 ? labor / revenue : null };
}

/**
 * Ticks for a money axis labelled in whole thousands: steps of at least
 * $1,000 on round values, so no two ticks read the same (500 and 1,500 would
 * both show as "$2k") and every label is exact. Spans 0 and every value.
 */
export function moneyAxisTicks(values: readonly number[]): number[] {
  const low = Math.min(0, ...values);
  const high = Math.max(0, ...values);
  const rough = (high - low) / 4;
  const magnitude = 10 ** Math.floor(Math.log10(Math.max(rough, 1)));
  const nice = [1, 2, 2.5, 5, 10].map((m) => m * magnitude).find((s) => s >= rough) ?? 10 * magnitude;
  const step = Math.max(1000, Math.ceil(nice / 1000) * 1000);
  const ticks: number[] = [];
  for (let t = Math.floor(low / step) * step; t < high + step; t += step) {
    ticks.push(t);
    if (t >= high) break;
  }
  // All zeros still get an axis with a scale.
  if (ticks.length === 1) ticks.push(ticks[0] + step);
  return ticks;
}
