// The figures of the six analysis screens, one function per screen, each
// taking the record lists the screen loaded and the clock. The screens only
// lay these out.
import {
  aggregateByMonth,
  chartMonths,
  isRevenueType,
  laborCostShare,
  monthTotals,
  relativeChange,
  tableMonths,
  thisAndLastMonth,
  yearToDateTotals,
  yearToDateLaborCost,
  displayName,
  type MonthlySummary,
} from "./figures";
import { currentMonthKey, monthAfter, monthKey, monthKeyOf, previousMonthKey } from "../lib/calendar";
import { monthLabel } from "../lib/format";
import type {
  BankAccountRecord,
  CustomerRecord,
  EmployeeRecord,
  PayrollRunRecord,
  TransactionRecord,
} from "./records";

const sum = (values: readonly number[]) => values.reduce((a, b) => a + b, 0);

/** `text` cut to `max` characters followed by "..." when it is longer. */
export const truncate = (text: string, max: number) => (text.length > max ? `${text.slice(0, max)}...` : text);

/** Customers by lifetime value, highest first; equal values keep the loaded order. */
export function rankCustomers<C extends Pick<CustomerRecord, "lifetime_value">>(customers: readonly C[]): C[] {
  return [...customers].sort((a, b) => b.lifetime_value - a.lifetime_value);
}

// ---- Revenue -------------------------------------------------------------

export function revenueFigures(transactions: readonly TransactionRecord[], customers: readonly CustomerRecord[], now = new Date()) {
  const months = aggregateByMonth(transactions);
  const { thisMonth, lastMonth } = thisAndLastMonth(months, now);
  return {
    empty: !transactions.some((t) => isRevenueType(t.type)),
    thisMonth: thisMonth.revenue,
    change: relativeChange(thisMonth.revenue, lastMonth.revenue),
    ytd: yearToDateTotals(months, now).revenue,
    year: now.getFullYear(),
    chart: chartMonths(months),
    table: tableMonths(months),
    topCustomers: rankCustomers(customers).slice(0, 5),
  };
}

// ---- Expenses ------------------------------------------------------------

export interface CategoryTotal {
  name: string;
  label: string;
  amount: number;
  share: number;
}

/** Expense totals by category, largest first; ties keep the order of first appearance. */
export function expenseCategories(transactions: readonly TransactionRecord[]): CategoryTotal[] {
  const totals = new Map<string, number>();
  for (const tx of transactions) {
    if (isRevenueType(tx.type)) continue;
    const name = tx.category ? tx.category : "Uncategorized";
    totals.set(name, (totals.get(name) ?? 0) + Math.abs(tx.amount));
  }
  const total = sum([...totals.values()]);
  return [...totals]
    .map(([name, amount]) => ({ name, label: displayName(name), amount, share: total === 0 ? 0 : amount / total }))
    .sort((a, b) => b.amount - a.amount);
}

export function expenseFigures(
  transactions: readonly TransactionRecord[],
  vendorCount: number,
  bankAccountCount: number,
  now = new Date(),
) {
  const months = aggregateByMonth(transactions);
  const { thisMonth, lastMonth } = thisAndLastMonth(months, now);
  const categories = expenseCategories(transactions);
  return {
    empty: !transactions.some((t) => !isRevenueType(t.type)) && vendorCount === 0,
    thisMonth: thisMonth.expenses,
    change: relativeChange(thisMonth.expenses, lastMonth.expenses),
    categories,
    top: categories[0] ?? null,
    chartCategories: categories.slice(0, 8).map((c) => ({ name: truncate(c.label, 15), amount: c.amount })),
    chart: chartMonths(months),
    vendorCount,
    bankAccountCount,
  };
}

// ---- Profitability -------------------------------------------------------

/** A month's margin: its profit over its revenue, 0 without revenue. */
export const monthMargin = (m: Pick<MonthlySummary, "revenue" | "expenses">) =>
  m.revenue === 0 ? 0 : (m.revenue - m.expenses) / m.revenue;

export function profitabilityFigures(
  transactions: readonly TransactionRecord[],
  employees: readonly EmployeeRecord[],
  payrollRuns: readonly PayrollRunRecord[],
  now = new Date(),
) {
  const months = aggregateByMonth(transactions);
  const { thisMonth, lastMonth } = thisAndLastMonth(months, now);
  const { expenses } = monthTotals(months);
  const { labor, revenue } = laborCostShare(months, payrollRuns, employees);
  const grossProfit = revenue - expenses;
  const grossMargin = revenue === 0 ? 0 : grossProfit / revenue;
  const netProfit = revenue - expenses - labor;
  const ytd = yearToDateTotals(months, now);
  const ytdRevenue = ytd.revenue;
  const ytdExpenses = ytd.expenses;
  const ytdLabor = yearToDateLaborCost(payrollRuns, employees, now);
  const avgMonthlyExpenses = months.length === 0 ? 0 : expenses / months.length;
  return {
    empty: months.length === 0,
    grossProfit,
    grossMargin,
    marginChange: relativeChange(monthMargin(thisMonth), monthMargin(lastMonth)),
    netProfit,
    netMargin: revenue === 0 ? 0 : netProfit / revenue,
    labor,
    // Every line of the year's summary covers the year to date, its labour cost too.
    ytd: { revenue: ytdRevenue, expenses: ytdExpenses, profit: ytdRevenue - ytdExpenses, labor: ytdLabor, net: ytdRevenue - ytdExpenses - ytdLabor },
    avgMonthlyExpenses,
    breakEven: grossMargin > 0 ? avgMonthlyExpenses / grossMargin : null,
    thisMonthRevenue: thisMonth.revenue,
    chart: chartMonths(months).map((m) => ({ ...m, margin: monthMargin(m) * 100 })),
    table: tableMonths(months).map((m) => ({ ...m, margin: monthMargin(m) })),
  };
}

// ---- Cash flow -----------------------------------------------------------

export type RunwayBand = "good" | "caution" | "critical";

/** Six months of spend or more is good, three or more caution, less critical. */
export function runwayBand(months: number): RunwayBand {
  if (months >= 6) return "good";
  if (months >= 3) return "caution";
  return "critical";
}

export function cashFlowFigures(transactions: readonly TransactionRecord[], bankAccounts: readonly BankAccountRecord[], now = new Date()) {
  const months = aggregateByMonth(transactions);
  const { thisMonth, lastMonth } = thisAndLastMonth(months, now);
  const active = bankAccounts.filter((a) => a.is_active === true);
  const balance = active.length > 0 ? sum(active.map((a) => a.current_balance)) : null;
  const avgMonthlySpend = months.length === 0 ? 0 : sum(months.map((m) => m.expenses)) / months.length;
  const runway = balance !== null && avgMonthlySpend > 0 ? balance / avgMonthlySpend : null;
  const net = thisMonth.revenue - thisMonth.expenses;
  const ytd = yearToDateTotals(months, now);
  const ytdIn = ytd.revenue;
  const ytdOut = ytd.expenses;
  const flows = (m: MonthlySummary) => ({ label: m.label, cashIn: m.revenue, cashOut: m.expenses, net: m.revenue - m.expenses });
  return {
    empty: months.length === 0 && active.length === 0,
    cashIn: thisMonth.revenue,
    cashOut: thisMonth.expenses,
    net,
    change: relativeChange(net, lastMonth.revenue - lastMonth.expenses),
    activeAccounts: active,
    balance,
    avgMonthlySpend,
    runway,
    band: runway === null ? null : runwayBand(runway),
    ytd: { cashIn: ytdIn, cashOut: ytdOut, net: ytdIn - ytdOut },
    chart: chartMonths(months).map(flows),
    table: tableMonths(months).map(flows),
  };
}

// ---- Customers -----------------------------------------------------------

/**
 * The key of the calendar month three months before this one on the local
 * clock: customers first seen in it or later are new.
 */
export function newCustomerThreshold(now = new Date()): string {
  const start = monthAfter(now.getFullYear(), now.getMonth(), -3);
  return monthKey(start.year, start.month);
}

/** Share of all lifetime value held by the top fifth of customers (at least one). */
export function customerConcentration(customers: readonly Pick<CustomerRecord, "lifetime_value">[]) {
  const ranked = rankCustomers(customers);
  const count = Math.max(1, Math.ceil(customers.length * 0.2));
  const total = sum(customers.map((c) => c.lifetime_value));
  const share = total > 0 ? sum(ranked.slice(0, count).map((c) => c.lifetime_value)) / total : 0;
  return { count, share, high: share > 0.8 };
}

export interface ActivityMonth {
  month: string;
  label: string;
  revenue: number;
  activeCustomers: number;
}

/** Revenue and distinct paying customers per month, the last 12, oldest first. */
export function customerActivity(transactions: readonly TransactionRecord[]): ActivityMonth[] {
  const months = new Map<string, { revenue: number; customers: Set<string> }>();
  for (const tx of transactions) {
    if (!isRevenueType(tx.type)) continue;
    const key = monthKeyOf(tx.date);
    if (key === null) continue;
    let row = months.get(key);
    if (!row) months.set(key, (row = { revenue: 0, customers: new Set() }));
    row.revenue += Math.abs(tx.amount);
    if (tx.customer_id) row.customers.add(tx.customer_id);
  }
  return [...months]
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .slice(-12)
    .map(([month, row]) => ({ month, label: monthLabel(month), revenue: row.revenue, activeCustomers: row.customers.size }));
}

export function customerFigures(customers: readonly CustomerRecord[], transactions: readonly TransactionRecord[], now = new Date()) {
  const ranked = rankCustomers(customers);
  const revenue = sum(transactions.filter((t) => isRevenueType(t.type)).map((t) => Math.abs(t.amount)));
  const threshold = newCustomerThreshold(now);
  // Month keys compare as text: "YYYY-MM", the same width each.
  const firstMonth = (c: CustomerRecord) => (c.first_transaction_date ? monthKeyOf(c.first_transaction_date) : null);
  const isNew = (c: CustomerRecord) => {
    const first = firstMonth(c);
    return first !== null && first >= threshold;
  };
  const isReturning = (c: CustomerRecord) => {
    const first = firstMonth(c);
    return first !== null && first < threshold && c.transaction_count > 1;
  };
  const activity = customerActivity(transactions);
  const activeIn = (key: string) => activity.find((m) => m.month === key)?.activeCustomers ?? 0;
  const activeThisMonth = activeIn(currentMonthKey(now));
  return {
    empty: customers.length === 0,
    total: customers.length,
    avgRevenue: customers.length === 0 ? 0 : revenue / customers.length,
    newCount: customers.filter(isNew).length,
    returningCount: customers.filter(isReturning).length,
    activeThisMonth,
    change: relativeChange(activeThisMonth, activeIn(previousMonthKey(now))),
    concentration: customerConcentration(customers),
    topChart: ranked.slice(0, 8).map((c) => ({ name: truncate(c.name, 20), value: c.lifetime_value })),
    activity,
    table: ranked.slice(0, 10),
  };
}
