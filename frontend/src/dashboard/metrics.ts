// The twelve figures a user can pin to the dashboard, their default choice by
// industry, the stored form of the choice, and the customise dialog's rules.
import { formatCount } from "../lib/format";
import { formatMoney, formatPercent, type DashboardMetrics } from "./figures";
import { paths } from "../lib/paths";

export type MetricFormat = "currency" | "percent" | "number";

export interface MetricDefinition {
  id: string;
  name: string;
  description: string;
  /** The span the figure covers, shown under its name; none for a figure of the moment. */
  period?: string;
  category: string;
  format: MetricFormat;
  getValue: (m: DashboardMetrics) => number | null;
  getMom?: (m: DashboardMetrics) => number | null;
  detailPath: string;
  higherIsPositive: boolean;
}

export const metricCategories: readonly { key: string; label: string }[] = [
  { key: "financial", label: "Financial" },
  { key: "labor", label: "Labor" },
  { key: "cash_flow", label: "Cash Flow" },
  { key: "vendors", label: "Vendors" },
];

export const metricCatalog: readonly MetricDefinition[] = [
  {
    id: "revenue", name: "Revenue", description: "Total income this month", period: "This month", category: "financial", format: "currency",
    getValue: (m) => m.currentRevenue, getMom: (m) => m.revenueMom,
    detailPath: paths.revenue, higherIsPositive: true,
  },
  {
    id: "expenses", name: "Expenses", description: "Total expenses this month", period: "This month", category: "financial", format: "currency",
    getValue: (m) => m.currentExpenses, getMom: (m) => m.expensesMom,
    detailPath: paths.expenses, higherIsPositive: false,
  },
  {
    id: "profit", name: "Profit", description: "Revenue minus expenses this month", period: "This month", category: "financial", format: "currency",
    getValue: (m) => m.currentProfit, getMom: (m) => m.profitMom,
    detailPath: paths.profitability, higherIsPositive: true,
  },
  {
    id: "labor_cost_pct", name: "Labor Cost %", description: "Wages as a percentage of revenue", period: "All time", category: "labor", format: "percent",
    getValue: (m) => m.laborCostPercent,
    detailPath: paths.laborCosts, higherIsPositive: false,
  },
  {
    id: "active_employees", name: "Active Employees", description: "Currently active employees", category: "labor", format: "number",
    getValue: (m) => m.activeEmployees,
    detailPath: paths.laborCosts, higherIsPositive: true,
  },
  {
    id: "total_wages", name: "Total Wages", description: "Total gross wages paid", period: "All time", category: "labor", format: "currency",
    getValue: (m) => m.totalGrossWages,
    detailPath: paths.laborCosts, higherIsPositive: false,
  },
  {
    id: "avg_cost_per_employee", name: "Avg Cost / Employee", description: "Average wage cost per employee", period: "All time", category: "labor", format: "currency",
    getValue: (m) => m.avgCostPerEmployee,
    detailPath: paths.laborCosts, higherIsPositive: false,
  },
  {
    id: "bank_balance", name: "Bank Balance", description: "Total balance across active accounts", category: "cash_flow", format: "currency",
    getValue: (m) => m.totalBankBalance,
    detailPath: paths.cashFlow, higherIsPositive: true,
  },
  {
    id: "ytd_revenue", name: "YTD Revenue", description: "Year-to-date total revenue", period: "Year to date", category: "financial", format: "currency",
    getValue: (m) => m.ytdRevenue,
    detailPath: paths.revenue, higherIsPositive: true,
  },
  {
    id: "ytd_expenses", name: "YTD Expenses", description: "Year-to-date total expenses", period: "Year to date", category: "financial", format: "currency",
    getValue: (m) => m.ytdExpenses,
    detailPath: paths.expenses, higherIsPositive: false,
  },
  {
    // Counts every vendor, whatever the description says.
    id: "vendor_count", name: "Vendors", description: "Number of active vendors", category: "vendors", format: "number",
    getValue: (m) => m.vendorCount,
    detailPath: paths.expenses, higherIsPositive: true,
  },
  {
    id: "total_vendor_spend", name: "Total Vendor Spend", description: "Total spent across all vendors", period: "All time", category: "vendors", format: "currency",
    getValue: (m) => m.totalVendorSpend,
    detailPath: paths.expenses, higherIsPositive: false,
  },
];

export function findMetric(id: string): MetricDefinition | undefined {
  return metricCatalog.find((m) => m.id === id);
}

export function formatMetricValue(definition: MetricDefinition, value: number | null): string {
  if (value === null || value === undefined) return "-";
  switch (definition.format) {
    case "currency":
      return formatMoney(value);
    case "percent":
      return formatPercent(value);
    default:
      return formatCount(value);
  }
}

/** The change of a metric against last month, or null when it has none. */
export function metricChange(definition: MetricDefinition, metrics: DashboardMetrics): number | null {
  return definition.getMom ? definition.getMom(metrics) : null;
}

export interface DashboardConfig {
  pinned_metrics: string[];
  show_benchmarks: boolean;
  show_trends: boolean;
}

export const generalDefaultPins: readonly string[] = ["revenue", "profit", "labor_cost_pct", "bank_balance"];

export const industryDefaultPins: Readonly<Record<string, readonly string[]>> = {
  hospitality: ["revenue", "labor_cost_pct", "expenses", "bank_balance"],
  trades: ["revenue", "profit", "labor_cost_pct", "bank_balance"],
  professional_services: ["revenue", "profit", "active_employees", "bank_balance"],
  retail: ["revenue", "expenses", "profit", "bank_balance"],
};

/** Exact key match only: "Hospitality" is not "hospitality". */
export function defaultPinsForIndustry(industry: string | null | undefined): string[] {
  const pins = industry != null && Object.prototype.hasOwnProperty.call(industryDefaultPins, industry)
    ? industryDefaultPins[industry]
    : generalDefaultPins;
  return [...pins];
}

export function configWithPins(pins: string[]): DashboardConfig {
  return { pinned_metrics: pins, show_benchmarks: true, show_trends: true };
}

export const pinnedMetricsSettingKey = "dashboard_pinned_metrics";

/**
 * Reading the stored choice: a non-empty list of pins, "default" when the
 * industry default applies (no setting, an empty text, or JSON that is not a
 * non-empty list), or "unreadable" when the text is not JSON at all.
 */
export function readStoredPins(text: string | null | undefined): string[] | "default" | "unreadable" {
  if (!text) return "default";
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return "unreadable";
  }
  if (Array.isArray(parsed) && parsed.length > 0) return parsed.map((id) => String(id));
  return "default";
}

/** The stored form: one compact JSON array of ids. */
export function storedPinsText(ids: readonly string[]): string {
  return JSON.stringify(ids);
}

// ---- Customise dialog ------------------------------------------------------

export const minPinned = 3;
export const maxPinned = 8;

/** Ticking appends at the end; unticking removes (a later tick appends again). */
export function toggleSelection(selection: readonly string[], id: string): string[] {
  return selection.includes(id) ? selection.filter((s) => s !== id) : [...selection, id];
}

export function selectionIsValid(selection: readonly string[]): boolean {
  return selection.length >= minPinned && selection.length <= maxPinned;
}

export function selectionCountText(n: number): string {
  return `Selected: ${n} metrics (choose 3-8)`;
}

/** Categories in display order with their catalogue entries; empty ones are left out. */
export function catalogByCategory(): { key: string; label: string; metrics: MetricDefinition[] }[] {
  return metricCategories
    .map((c) => ({ ...c, metrics: metricCatalog.filter((m) => m.category === c.key) }))
    .filter((c) => c.metrics.length > 0);
}
