import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter, Outlet, useLocation } from "react-router-dom";
import { render, type Rendered } from "../test/render";
import { chooseRouteTable, isOnboarded, legacyPayrollTarget, shouldOpenEmailConfirmation } from "./routing";
import { OnboardingRoutes, SignedInRoutes, SignedOutRoutes } from "./tables";

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

let where = "";
function Probe() {
  where = useLocation().pathname;
  return null;
}

async function landing(table: "in" | "out" | "onboarding", path: string) {
  where = "";
  const routes =
    table === "in" ? <SignedInRoutes shell={<Outlet />} /> :
    table === "out" ? <SignedOutRoutes /> : <OnboardingRoutes onComplete={() => {}} />;
  shown = await render(
    <MemoryRouter initialEntries={[path]}>
      {routes}
      <Probe />
    </MemoryRouter>,
  );
  // A screen's code arrives on first visit; let it arrive and draw inside act, not later in
  // some other test.
  await act(async () => {
    await vi.dynamicImportSettled();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  return where;
}

describe("chooseRouteTable", () => {
  const base = { sessionResolved: true, signedIn: true, onboardingResolved: true, onboarded: true };
  it.each([
    [{ ...base, sessionResolved: false }, "checking"],
    [{ ...base, onboardingResolved: false }, "checking"],
    [base, "signedIn"],
    [{ ...base, onboarded: false }, "onboarding"],
    [{ ...base, signedIn: false }, "signedOut"],
    [{ ...base, signedIn: false, onboarded: false }, "signedOut"],
  ])("%j → %s", (state, table) => expect(chooseRouteTable(state)).toBe(table));

  it.each([["true", true], ["TRUE", false], ["", false], [null, false], [" true", false]])(
    "onboarding_completed %j → %s",
    (value, done) => expect(isOnboarded(value as string | null)).toBe(done),
  );
});

describe("route tables", () => {
  it.each([
    // signed in and onboarded
    ["in", "/login", "/dashboard"],
    ["in", "/signup", "/dashboard"],
    ["in", "/", "/dashboard"],
    ["in", "/nowhere", "/dashboard"],
    ["in", "/forgot-password", "/forgot-password"],
    ["in", "/reset-password", "/reset-password"],
    ["in", "/know-your-numbers/labor-costs/payroll/r1", "/know-your-numbers/labor-costs/payroll/r1"],
    ["in", "/Settings/", "/Settings/"],
    ["in", "/email-confirmation", "/dashboard"],
    ["in", "/onboarding", "/dashboard"],
    // old paths
    ["in", "/settings/xero", "/data-sources"],
    ["in", "/workers", "/dashboard"],
    ["in", "/chat/kavel", "/chat"],
    ["in", "/workspace/w1", "/dashboard"],
    ["in", "/workspace/w1/chat", "/chat"],
    ["in", "/pillars", "/know-your-numbers/revenue"],
    ["in", "/pillars/employees", "/know-your-numbers/labor-costs/employees"],
    ["in", "/pillars/vendors", "/know-your-numbers/expenses/vendors"],
    ["in", "/pillars/payroll", "/know-your-numbers/labor-costs/payroll"],
    ["in", "/pillars/payroll/abc", "/know-your-numbers/labor-costs/payroll/abc"],
    ["in", "/pillars/bank-accounts", "/know-your-numbers/expenses/bank-accounts"],
    ["in", "/calculators", "/know-your-numbers/labor-costs"],
    ["in", "/calculators/true-cost", "/know-your-numbers/labor-costs"],
    ["in", "/reports", "/dashboard"],
    // onboarding pending
    ["onboarding", "/dashboard", "/onboarding"],
    ["onboarding", "/login", "/onboarding"],
    ["onboarding", "/forgot-password", "/onboarding"],
    ["onboarding", "/onboarding", "/onboarding"],
    // signed out
    ["out", "/", "/login"],
    ["out", "/dashboard", "/login"],
    ["out", "/signup", "/signup"],
    ["out", "/email-confirmation", "/email-confirmation"],
    ["out", "/forgot-password", "/forgot-password"],
    ["out", "/reset-password", "/reset-password"],
    ["out", "/LOGIN/", "/LOGIN/"],
  ] as const)("%s table: %s → %s", async (table, path, end) => {
    expect(await landing(table, path)).toBe(end);
  });

  it("shows the screen of a route that differs only in case or a trailing slash", async () => {
    await landing("in", "/Know-Your-Numbers/Cash-Flow/");
    // The screen's code arrives on first visit: wait until it has drawn.
    await vi.waitFor(async () => {
      await act(async () => {});
      expect(shown!.container.querySelector("h1")?.textContent).toBe("Cash Flow");
    }, { timeout: 30_000 }); // the first visit compiles the screen and its charts
  }, 60_000);

  it("takes the last segment for an old payroll path", () => {
    expect(legacyPayrollTarget("/pillars/payroll/abc/")).toBe("/know-your-numbers/labor-costs/payroll/abc");
  });
});

describe("shouldOpenEmailConfirmation", () => {
  const link = (type: string, token: string | null) => ({ link_type: type, access_token: token, refresh_token: "r", raw_url: "u" });
  it.each([
    [link("signup", "t"), false, "/login", true],
    [link("signup", "t"), true, "/login", false],
    [link("signup", "t"), false, "/email-confirmation", false],
    [link("signup", ""), false, "/login", false],
    [link("signup", null), false, "/login", false],
    [link("recovery", "t"), false, "/login", false],
  ])("%j signedIn=%s at %s → %s", (l, signedIn, path, open) =>
    expect(shouldOpenEmailConfirmation(l, signedIn, path)).toBe(open));
});
