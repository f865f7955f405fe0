// Pure rules of the sidebar: entries and their active states, the data-source
// label, the compliance badge, the restored route and the update banner text.
import type { ComplianceDashboardStats } from "../lib/types";

export type NavIcon =
  | "dashboard" | "chat" | "numbers" | "revenue" | "expenses" | "labor" | "profit" | "cashflow"
  | "customers" | "metrics" | "data" | "wardel" | "settings";

export interface NavEntry {
  key: string;
  label: string;
  to: string;
  icon: NavIcon;
  /** "exact": only that path; "prefix": any path that begins with `to` as plain text. */
  match: "exact" | "prefix";
}

export const numbersPrefix = "/know-your-numbers";

export const numbersEntries: readonly NavEntry[] = [
  { key: "revenue", label: "Revenue & Sales", to: "/know-your-numbers/revenue", icon: "revenue", match: "prefix" },
  { key: "expenses", label: "Expenses & Costs", to: "/know-your-numbers/expenses", icon: "expenses", match: "prefix" },
  { key: "labor", label: "Labor Costs", to: "/know-your-numbers/labor-costs", icon: "labor", match: "prefix" },
  { key: "profit", label: "Profitability", to: "/know-your-numbers/profitability", icon: "profit", match: "prefix" },
  { key: "cashflow", label: "Cash Flow", to: "/know-your-numbers/cash-flow", icon: "cashflow", match: "prefix" },
  { key: "customers", label: "Customers", to: "/know-your-numbers/customers", icon: "customers", match: "prefix" },
  { key: "metrics", label: "Key Metrics", to: "/know-your-numbers/benchmarks", icon: "metrics", match: "prefix" },
];

export function topEntries(aiName: string, dataLabel: string) {
  return {
    dashboard: { key: "dashboard", label: "Dashboard", to: "/dashboard", icon: "dashboard", match: "exact" } as NavEntry,
    chat: { key: "chat", label: aiName || "Kavel", to: "/chat", icon: "chat", match: "prefix" } as NavEntry,
    data: { key: "data", label: dataLabel, to: "/data-sources", icon: "data", match: "prefix" } as NavEntry,
    wardel: { key: "wardel", label: "Wardel", to: "/wardel", icon: "wardel", match: "prefix" } as NavEntry,
    settings: { key: "settings", label: "Settings", to: "/settings", icon: "settings", match: "prefix" } as NavEntry,
  };
}

export function isEntryActive(entry: Pick<NavEntry, "to" | "match">, pathname: string): boolean {
  return entry.match === "exact" ? pathname === entry.to : pathname.startsWith(entry.to);
}

export const isNumbersPath = (pathname: string) => pathname.startsWith(numbersPrefix);

export function dataSourceLabel(xero: unknown, qbo: unknown): string {
  if (xero) return "Xero";
  if (qbo) return "QuickBooks";
  return "Connect Data";
}

export interface Badge {
  count: number;
  tone: "red" | "amber";
}

/** Expired and very-soon documents; expiring-soon ones do not count. */
export function complianceBadge(stats: ComplianceDashboardStats | null): Badge | null {
  if (!stats || (stats.expired <= 0 && stats.expiring_very_soon <= 0)) return null;
  return { count: stats.expired + stats.expiring_very_soon, tone: stats.expired > 0 ? "red" : "amber" };
}

/** Where the layout goes when it opens at "/": the remembered route, else the dashboard. */
export function restoreTarget(pathname: string, remembered: string | null): string | null {
  if (pathname !== "/") return null;
  return remembered && remembered !== "/" ? remembered : "/dashboard";
}

export function updateBannerText(version: string | null): string {
  return version ? `A new version (v${version}) is available.` : "A new version is available.";
}

export function modeLink(mode: string | null): { label: string; color: string; local: boolean } | null {
  if (!mode) return null;
  return mode === "local"
    ? { label: "Private Mode", color: "#6B8F71", local: true }
    : { label: "Cloud Mode", color: "#7BA3C9", local: false };
}
