// Figures of the true-cost screen and its per-employee panel, from the
// engine's summary. Kept apart from the screen so they are tested alone.

export interface TrueCostBreakdown {
  employee_id: string;
  employee_name: string;
  base_hourly_rate: number;
  employment_type: string;
  superannuation_rate: number;
  superannuation_per_hour: number;
  workers_comp_rate: number;
  workers_comp_per_hour: number;
  payroll_tax_rate: number;
  payroll_tax_per_hour: number;
  payroll_tax_applies: boolean;
  casual_loading_rate: number;
  casual_loading_per_hour: number;
  annual_leave_pct: number;
  sick_leave_pct: number;
  public_holiday_pct: number;
  total_leave_per_hour: number;
  payroll_processing_per_hour: number;
  training_onboarding_per_hour: number;
  uniform_equipment_per_hour: number;
  total_true_cost_per_hour: number;
  markup_percentage: number;
  annual_cost: number;
}

export interface TrueCostSummary {
  employees: TrueCostBreakdown[];
  total_annual_cost: number;
  average_markup_pct: number;
  business_state: string;
  business_industry: string;
}

/** "professional_services" reads "professional services"; the screen capitalises it. */
export const firstUnderscoreAsBlank = (text: string) => text.replace("_", " ");

/** A chart group's name: the whole name up to 12 characters, else the part before the first blank. */
export const chartName = (name: string) => (name.length <= 12 ? name : name.split(" ")[0]);

/**
 * To the nearest cent, halves upward. 1.005 is stored just below itself in
 * binary; reading the cents back to six places first keeps it a half.
 */
export const toCents = (n: number) => Math.floor(Number((n * 100).toFixed(6)) + 0.5) / 100;

/** "$31.50/hr" on the lines of the panel and table. */
export const perHour = (n: number) => `$${n.toFixed(2)}/hr`;

export const markupText = (pct: number) => `+${pct.toFixed(1)}%`;

/** Part-timers are counted at 20 hours a week, everyone else at 38, over 52 weeks. */
export const baseAnnually = (b: TrueCostBreakdown) => b.base_hourly_rate * (b.employment_type === "part_time" ? 1040 : 1976);

export const hiddenAnnualCost = (b: TrueCostBreakdown) => b.annual_cost - baseAnnually(b);

export const overheadPerHour = (b: TrueCostBreakdown) =>
  b.payroll_processing_per_hour + b.training_onboarding_per_hour + b.uniform_equipment_per_hour;

export const chartBars = (employees: TrueCostBreakdown[]) =>
  employees.map((e) => ({ name: chartName(e.employee_name), base: toCents(e.base_hourly_rate), trueCost: toCents(e.total_true_cost_per_hour) }));
