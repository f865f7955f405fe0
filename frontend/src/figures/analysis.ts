// The figures of the six analysis screens, one function per screen, each
// taking the record lists the screen loaded and the clock. The screens only
// lay these out.
import {
  aggregateByMonth,
  chartMonths,
  coveredPeriod,
  daysPerMonth,
  perMonth,
  type CoveredPeriod,
  isRevenueType,
  laborCostShare,
  monthTotals,
  relativeChange,
  tableMonths,
  thisAndLastMonth,
  yearToDateTotals,
  yearToDateLaborCost,
  displayName,
  recordedWages,
  sumMonthlyWageEstimates,
  type MonthlySummary,
} from "./figures";
import { currentMonthKey, monthAfter, monthKey, monthKeyOf, previousMonthKey, readRecordDay } from "../lib/calendar";
import { formatMoney, formatPercent, monthLabel, namedDateOf } from "../lib/format";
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

/**
 * What an average over the covered period divided by, in words, so that the
 * figure can be checked against the months shown beside it.
 */
export function averagePeriodText(period: CoveredPeriod): string {
  const from = namedDateOf(period.first);
  const to = namedDateOf(period.last);
  if (period.days >= daysPerMonth) return `Averaged over the ${period.days} days of records from ${from} to ${to}.`;
  const span = period.days === 1 ? `1 day (${from})` : `${period.days} days (${from} to ${to})`;
  return `The records cover ${span}, counted as one month.`;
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

/** A margin to the tenth of a percent, as it is shown: 0.51149 is 51.1. */
const shownPercent = (fraction: number) => Number(formatPercent(fraction).slice(0, -1));

/**
 * How this month's margin moved from last month's, in percentage points of
 * the two margins as shown (37.0% to 51.1% is 14.1 points, not a rise of
 * 38.3%). None when either month has no revenue, as it then has no margin.
 */
export function marginChange(thisMonth: Pick<MonthlySummary, "revenue" | "expenses">, lastMonth: Pick<MonthlySummary, "revenue" | "expenses">) {
  if (thisMonth.revenue === 0 || lastMonth.revenue === 0) return null;
  const from = monthMargin(lastMonth);
  const to = monthMargin(thisMonth);
  return { from, to, points: Math.round((shownPercent(to) - shownPercent(from)) * 10) / 10 };
}

/** "14.1 pts vs last month (37.0% → 51.1%)": the size of the move, the arrow beside it giving its direction. */
export const marginChangeText = (change: NonNullable<ReturnType<typeof marginChange>>) =>
  `${Math.abs(change.points).toFixed(1)} pts vs last month (${formatPercent(change.from)} → ${formatPercent(change.to)})`;

/**
 * The monthly revenue that pays for a month: the average monthly expenses
 * plus the month's labour cost, the two costs Net Profit takes off revenue.
 * Labour per month is the wages of the runs paid within the days the
 * transactions cover, over the same months as the expenses; without any
 * recorded wages, the active employees' monthly estimate.
 */
export interface BreakEven {
  expenses: number;
  labor: number;
  laborEstimated: boolean;
  revenue: number;
}

export function breakEvenRevenue(
  avgMonthlyExpenses: number,
  period: CoveredPeriod | null,
  payrollRuns: readonly PayrollRunRecord[],
  employees: readonly EmployeeRecord[],
): BreakEven {
  let labor: number;
  let laborEstimated = false;
  if (recordedWages(payrollRuns) > 0) {
    const within = (date: string | null | undefined) => {
      const day = date ? readRecordDay(date) : null;
      return period !== null && day !== null && day >= period.first && day <= period.last;
    };
    labor = perMonth(recordedWages(payrollRuns.filter((run) => within(run.payment_date))), period);
  } else {
    labor = sumMonthlyWageEstimates(employees.filter((e) => e.status === "active"));
    laborEstimated = labor > 0;
  }
  return { expenses: avgMonthlyExpenses, labor, laborEstimated, revenue: avgMonthlyExpenses + labor };
}

/** A piece of a sentence; the figures are drawn in bold. */
export interface TextPart {
  text: string;
  figure?: boolean;
}

/**
 * "You need $6,000.00 in monthly revenue to break even: your average monthly
 * expenses of $5,000.00 plus labor costs of $1,000.00 a month." The sum is
 * named with what it adds up, so each figure can be checked against the others.
 */
export function breakEvenText(b: BreakEven): TextPart[] {
  const lead: TextPart[] = [{ text: "You need " }, { text: formatMoney(b.revenue), figure: true }, { text: " in monthly revenue to break even: your average monthly expenses" }];
  if (b.labor <= 0) return [...lead, { text: "." }];
  return [
    ...lead,
    { text: " of " },
    { text: formatMoney(b.expenses), figure: true },
    { text: " plus labor costs of " },
    { text: formatMoney(b.labor), figure: true },
    { text: b.laborEstimated ? " a month (estimated from pay rates)." : " a month." },
  ];
}

/** Where this month's revenue stands against the break-even revenue: at or above it, or short by how much. */
export function breakEvenStanding(thisMonthRevenue: number, breakEven: number): { above: true } | { above: false; shortfall: number } {
  // Compared to the cent, as both are shown: never "$0.00 below break-even".
  const cents = (v: number) => Math.round(v * 100);
  const short = cents(breakEven) - cents(thisMonthRevenue);
  return short <= 0 ? { above: true } : { above: false, shortfall: short / 100 };
}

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
  const period = coveredPeriod(transactions);
  const avgMonthlyExpenses = perMonth(expenses, period);
  return {
    empty: months.length === 0,
    grossProfit,
    grossMargin,
    marginChange: marginChange(thisMonth, lastMonth),
    netProfit,
    netMargin: revenue === 0 ? 0 : netProfit / revenue,
    labor,
    // Every line of the year's summary covers the year to date, its labour cost too.
    ytd: { revenue: ytdRevenue, expenses: ytdExpenses, profit: ytdRevenue - ytdExpenses, labor: ytdLabor, net: ytdRevenue - ytdExpenses - ytdLabor },
    avgMonthlyExpenses,
    period,
    // Revenue that covers the costs, not the costs over a margin that already took them off.
    breakEven: months.length === 0 ? null : breakEvenRevenue(avgMonthlyExpenses, period, payrollRuns, employees),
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

/**
 * A runway as it is shown, to the tenth of a month and rounded down: 2.95
 * months is 2.9, below the three-month line like the runway itself, never a
 * "3.0 months" with a warning that it is under three.
 */
export const shownRunway = (months: number) => Math.floor(Number((months * 10).toPrecision(12))) / 10;

export function cashFlowFigures(transactions: readonly TransactionRecord[], bankAccounts: readonly BankAccountRecord[], now = new Date()) {
  const months = aggregateByMonth(transactions);
  const { thisMonth, lastMonth } = thisAndLastMonth(months, now);
  const active = bankAccounts.filter((a) => a.is_active === true);
  const balance = active.length > 0 ? sum(active.map((a) => a.current_balance)) : null;
  const period = coveredPeriod(transactions);
  const avgMonthlySpend = perMonth(sum(months.map((m) => m.expenses)), period);
  const runway = balance !== null && avgMonthlySpend > 0 ? shownRunway(balance / avgMonthlySpend) : null;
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
    period,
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
  // With fewer than five customers the top one is more than a fifth of them.
  const customerShare = customers.length === 0 ? 0 : count / customers.length;
  return { count, customerShare, share, high: share > 0.8 };
}

/** "Your top 1 customer (33.3% of total) accounts for": the true share of the customers, the verb agreeing. */
export function concentrationLead({ count, customerShare }: { count: number; customerShare: number }): string {
  const one = count === 1;
  return `Your top ${count} customer${one ? "" : "s"} (${formatPercent(customerShare)} of total) account${one ? "s" : ""} for`;
}

/**
 * The customers' own money: their lifetime values, in total and per customer.
 * Every screen's average per customer is this one; revenue that belongs to no
 * customer (a bank line without a name) is in neither.
 */
export function customerValue(customers: readonly Pick<CustomerRecord, "lifetime_value">[]) {
  const total = sum(customers.map((c) => c.lifetime_value));
  return { count: customers.length, total, average: customers.length === 0 ? 0 : total / customers.length };
}

/** The label of that average wherever it is shown: what it adds up, and what it divides by. */
export const averagePerCustomerLabel = "Lifetime Value/Customer";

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
    avgLifetimeValue: customerValue(customers).average,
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
