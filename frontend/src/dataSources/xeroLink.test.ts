import { describe, expect, it } from "vitest";
import type { XeroSyncResult } from "../ipc/commands.generated";
import {
  initialXeroCardState,
  syncTiles,
  syncTotal,
  warningsHeading,
  xeroCardReducer,
  xeroView,
  type XeroCardAction,
  type XeroCardState,
} from "./xeroLink";

const org = { tenant_id: "t-1", tenant_name: "Harbour Cafe", organization_id: null };
const result: XeroSyncResult = {
  contacts_synced: 3, invoices_synced: 10, bills_synced: 4, employees_synced: 1, payroll_runs_synced: 2,
  bank_accounts_synced: 2, errors: [],
};
const port = "Port 63040 is in use by another application. Please close it and try again.";

const run = (actions: XeroCardAction[]): XeroCardState => actions.reduce(xeroCardReducer, initialXeroCardState);
const opened = (connection: typeof org | null): XeroCardAction => ({ type: "status-loaded", connection });
const waiting: XeroCardAction[] = [opened(null), { type: "start" }, { type: "waiting" }];
const linked: XeroCardAction[] = [...waiting, { type: "auth-success", connection: org }];

describe("the Xero card's flow", () => {
  it.each<[string, XeroCardAction[], ReturnType<typeof xeroView>, Partial<XeroCardState>]>([
    ["before the status answers", [], "loading", { connection: null }],
    ["a stored link found on opening", [opened(org)], "connected", { phase: "connected", connection: org }],
    ["no link (or a failed read) on opening", [opened(null)], "idle", { phase: "idle" }],
    ["a start refused with the port text", [opened(null), { type: "start" }, { type: "start-failed", message: port }],
      "idle", { error: `Failed to start auth: ${port}` }],
    ["a browser that cannot be opened", [...waiting, { type: "open-failed", message: "no handler" }],
      "waiting", { error: "Failed to start auth: no handler" }],
    ["a new attempt clears the last error", [...waiting, { type: "auth-error", message: "x" }, { type: "start" }],
      "idle", { error: "" }],
    ["the success event", linked, "connected", { connection: org, phase: "connected", error: "" }],
    ["the error event", [...waiting, { type: "auth-error", message: "State mismatch — possible CSRF. Try again." }],
      "idle", { error: "State mismatch — possible CSRF. Try again." }],
    ["Cancel, then a late success", [...waiting, { type: "cancel" }, { type: "auth-success", connection: org }],
      "idle", { connection: null, error: "" }],
    ["Cancel, then a late error", [...waiting, { type: "cancel" }, { type: "auth-error", message: "late" }],
      "idle", { error: "" }],
    ["a failed automatic sync", [...linked, { type: "sync-started" }, { type: "sync-failed", message: "No Xero tokens found — connect to Xero first" }],
      "connected", { syncing: false, syncError: "No Xero tokens found — connect to Xero first", result: null }],
    ["Sync Now clears the last result and failure", [...linked, { type: "sync-failed", message: "x" }, { type: "synced", result }, { type: "sync-started" }],
      "connected", { syncing: true, syncError: "", result: null }],
    ["a disconnection", [...linked, { type: "synced", result }, { type: "disconnect-started" }, { type: "disconnected" }],
      "idle", { connection: null, result: null, disconnecting: false }],
    ["a failed disconnection", [...linked, { type: "synced", result }, { type: "disconnect-started" }, { type: "disconnect-ended" }],
      "connected", { connection: org, result, disconnecting: false }],
    ["QuickBooks linked on the page", [...linked, { type: "synced", result }, { type: "forget" }],
      "idle", { connection: null, phase: "idle", result: null }],
    ["a stored link outranks a waiting phase", [opened(org), { type: "waiting" }], "connected", { connection: org }],
  ])("%s", (_, actions, view, fields) => {
    const state = run(actions);
    expect(xeroView(state)).toBe(view);
    expect(state).toMatchObject(fields);
  });
});

describe("the sync results", () => {
  it("tiles put employees and pay runs together; the total adds all six counts", () => {
    expect(syncTiles(result)).toEqual([
      ["Contacts", 3], ["Invoices", 10], ["Bills", 4], ["Employees & Payroll", 3], ["Bank Accounts", 2],
    ]);
    expect(syncTotal(result)).toBe(22);
  });

  it.each([[1, "1 warning"], [2, "2 warnings"], [12, "12 warnings"]])("%i → %s", (n, text) =>
    expect(warningsHeading(n)).toBe(text));
});
