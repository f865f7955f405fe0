// The labour-cost overview's figures, all worked in the page from the
// employees, the pay runs and every transaction.
import type { PayrollRun as GeneratedPayrollRun } from "../ipc/commands.generated";
import { aggregateByMonth, laborCostShare, recordedWages, sumMonthlyWageEstimates } from "../figures/figures";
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
  series: LaborPoint[];
  recentRuns: PayrollRun[];
  empty: boolean;
}

export function laborFigures(
  employees: readonly EmployeeRecord[],
  runs: readonly PayrollRun[],
  transactions: readonly TransactionRecord[],
): LaborFigures {
  const active = employees.filter((e) => e.status === "active");
  const months = aggregateByMonth(transactions);
  // Wages and their share of revenue as the dashboard and the benchmarks work them out.
  const { labor: totalGrossWages, revenue, share } = laborCostShare(months, runs, employees);
  const estimated = recordedWages(runs) === 0 && sumMonthlyWageEstimates(active) > 0;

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
    averagePerEmployee: active.length > 0 ? totalGrossWages / active.length : 0,
    series,
    recentRuns,
    empty: active.length === 0 && runs.length === 0,
  };
}
