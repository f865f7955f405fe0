import { describe, expect, it } from "vitest";
import {
  comparisonNote,
  countryHeading,
  indicatorStepsFor,
  initialOnboardingData,
  modeComparisonRows,
  modeNote,
  mergeCountryAnswers,
  nextStepId,
  onboardingStepsFor,
  previousStepId,
  savedAssistantName,
} from "./steps";
import { dataSourceReducer, initialDataSourceState, countsFromSync, type DataSourceState } from "./dataSource";

describe("step list", () => {
  it.each([
    ["", ["country", "meet-kavel", "xero"]],
    ["AU", ["country", "award", "meet-kavel", "xero"]],
    ["NZ", ["country", "meet-kavel", "xero"]],
  ])("country %j", (country, ids) => {
    expect(onboardingStepsFor(country).map((s) => s.id)).toEqual(ids);
  });

  // The indicator lists the same steps from the first step on; a country that takes no award shows it skipped.
  it.each([
    ["", [false, false, false, false]],
    ["AU", [false, false, false, false]],
    ["NZ", [false, true, false, false]],
  ])("indicator for country %j", (country, skipped) => {
    const shown = indicatorStepsFor(country);
    expect(shown.map((s) => s.label)).toEqual(["Country", "Award", "Meet Kavel", "Data Source"]);
    expect(shown.map((s) => s.skipped)).toEqual(skipped);
  });

  it("labels the steps", () => {
    expect(onboardingStepsFor("AU").map((s) => s.label)).toEqual(["Country", "Award", "Meet Kavel", "Data Source"]);
  });

  it("moves forwards and backwards along the current list only", () => {
    const au = onboardingStepsFor("AU");
    const nz = onboardingStepsFor("NZ");
    expect(nextStepId(au, "country")).toBe("award");
    expect(nextStepId(nz, "country")).toBe("meet-kavel");
    expect(nextStepId(au, "xero")).toBeNull();
    expect(previousStepId(au, "country")).toBeNull();
    expect(previousStepId(au, "meet-kavel")).toBe("award");
    expect(previousStepId(nz, "meet-kavel")).toBe("country");
  });
});

describe("answers", () => {
  const withAward = { ...initialOnboardingData, country: "AU", countryName: "Australia", fairWorkAward: "MA000009", fairWorkAwardName: "Hospitality General" };

  it.each([
    [{ country: "NZ", countryName: "New Zealand" }, ""],
    [{ country: "", countryName: "" }, ""],
    [{ country: "AU", countryName: "Australia" }, "MA000009"],
  ])("the country merge %j leaves award %j", (partial, award) => {
    const next = mergeCountryAnswers(withAward, partial);
    expect(next.fairWorkAward).toBe(award);
    expect(next.fairWorkAwardName).toBe(award ? "Hospitality General" : "");
  });

  it.each([["", "Kavel"], ["   ", "   "], ["Ada", "Ada"]])("assistant name %j is saved as %j", (typed, saved) => {
    expect(savedAssistantName(typed)).toBe(saved);
  });

  it.each([
    ["", "Where is your business based?"],
    ["Ann Lee", "Hi Ann, where is your business based?"],
    [" Ann", "Where is your business based?"],
  ])("heading for name %j", (name, heading) => expect(countryHeading(name)).toBe(heading));
});

describe("what each AI mode keeps and sends", () => {
  const sends = (name: string) =>
    `Each question you ask ${name} goes to OpenAI or Anthropic (the provider of your API key) together with the recent conversation ` +
    "and a summary of your records: your business profile, bank balances, recent transactions and customers with their totals.";
  it.each([
    ["local", "Kavel", "All AI processing happens locally on your device. Your data never leaves this machine. You can switch anytime in Settings."],
    ["cloud", "Ada", `${sends("Ada")} You can switch anytime in Settings.`],
    // The note names the assistant as it will be saved.
    ["cloud", "", `${sends("Kavel")} You can switch anytime in Settings.`],
  ])("under the cards, mode %j named %j", (mode, name, text) => {
    expect(modeNote(mode, name)).toBe(text);
  });

  it("the comparison names only what each mode offers and says what Cloud sends", () => {
    expect(modeComparisonRows.find((r) => r.label === "Models")).toEqual({
      label: "Models",
      local: "Standard AI Model (llama3:8b), Compact AI Model (phi3:mini)",
      cloud: "OpenAI GPT-4o mini, Anthropic Claude Sonnet 4.5",
    });
    expect(comparisonNote("Ada")).toEqual({ lead: "Only Private keeps your data on this computer.", text: sends("Ada") });
  });
});

describe("data-source state machine", () => {
  const run = (...actions: Parameters<typeof dataSourceReducer>[1][]): DataSourceState =>
    actions.reduce(dataSourceReducer, initialDataSourceState);

  it("idle → waiting → syncing → connected with counts", () => {
    const s = run(
      { type: "start", provider: "xero" },
      { type: "waiting" },
      { type: "auth-success", name: "Acme Pty" },
    );
    expect(s).toMatchObject({ status: "syncing", connectedName: "Acme Pty", provider: "xero" });
    const done = dataSourceReducer(s, { type: "synced", counts: { contacts: 1, invoices: 2, bills: 3, bank_accounts: 4 } });
    expect(done).toMatchObject({ status: "connected", counts: { contacts: 1, invoices: 2, bills: 3, bank_accounts: 4 } });
  });

  it("a failed start stays idle; a failed opening stays waiting", () => {
    expect(run({ type: "start", provider: "quickbooks" }, { type: "start-failed", message: "Port 63041 is in use by another application. Please close it and try again." }))
      .toMatchObject({ status: "idle", error: "Failed to start auth: Port 63041 is in use by another application. Please close it and try again." });
    expect(run({ type: "start", provider: "xero" }, { type: "waiting" }, { type: "open-failed", message: "denied" }))
      .toMatchObject({ status: "waiting", error: "Failed to start auth: denied" });
  });

  it("an error event returns to the cards; Cancel forgets the provider; late events change nothing", () => {
    const waiting = run({ type: "start", provider: "xero" }, { type: "waiting" });
    expect(dataSourceReducer(waiting, { type: "auth-error", message: "State mismatch — possible CSRF. Try again." }))
      .toMatchObject({ status: "idle", error: "State mismatch — possible CSRF. Try again." });
    const cancelled = dataSourceReducer(waiting, { type: "cancel" });
    expect(cancelled).toEqual(initialDataSourceState);
    expect(dataSourceReducer(cancelled, { type: "auth-success", name: "x" })).toBe(cancelled);
  });

  it("a failed first sync still connects, without figures", () => {
    expect(run({ type: "start", provider: "xero" }, { type: "waiting" }, { type: "auth-success", name: "A" }, { type: "synced", counts: null }))
      .toMatchObject({ status: "connected", counts: null, connectedName: "A" });
  });

  it("maps each service's sync result to the four figures", () => {
    expect(countsFromSync("xero", { contacts_synced: 5, invoices_synced: 6, bills_synced: 7, bank_accounts_synced: 8, customers_synced: 99 } as never))
      .toEqual({ contacts: 5, invoices: 6, bills: 7, bank_accounts: 8 });
    expect(countsFromSync("quickbooks", { customers_synced: 1, vendors_synced: 9, invoices_synced: 2, bills_synced: 3, bank_accounts_synced: 4 } as never))
      .toEqual({ contacts: 1, invoices: 2, bills: 3, bank_accounts: 4 });
  });
});
