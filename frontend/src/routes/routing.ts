// Pure rules of the root: which route table to show, old paths and where they
// now lead, and when a sign-up link should open the confirmation screen.
import type { AuthDeepLink } from "../ipc/commands.generated";
import { paths, payrollRunPath } from "../lib/paths";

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


/** "/pillars/payroll/abc" → "/know-your-numbers/labor-costs/payroll/abc" (last segment of the path). */
export function legacyPayrollTarget(pathname: string): string {
  const segments = pathname.split("/").filter(Boolean);
  return payrollRunPath(segments[segments.length - 1] ?? "");
}

export function shouldOpenEmailConfirmation(link: AuthDeepLink | null, signedIn: boolean, pathname: string): boolean {
  if (!link || !link.access_token) return false;
  return link.link_type === "signup" && !signedIn && pathname !== paths.emailConfirmation;
}
