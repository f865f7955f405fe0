// Industry averages and how the business's own ratios compare with them.
import { aggregateByMonth, laborCostShare, monthTotals } from "./figures";
import type { BusinessRecord, EmployeeRecord, PayrollRunRecord, TransactionRecord } from "./records";

export type BenchmarkKey = "gross_margin" | "net_margin" | "labor_cost" | "opex_ratio";

export interface Benchmark {
  metric: string;
  key: BenchmarkKey;
  industryAvg: number;
  description: string;
}

const row = (metric: string, key: BenchmarkKey, industryAvg: number, description: string): Benchmark => ({
  metric, key, industryAvg, description,
});

// The business's gross margin is revenue less every recorded expense, pay runs
// aside (what the next card calls operating expenses), whatever an industry
// counts as its direct costs: the card says what was computed.
const grossMarginMeaning = "Revenue minus all recorded expenses, before payroll";

const industry = (gross: number, net: number, labor: number, opex: number): Benchmark[] => [
  row("Gross Margin", "gross_margin", gross, grossMarginMeaning),
  row("Net Margin", "net_margin", net, "After all expenses"),
  row("Labor Cost %", "labor_cost", labor, "Wages as % of revenue"),
  row("Operating Expense Ratio", "opex_ratio", opex, "Operating expenses / revenue"),
];

export const industryBenchmarks: Readonly<Record<string, readonly Benchmark[]>> = {
  hospitality: industry(0.65, 0.06, 0.32, 0.3),
  trades: industry(0.45, 0.1, 0.35, 0.25),
  professional_services: industry(0.7, 0.15, 0.5, 0.2),
  retail: industry(0.5, 0.05, 0.2, 0.35),
  other: industry(0.55, 0.1, 0.3, 0.28),
};

/** The rows of an industry; no industry, or one without rows, compares with `other`. */
export function benchmarksFor(industryName: string | null | undefined): readonly Benchmark[] {
  return (industryName && Object.hasOwn(industryBenchmarks, industryName) && industryBenchmarks[industryName]) ||
    industryBenchmarks.other;
}

export type BenchmarkStatus = "good" | "warning" | "bad";

const higherIsBetter = (key: BenchmarkKey) => key === "gross_margin" || key === "net_margin";

// Ratios and averages are fractions such as 0.6 and 0.65 whose difference in
// floating point is -0.05000000000000004; the bands are meant in exact terms.
const settle = (x: number) => Math.round(x * 1e9) / 1e9;

/** "good" at or beyond the average, "warning" within five points short of it, else "bad". */
export function benchmarkStatus(key: BenchmarkKey, value: number, industryAvg: number): BenchmarkStatus {
  const gap = settle(value - industryAvg);
  if (higherIsBetter(key)) return gap >= 0 ? "good" : gap > -0.05 ? "warning" : "bad";
  return gap <= 0 ? "good" : gap < 0.05 ? "warning" : "bad";
}

/**
 * The badge of a row: how the value stands against the average, in the same
 * words for every metric ("Higher than average" over a labour cost above it,
 * never "Below average"); whether that is good news is the row's status and colour.
 */
export function comparedWithAverage(gap: number): string {
  if (gap === 0) return "Same as average";
  const side = gap > 0 ? "higher" : "lower";
  // Within five points, the width of the "warning" band.
  return Math.abs(gap) < 0.05 ? `Slightly ${side} than average` : `${side === "higher" ? "Higher" : "Lower"} than average`;
}

export interface BenchmarkRow extends Benchmark {
  value: number;
  gap: number;
  status: BenchmarkStatus;
  compared: string;
}

/** A fraction as a whole percentage, halves upward (0.145 gives 15). */
export const wholePercent = (fraction: number) => Math.round(Number((fraction * 100).toPrecision(12)));

export function benchmarkFigures(
  business: BusinessRecord | null,
  transactions: readonly TransactionRecord[],
  employees: readonly EmployeeRecord[],
  payrollRuns: readonly PayrollRunRecord[],
) {
  const months = aggregateByMonth(transactions);
  const { expenses } = monthTotals(months);
  const { labor, revenue, share } = laborCostShare(months, payrollRuns, employees);
  const ratio = (x: number) => (revenue === 0 ? 0 : x / revenue);
  const values: Record<BenchmarkKey, number> = {
    gross_margin: ratio(revenue - expenses),
    net_margin: ratio(revenue - expenses - labor),
    // The dashboard's and the labour screen's share; a business without revenue compares as 0.
    labor_cost: share ?? 0,
    opex_ratio: ratio(expenses),
  };
  const rows: BenchmarkRow[] = benchmarksFor(business?.industry).map((b) => {
    const value = values[b.key];
    const gap = settle(value - b.industryAvg);
    const status = benchmarkStatus(b.key, value, b.industryAvg);
    return { ...b, value, gap, status, compared: comparedWithAverage(gap) };
  });
  let opportunity: BenchmarkRow | null = null;
  for (const r of rows) {
    if (r.status !== "good" && (opportunity === null || Math.abs(r.gap) > Math.abs(opportunity.gap))) opportunity = r;
  }
  return {
    empty: revenue === 0 && expenses === 0,
    rows,
    opportunity,
    chart: rows.map((r) => ({ metric: r.metric, value: wholePercent(r.value), industry: wholePercent(r.industryAvg) })),
  };
}

/** The chat question about a metric that falls short of its industry. */
export const opportunityQuestion = (metric: string) =>
  `/chat?q=My+${encodeURIComponent(metric)}+is+underperforming+compared+to+industry+benchmarks.+What+can+I+do+to+improve+it`;
