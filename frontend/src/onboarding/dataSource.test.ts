import { describe, expect, it } from "vitest";
import {
  countsFromSync,
  dataSourceReducer,
  initialDataSourceState,
  serviceName,
  type DataSourceAction,
  type DataSourceState,
} from "./dataSource";

const run = (actions: DataSourceAction[]): DataSourceState => actions.reduce(dataSourceReducer, initialDataSourceState);
const waitingFor = (provider: "xero" | "quickbooks"): DataSourceAction[] => [{ type: "start", provider }, { type: "waiting" }];
const counts = { contacts: 3, invoices: 2, bills: 1, bank_accounts: 1 };

describe("the data-source step's states", () => {
  it.each<[string, DataSourceAction[], Partial<DataSourceState>]>([
    ["a link found on entry", [{ type: "already-connected", provider: "quickbooks", name: "Acme Pty" }],
      { status: "connected", provider: "quickbooks", connectedName: "Acme Pty", counts: null }],
    ["a refused start keeps the chosen service and stays idle", [{ type: "start", provider: "xero" }, { type: "start-failed", message: "Port 63040 is in use" }],
      { status: "idle", provider: "xero", error: "Failed to start auth: Port 63040 is in use" }],
    ["a browser that cannot be opened leaves it waiting", [...waitingFor("xero"), { type: "open-failed", message: "no handler" }],
      { status: "waiting", error: "Failed to start auth: no handler" }],
    ["success, then the sync's counts", [...waitingFor("xero"), { type: "auth-success", name: "Harbour Cafe" }, { type: "synced", counts }],
      { status: "connected", connectedName: "Harbour Cafe", counts, error: "" }],
    ["success, then a failed sync: connected without counts", [...waitingFor("quickbooks"), { type: "auth-success", name: "Acme" }, { type: "synced", counts: null }],
      { status: "connected", connectedName: "Acme", counts: null }],
    ["an error event", [...waitingFor("xero"), { type: "auth-error", message: "State mismatch — possible CSRF. Try again." }],
      { status: "idle", error: "State mismatch — possible CSRF. Try again." }],
    ["Cancel forgets the service; a late success changes nothing", [...waitingFor("xero"), { type: "cancel" }, { type: "auth-success", name: "Late" }],
      { status: "idle", provider: null, connectedName: "", error: "" }],
  ])("%s", (_, actions, fields) => expect(run(actions)).toMatchObject(fields));

  it("names the service and takes each service's contact count", () => {
    expect([serviceName("xero"), serviceName("quickbooks"), serviceName(null)]).toEqual(["Xero", "QuickBooks", "QuickBooks"]);
    const base = { invoices_synced: 2, bills_synced: 1, bank_accounts_synced: 1, employees_synced: 0, errors: [] };
    expect(countsFromSync("xero", { ...base, contacts_synced: 3, payroll_runs_synced: 0 })).toEqual(counts);
    expect(countsFromSync("quickbooks", { ...base, customers_synced: 3, vendors_synced: 0 })).toEqual(counts);
  });
});
