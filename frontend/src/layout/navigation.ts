// Pure rules of the sidebar: entries and their active states, the data-source
// label, the compliance badge, the restored route and the update banner text.
import type { ComplianceDashboardStats } from "../ipc/commands.generated";
import { numbersNav, numbersPrefix, paths, type NavIcon } from "../lib/paths";

export type { NavIcon };

export interface NavEntry {
  key: string;
  label: string;
  to: string;
  icon: NavIcon;
  /** "exact": only that path; "prefix": any path that begins with `to` as plain text. */
  match: "exact" | "prefix";
}


export const numbersEntries: readonly NavEntry[] = numbersNav.map(({ key, label, path, icon }) => ({
  key, label, to: paths[path], icon, match: "prefix",
}));

export function topEntries(aiName: string, dataLabel: string) {
  return {
    dashboard: { key: "dashboard", label: "Dashboard", to: paths.dashboard, icon: "dashboard", match: "exact" } as NavEntry,
    chat: { key: "chat", label: aiName || "Kavel", to: paths.chat, icon: "chat", match: "prefix" } as NavEntry,
    data: { key: "data", label: dataLabel, to: paths.dataSources, icon: "data", match: "prefix" } as NavEntry,
    wardel: { key: "wardel", label: "Wardel", to: paths.wardel, icon: "wardel", match: "prefix" } as NavEntry,
    settings: { key: "settings", label: "Settings", to: paths.settings, icon: "settings", match: "prefix" } as NavEntry,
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
  return remembered && remembered !== "/" ? remembered : paths.dashboard;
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

/** The sidebar's group of analysis screens, as it is headed there. */
export const numbersGroupLabel = "Know Your Numbers";

/**
 * The screens as the sidebar names them, for the help assistant: it names
 * these and no others. Built from the sidebar's entries, so that a renamed or
 * added screen reaches the assistant without a second list to keep.
 */
export function helpScreensText(entries: ReturnType<typeof topEntries>): string {
  const lines = [
    "The screens of this application, as its sidebar names them (there are no others):",
    `- ${entries.dashboard.label}`,
    `- ${entries.chat.label} (the business analyst's chat)`,
    `- ${numbersGroupLabel}: ${numbersEntries.map((e) => e.label).join(", ")}`,
    `- ${entries.data.label} (data sources: importing files and connecting Xero or QuickBooks)`,
    `- ${entries.wardel.label} (compliance documents)`,
    `- ${entries.settings.label}`,
  ];
  return lines.join("\n");
}
