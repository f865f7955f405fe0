// The labour-cost overview's figures, all worked in the page from the
// employees, the pay runs and every transaction.
import type { PayrollRun as GeneratedPayrollRun } from "../ipc/commands.generated";
import { aggregateByMonth, estimateMonthlyWage, laborCostShare, recordedWages, sumMonthlyWageEstimates } from "../figures/figures";
import { monthKeyOf } from "../lib/calendar";
import { monthLabel } from "../lib/format";
import type { EmployeeRecord, TransactionRecord } from "../figures/records";

export type PayrollRun = Pick<GeneratedPayrollRun, "id" | "pay_period_start" | "pay_period_end" | "payment_date" | "status" | "total_gross_wages" | "total_net_pay">;

export interface LaborPoint {
  month: string;
  label: string;
  wages: number;
  revenue: number;
  laborPct: number;
}

export interface LaborFigures {
  activeCount: number;
  totalGrossWages: number;
  estimated: boolean;
  revenue: number;
  /** Wages over revenue as a fraction; null without revenue. */
  laborShare: number | null;
  averagePerEmployee: number;
  /** Whom the average divides by, in words: "across 4 paid employees". */
  averageAcross: string | null;
  series: LaborPoint[];
  recentRuns: PayrollRun[];
  empty: boolean;
}

const across = (count: number, who: string) => `across ${count} ${count === 1 ? who : who.replace("employee", "employees")}`;

/**
 * The employees the wages are divided among: recorded wages among those the
 * runs paid (the active ones when no run lists whom it paid), estimated wages
 * among the active employees with a pay rate, who are the whole estimate.
 */
function wageEarners(employees: readonly EmployeeRecord[], recorded: boolean, paidEmployeeIds: readonly string[]) {
  const active = employees.filter((e) => e.status === "active");
  if (recorded && paidEmployeeIds.length > 0) return { count: paidEmployeeIds.length, who: "paid employee" };
  if (recorded) return { count: active.length, who: "active employee" };
  return { count: active.filter((e) => estimateMonthlyWage(e) > 0).length, who: "employee with a pay rate" };
}

export function laborFigures(
  employees: readonly EmployeeRecord[],
  runs: readonly PayrollRun[],
  transactions: readonly TransactionRecord[],
  /** Every employee named in a line item of the runs, once each. */
  paidEmployeeIds: readonly string[] = [],
): LaborFigures {
  const active = employees.filter((e) => e.status === "active");
  const months = aggregateByMonth(transactions);
  // Wages and their share of revenue as the dashboard and the benchmarks work them out.
  const { labor: totalGrossWages, revenue, share } = laborCostShare(months, runs, employees);
  const estimated = recordedWages(runs) === 0 && sumMonthlyWageEstimates(active) > 0;
  const earners = wageEarners(employees, recordedWages(runs) > 0, paidEmployeeIds);

  const byMonth = new Map<string, { wages: number; revenue: number }>();
  for (const m of months) byMonth.set(m.month, { wages: 0, revenue: m.revenue });
  for (const r of runs) {
    const key = monthKeyOf(r.payment_date);
    if (key === null) continue;
    const entry = byMonth.get(key) ?? { wages: 0, revenue: 0 };
    entry.wages += r.total_gross_wages;
    byMonth.set(key, entry);
  }
  const series = [...byMonth.entries()]
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .slice(-12)
    .map(([month, { wages, revenue: rev }]) => ({
      month, label: monthLabel(month), wages, revenue: rev, laborPct: rev > 0 ? (wages / rev) * 100 : 0,
    }));

  const recentRuns = [...runs].sort((a, b) => (a.payment_date < b.payment_date ? 1 : a.payment_date > b.payment_date ? -1 : 0)).slice(0, 5);
  return {
    activeCount: active.length,
    totalGrossWages,
    estimated,
    revenue,
    laborShare: share,
    averagePerEmployee: earners.count > 0 ? totalGrossWages / earners.count : 0,
    averageAcross: earners.count > 0 ? across(earners.count, earners.who) : null,
    series,
    recentRuns,
    empty: active.length === 0 && runs.length === 0,
  };
}
