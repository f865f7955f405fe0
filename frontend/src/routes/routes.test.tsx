import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MemoryRouter, Outlet, useLocation } from "react-router-dom";
import { setTransportForTests } from "../ipc/core";
import { render, waitForScreen, type Rendered } from "../test/render";
import { resetPageStores } from "../test/stores";
import { signedInScreens } from "./manifest";
import { chooseRouteTable, isOnboarded, legacyPayrollTarget, shouldOpenEmailConfirmation } from "./routing";
import { OnboardingRoutes, SignedInRoutes, SignedOutRoutes } from "./tables";

// Every screen the tables load on first visit, fetched once before the cases. The first import
// compiles a screen with its libraries (the charts among them): a second or two alone, and far
// more on a machine whose every core is busy. Done here, under a bound of its own, that work
// counts against no case, and each case's lazy screen arrives at once from the module cache.
// One at a time: the test runner's module loader can fail when two screens import the same
// library at the same moment.
beforeAll(async () => {
  const accountScreens = [
    () => import("../auth/SignUpPage"),
    () => import("../auth/EmailConfirmationPage"),
    () => import("../auth/ForgotPasswordPage"),
    () => import("../auth/ResetPasswordPage"),
    () => import("../onboarding/OnboardingWizard"),
  ];
  for (const load of [...signedInScreens.map((s) => s.load), ...accountScreens]) await load();
}, 300_000);

// The screens ask the back end for their records: here every command fails at once, as it
// does with no back end, and each screen shows its empty state.
beforeEach(() => setTransportForTests(async (cmd) => Promise.reject(`no back end in this test (${cmd})`)));

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
  setTransportForTests(null);
  resetPageStores();
});

let where = "";
function Probe() {
  where = useLocation().pathname;
  return null;
}

/** Something of the route's own is on screen: its screen, not the table's loading spinner or nothing. */
const drawn = () => [...shown!.container.children].some((e) => !e.classList.contains("full-window-spinner"));

/** Where the table settles for `path`, once the screen it leads to has drawn. */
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
  await waitForScreen(() => expect(drawn()).toBe(true));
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
    expect(await landing("in", "/Know-Your-Numbers/Cash-Flow/")).toBe("/Know-Your-Numbers/Cash-Flow/");
    await waitForScreen(() => expect(shown!.container.querySelector("h1")?.textContent).toBe("Cash Flow"));
  });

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
