// Pure rules of the root: which route table to show, old paths and where they
// now lead, and when a sign-up link should open the confirmation screen.
import type { AuthDeepLink } from "../lib/types";

export type RouteTable = "checking" | "signedOut" | "onboarding" | "signedIn";

export interface RootState {
  sessionResolved: boolean;
  signedIn: boolean;
  onboardingResolved: boolean;
  onboarded: boolean;
}

export function chooseRouteTable(s: RootState): RouteTable {
  if (!s.sessionResolved || !s.onboardingResolved) return "checking";
  if (!s.signedIn) return "signedOut";
  return s.onboarded ? "signedIn" : "onboarding";
}

/** Onboarding counts as done only for exactly "true". */
export const isOnboarded = (value: string | null | undefined): boolean => value === "true";

/** Old child paths of "/" and their new homes (payroll runs by id are handled apart). */
export const legacyRedirects: readonly [path: string, to: string][] = [
  ["settings/xero", "/data-sources"],
  ["workers", "/dashboard"],
  ["chat/:workerId", "/chat"],
  ["workspace/:workerId", "/dashboard"],
  ["workspace/:workerId/chat", "/chat"],
  ["pillars", "/know-your-numbers/revenue"],
  ["pillars/employees", "/know-your-numbers/labor-costs/employees"],
  ["pillars/vendors", "/know-your-numbers/expenses/vendors"],
  ["pillars/payroll", "/know-your-numbers/labor-costs/payroll"],
  ["pillars/bank-accounts", "/know-your-numbers/expenses/bank-accounts"],
  ["calculators", "/know-your-numbers/labor-costs"],
  ["calculators/*", "/know-your-numbers/labor-costs"],
  ["reports", "/dashboard"],
];

/** "/pillars/payroll/abc" → "/know-your-numbers/labor-costs/payroll/abc" (last segment of the path). */
export function legacyPayrollTarget(pathname: string): string {
  const segments = pathname.split("/").filter(Boolean);
  return `/know-your-numbers/labor-costs/payroll/${segments[segments.length - 1] ?? ""}`;
}

export function shouldOpenEmailConfirmation(link: AuthDeepLink | null, signedIn: boolean, pathname: string): boolean {
  if (!link || !link.access_token) return false;
  return link.link_type === "signup" && !signedIn && pathname !== "/email-confirmation";
}
