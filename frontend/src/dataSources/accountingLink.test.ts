import { describe, expect, it } from "vitest";
import type { QboConnectionInfo, QboSyncResult, XeroConnectionInfo, XeroSyncResult } from "../ipc/commands.generated";
import {
  initialLinkCardState, linkCardReducer, linkCardView, linkStatusLabel, quickBooksProvider, warningsHeading, xeroProvider,
  type AccountingProvider, type LinkCardAction, type LinkCardState, type LinkCardView,
} from "./accountingLink";

const org: XeroConnectionInfo = { tenant_id: "t-1", tenant_name: "Harbour Cafe", organization_id: null };
const company: QboConnectionInfo = { realm_id: "9130", company_name: "Harbour Bakery" };
const xeroResult: XeroSyncResult = {
  contacts_synced: 3, invoices_synced: 10, bills_synced: 4, employees_synced: 1, payroll_runs_synced: 2,
  bank_accounts_synced: 2, errors: [],
};
const qboResult: QboSyncResult = {
  customers_synced: 3, vendors_synced: 2, invoices_synced: 10, bills_synced: 4,
  employees_synced: 1, bank_accounts_synced: 2, errors: [],
};

type AnyProvider = AccountingProvider<unknown, unknown>;
type Action = LinkCardAction<unknown, unknown>;
type State = LinkCardState<unknown, unknown>;

// Each case runs for both services, with each one's connection and result.
const services: [string, AnyProvider, unknown, unknown][] = [
  ["Xero", xeroProvider as AnyProvider, org, xeroResult],
  ["QuickBooks", quickBooksProvider as AnyProvider, company, qboResult],
];

const port = "Port 63040 is in use by another application. Please close it and try again.";

describe.each(services)("the %s card's flow", (_, provider, connection, result) => {
  const run = (actions: Action[]): State => actions.reduce(linkCardReducer(provider), initialLinkCardState());
  const opened = (c: unknown): Action => ({ type: "status-loaded", connection: c });
  const waiting: Action[] = [opened(null), { type: "connect-start" }, { type: "waiting" }];
  const linked: Action[] = [...waiting, { type: "auth-success", connection }];
  const loaded = [opened(connection)];

  it.each<[string, Action[], LinkCardView, Partial<State>]>([
    ["before the status answers", [], "loading", { connection: null }],
    ["a stored link found on opening", loaded, "connected", { phase: "connected", connection }],
    ["no link (or a failed read) on opening", [opened(null)], "idle", { phase: "idle" }],
    ["a start refused with the port text", [opened(null), { type: "connect-start" }, { type: "connect-failed", message: port }],
      "idle", { connectError: `Failed to start auth: ${port}` }],
    ["a browser that cannot be opened", [...waiting, { type: "connect-failed", message: "no handler" }],
      "waiting", { connectError: "Failed to start auth: no handler" }],
    ["a new attempt clears the last error", [...waiting, { type: "auth-error", message: "x" }, { type: "connect-start" }],
      "idle", { connectError: "" }],
    ["the success event", linked, "connected", { connection, phase: "connected", connectError: "" }],
    ["success clears a browser failure", [...waiting, { type: "connect-failed", message: "x" }, { type: "auth-success", connection }],
      "connected", { connectError: "" }],
    ["the error event", [...waiting, { type: "auth-error", message: "State mismatch — possible CSRF. Try again." }],
      "idle", { connectError: "State mismatch — possible CSRF. Try again." }],
    ["the listener giving up", [...waiting, { type: "auth-error", message: "No answer came from Xero in time. Try connecting again." }],
      "idle", { connectError: "No answer came from Xero in time. Try connecting again." }],
    ["Cancel, then a late success", [...waiting, { type: "cancel" }, { type: "auth-success", connection }],
      "idle", { connection: null, connectError: "" }],
    ["Cancel, then a late error", [...waiting, { type: "cancel" }, { type: "auth-error", message: "late" }],
      "idle", { connectError: "" }],
    ["a failed sync", [...linked, { type: "sync-start", fresh: true }, { type: "sync-failed", message: "Token refresh failed" }],
      "connected", { syncing: false, syncError: "Token refresh failed", syncResult: null }],
    ["Sync Now clears the last result and failure", [...linked, { type: "sync-failed", message: "x" }, { type: "synced", result }, { type: "sync-start", fresh: true }],
      "connected", { syncing: true, syncError: "", syncResult: null }],
    ["a sync that goes through removes an older failure", [...loaded, { type: "sync-failed", message: "x" }, { type: "synced", result }],
      "connected", { syncError: "", syncResult: result }],
    ["a failing sync keeps the last result", [...loaded, { type: "synced", result }, { type: "sync-start", fresh: false }, { type: "sync-failed", message: "y" }],
      "connected", { syncResult: result, syncError: "y" }],
    ["a disconnection", [...linked, { type: "synced", result }, { type: "disconnect-start" }, { type: "disconnected" }],
      "idle", { connection: null, syncResult: null, disconnecting: false }],
    ["disconnecting", [...loaded, { type: "disconnect-start" }], "connected", { disconnecting: true }],
    ["a failed disconnection", [...linked, { type: "synced", result }, { type: "disconnect-start" }, { type: "disconnect-failed" }],
      "connected", { connection, syncResult: result, disconnecting: false }],
    ["the other service linked on the page", [...linked, { type: "synced", result }, { type: "forget" }],
      "idle", { connection: null, phase: "idle", syncResult: null }],
    ["a stored link outranks a waiting phase", [...loaded, { type: "waiting" }], "connected", { connection }],
  ])("%s", (_, actions, view, fields) => {
    const state = run(actions);
    expect(linkCardView(state)).toBe(view);
    expect(state).toMatchObject(fields);
  });

  const failedThenGone = (gone: Action) => run([...loaded, { type: "synced", result }, { type: "sync-failed", message: "old failure" }, gone]);

  it("a sync error outlives the link only for QuickBooks", () => {
    const kept = provider.syncOutlivesLink ? "old failure" : "";
    expect(failedThenGone({ type: "disconnected" }).syncError).toBe(kept);
    expect(failedThenGone({ type: "forget" }).syncError).toBe(kept);
  });

  it("only Sync Now drops the last result and error when it starts", () => {
    const last = run([...loaded, { type: "synced", result }, { type: "sync-failed", message: "old failure" }]);
    const step = (fresh: boolean) => linkCardReducer(provider)(last, { type: "sync-start", fresh });
    expect(step(false)).toMatchObject({ syncing: true, syncResult: result, syncError: "old failure" });
    expect(step(true)).toMatchObject({ syncing: true, syncResult: null, syncError: "" });
  });

  it("the header's mark", () => {
    const whileLoading = provider.card.crossWhileLoading ? "" : null;
    expect(linkStatusLabel(run([]), provider.card.crossWhileLoading)).toBe(whileLoading);
    expect(linkStatusLabel(run([opened(null)]), provider.card.crossWhileLoading)).toBe("Disconnected");
    expect(linkStatusLabel(run(loaded), provider.card.crossWhileLoading)).toBe("Connected");
  });
});

describe("what each card shows", () => {
  it("Xero puts employees and pay runs in one tile; the total adds all six counts", () => {
    expect(xeroProvider.card.tiles(xeroResult)).toEqual([
      ["Contacts", 3], ["Invoices", 10], ["Bills", 4], ["Employees & Payroll", 3], ["Bank Accounts", 2],
    ]);
    expect(xeroProvider.card.total(xeroResult)).toBe(22);
  });

  it("QuickBooks shows five tiles without vendors, a total with them", () => {
    expect(quickBooksProvider.card.tiles(qboResult)).toEqual([
      ["Customers", 3], ["Invoices", 10], ["Bills", 4], ["Employees", 1], ["Bank Accounts", 2],
    ]);
    expect(quickBooksProvider.card.total(qboResult)).toBe(22);
  });

  it.each([
    [xeroProvider.card.account(org), { label: "Organisation", name: "Harbour Cafe", id: "t-1" }],
    [quickBooksProvider.card.account(company), { label: "Company", name: "Harbour Bakery", id: "Realm: 9130" }],
  ])("the linked account %j", (shown, expected) => expect(shown).toEqual(expected));

  it.each([[1, "1 warning"], [2, "2 warnings"], [12, "12 warnings"]])("%i → %s", (n, text) =>
    expect(warningsHeading(n)).toBe(text));
});
