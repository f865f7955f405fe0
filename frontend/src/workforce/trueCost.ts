// Figures of the true-cost screen and its per-employee panel, from the
// engine's summary. Kept apart from the screen so they are tested alone.
import { formatMoney, formatRate } from "../lib/format";

import type { TrueCostBreakdown, TrueCostSummary } from "../ipc/commands.generated";

export type { TrueCostBreakdown, TrueCostSummary };

/** "professional_services" reads "professional services"; the screen capitalises it. */

/** A chart group's name: the whole name up to 12 characters, else the part before the first blank. */
export const chartName = (name: string) => (name.length <= 12 ? name : name.split(" ")[0]);

/**
 * To the nearest cent, halves upward. 1.005 is stored just below itself in
 * binary; reading the cents back to six places first keeps it a half.
 */
export const toCents = (n: number) => Math.floor(Number((n * 100).toFixed(6)) + 0.5) / 100;

/** "$31.50/hr" on the lines of the panel and table. */
export const perHour = (n: number) => `${formatMoney(n)}/hr`;

export const markupText = (pct: number) => `+${formatRate(pct)}`;

/** Part-timers are counted at 20 hours a week, everyone else at 38, over 52 weeks. */
export const baseAnnually = (b: TrueCostBreakdown) => b.base_hourly_rate * (b.employment_type === "part_time" ? 1040 : 1976);

export const hiddenAnnualCost = (b: TrueCostBreakdown) => b.annual_cost - baseAnnually(b);

export const overheadPerHour = (b: TrueCostBreakdown) =>
  b.payroll_processing_per_hour + b.training_onboarding_per_hour + b.uniform_equipment_per_hour;

export const chartBars = (employees: TrueCostBreakdown[]) =>
  employees.map((e) => ({ name: chartName(e.employee_name), base: toCents(e.base_hourly_rate), trueCost: toCents(e.total_true_cost_per_hour) }));

/**
 * The superannuation guarantee the team's breakdowns were computed with (all
 * share one calculation date, so one rate), as the screen names it: "12%".
 * Null for a summary without breakdowns.
 */
export function superannuationRateText(summary: Pick<TrueCostSummary, "employees">): string | null {
  const first = summary.employees[0];
  return first ? `${first.superannuation_rate}%` : null;
}
