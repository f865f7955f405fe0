// The dashboard's rules for what it says: greeting, sync label, relative
// times, alerts and which monthly series a metric's chart draws.
import { formatMoneyThousands } from "../lib/format";
import type { DashboardMetrics, MonthlyFigures } from "./figures";
import { paths } from "../lib/paths";

export function greeting(country: string | null | undefined, userName: string): string {
  const base = country === "AU" ? "G'day" : country === "NZ" ? "Kia Ora" : "Welcome back";
  if (!userName) return base;
  // The first word is the text before the first blank; a leading blank leaves it empty.
  const first = userName.split(" ")[0];
  return `${base}, ${first}`;
}

/** Short relative text of a past time; a future time is "just now". */
export function formatTimeAgo(time: string | Date, now: Date = new Date()): string {
  const then = time instanceof Date ? time.getTime() : Date.parse(time);
  const s = Math.floor((now.getTime() - then) / 1000);
  if (!(s >= 60)) return "just now"; // also an unreadable time
  const m = Math.floor(s / 60);
  if (m < 60) return `${m}m`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h`;
  return `${Math.floor(h / 24)}d`;
}

export function syncButtonLabel(syncing: boolean, lastSyncText: string | null): string {
  if (syncing) return "Syncing...";
  if (lastSyncText === null) return "Sync";
  return lastSyncText === "just now" ? "Synced just now" : `Synced ${lastSyncText} ago`;
}

export type SeriesKey = "revenue" | "expenses" | "profit";

export function seriesKeyForMetric(id: string): SeriesKey | null {
  switch (id) {
    case "revenue":
    case "ytd_revenue":
      return "revenue";
    case "expenses":
    case "ytd_expenses":
      return "expenses";
    case "profit":
      return "profit";
    default:
      return null;
  }
}

/** The rows a metric's detail chart draws: the 12 latest months, and only when there are at least 2. */
export function chartRows(metricId: string, monthlyData: readonly MonthlyFigures[]): MonthlyFigures[] | null {
  if (seriesKeyForMetric(metricId) === null) return null;
  const rows = monthlyData.slice(-12);
  return rows.length >= 2 ? rows : null;
}

/** Vertical-axis tick: thousands rounded to a whole number, 12500 gives "$13k". */
export function thousandsTick(value: number): string {
  return formatMoneyThousands(value);
}

export interface ThousandsAxis {
  domain: [number, number];
  ticks: number[];
}

/**
 * The detail chart's vertical axis. Ticks sit on whole thousands (a step of 1, 2 or 5 times a
 * power of ten thousands, at most five steps) and the domain is widened to the next tick either
 * side of the values and of zero: every tick then reads exactly in "$Xk", and no two read alike,
 * which ticks chosen by the chart for values of a few hundred dollars would ($0k, $0k, $1k, ...).
 */
export function thousandsAxis(values: readonly number[]): ThousandsAxis {
  let lo = 0;
  let hi = 0;
  for (const v of values) {
    if (!Number.isFinite(v)) continue;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  let step = 1000;
  search: for (let scale = 1000; Number.isFinite(scale); scale *= 10) {
    for (const m of [1, 2, 5]) {
      step = m * scale;
      if (Math.ceil(hi / step) - Math.floor(lo / step) <= 5) break search;
    }
  }
  const first = Math.floor(lo / step);
  const last = Math.max(Math.ceil(hi / step), first + 1); // all zero: still one step tall
  const ticks = Array.from({ length: last - first + 1 }, (_, i) => (first + i) * step);
  return { domain: [ticks[0], ticks[ticks.length - 1]], ticks };
}

export const chartColors = { line: "#4a433c", fill: "#f7f5f2", grid: "#eeebe6" } as const;

export type AlertColor = "red" | "orange" | "green";

export interface DashboardAlert {
  color: AlertColor;
  text: string;
  actionLabel?: string;
  actionPath?: string;
}

export const alertDotColors: Record<AlertColor, string> = {
  red: "#dc2626",
  orange: "#ea7a1a",
  green: "#3f9b62",
};

export function buildDashboardAlerts(m: DashboardMetrics): DashboardAlert[] {
  const alerts: DashboardAlert[] = [];
  if (m.totalBankBalance !== null && m.totalBankBalance < 0) {
    alerts.push({
      color: "red", text: "Negative cash balance across accounts.",
      actionLabel: "View cash flow", actionPath: paths.cashFlow,
    });
  }
  if (m.expensesMom !== null && m.expensesMom > 0.2) {
    alerts.push({
      color: "orange", text: "Expenses increased significantly month-over-month.",
      actionLabel: "View expenses", actionPath: paths.expenses,
    });
  }
  if (m.revenueMom !== null && m.revenueMom < -0.2) {
    alerts.push({
      color: "orange", text: "Revenue is trending down.",
      actionLabel: "View revenue", actionPath: paths.revenue,
    });
  }
  if (m.revenueMom !== null && m.revenueMom > 0.1) {
    alerts.push({ color: "green", text: "Revenue is trending up this month." });
  }
  if (m.expensesMom !== null && m.expensesMom < -0.1) {
    alerts.push({ color: "green", text: "Expenses are down from last month." });
  }
  return alerts;
}

export const tipSeenKey = "vantrel_dashboard_tooltip_seen";
