import { describe, expect, it } from "vitest";
import type { QboSyncResult } from "../ipc/commands.generated";
import {
  initialQboCardState,
  qboCardReducer,
  qboCardView,
  qboStatusLabel,
  syncTiles,
  syncTotal,
  type QboCardAction,
  type QboCardState,
} from "./quickBooks";

const company = { realm_id: "9130", company_name: "Harbour Bakery" };
const result: QboSyncResult = {
  customers_synced: 3, vendors_synced: 2, invoices_synced: 10, bills_synced: 4,
  employees_synced: 1, bank_accounts_synced: 2, errors: [],
};
const run = (actions: QboCardAction[], from: QboCardState = initialQboCardState) => actions.reduce(qboCardReducer, from);
const loaded = run([{ type: "status-loaded", connection: null }]);
const waiting = run([{ type: "connect-start" }, { type: "waiting" }], loaded);

describe("QuickBooks card state", () => {
  it.each<[string, QboCardState, string, string]>([
    ["opening", initialQboCardState, "loading", ""],
    ["no stored link", loaded, "not-connected", "Disconnected"],
    ["stored link", run([{ type: "status-loaded", connection: company }]), "connected", "Connected"],
    ["waiting", waiting, "waiting", "Disconnected"],
    ["sign-in succeeded", run([{ type: "auth-success", connection: company }], waiting), "connected", "Connected"],
    ["sign-in refused", run([{ type: "auth-error", message: "Authorization denied" }], waiting), "not-connected", "Disconnected"],
    ["cancelled", run([{ type: "cancel" }], waiting), "not-connected", "Disconnected"],
    ["success after cancel", run([{ type: "cancel" }, { type: "auth-success", connection: company }], waiting), "not-connected", "Disconnected"],
    ["browser did not open", run([{ type: "connect-failed", message: "no browser" }], waiting), "waiting", "Disconnected"],
    ["the other service linked", run([{ type: "forget" }], run([{ type: "status-loaded", connection: company }])), "not-connected", "Disconnected"],
  ])("%s → view %s, mark %j", (_name, state, view, label) => {
    expect(qboCardView(state)).toBe(view);
    expect(qboStatusLabel(state)).toBe(label);
  });

  it.each<[string, QboCardState, string]>([
    ["start refused (port held)", run([{ type: "connect-start" }, { type: "connect-failed", message: "Port 63041 in use" }], loaded),
      "Failed to start auth: Port 63041 in use"],
    ["browser did not open", run([{ type: "connect-failed", message: "no browser" }], waiting), "Failed to start auth: no browser"],
    ["error event", run([{ type: "auth-error", message: "Authorization denied" }], waiting), "Authorization denied"],
    ["error event after cancel", run([{ type: "cancel" }, { type: "auth-error", message: "late" }], waiting), ""],
    ["next attempt clears it", run([{ type: "auth-error", message: "x" }, { type: "connect-start" }], waiting), ""],
    ["success clears it", run([{ type: "connect-failed", message: "x" }, { type: "auth-success", connection: company }], waiting), ""],
  ])("connect error: %s → %j", (_name, state, text) => expect(state.connectError).toBe(text));

  const connected = run([{ type: "synced", result }, { type: "sync-failed", message: "old failure" }],
    run([{ type: "status-loaded", connection: company }]));

  it("the automatic sync keeps the last result and error while it runs; Sync Now drops both", () => {
    expect(run([{ type: "sync-start", fresh: false }], connected)).toMatchObject({ syncing: true, syncResult: result, syncError: "old failure" });
    expect(run([{ type: "sync-start", fresh: true }], connected)).toMatchObject({ syncing: true, syncResult: null, syncError: "" });
  });

  it("a sync that goes through removes an older failure; a failing one keeps the last result", () => {
    const other = { ...result, customers_synced: 7 };
    expect(run([{ type: "sync-start", fresh: false }, { type: "synced", result: other }], connected))
      .toMatchObject({ syncing: false, syncResult: other, syncError: "" });
    expect(run([{ type: "sync-start", fresh: false }, { type: "sync-failed", message: "Token refresh failed" }], connected))
      .toMatchObject({ syncing: false, syncResult: result, syncError: "Token refresh failed" });
  });

  it("disconnecting forgets the link and the result only when it succeeds", () => {
    expect(run([{ type: "disconnect-start" }], connected).disconnecting).toBe(true);
    expect(run([{ type: "disconnect-start" }, { type: "disconnect-failed" }], connected))
      .toEqual({ ...connected, disconnecting: false });
    expect(run([{ type: "disconnect-start" }, { type: "disconnected" }], connected))
      .toMatchObject({ connection: null, phase: "idle", syncResult: null, disconnecting: false });
  });
});

describe("Sync Results figures", () => {
  it("five tiles without vendors, a total with them", () => {
    expect(syncTiles(result).map((t) => [t.label, t.count])).toEqual([
      ["Customers", 3], ["Invoices", 10], ["Bills", 4], ["Employees", 1], ["Bank Accounts", 2],
    ]);
    expect(syncTotal(result)).toBe(22);
  });
});
