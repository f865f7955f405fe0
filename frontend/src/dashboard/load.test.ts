import { describe, expect, it } from "vitest";
import { everyTransaction } from "../figures/load";
import { fakeCall } from "../test/fakeCall";
import { loadDashboard } from "./load";

const defaults = {
  get_transactions: [{ date: "2025-03-02", type: "income", amount: 10 }],
  get_employees: [],
  get_payroll_runs: [],
  get_bank_accounts: [],
  get_vendors: [],
  get_business: { id: "b1", country: "AU" },
  get_xero_connection_status: null,
  get_data_sources: [],
};

function fakeClient(over: Record<string, unknown> = {}) {
  const { call, calls } = fakeCall({ ...defaults, ...over });
  return { client: call, calls };
}

const now = new Date("2025-03-20T12:00:00Z");

describe("loadDashboard", () => {
  it("asks for every transaction, not the back end's default 100", async () => {
    const { client, calls } = fakeClient();
    await loadDashboard(client, now);
    expect(calls.find(([n]) => n === "get_transactions")?.[1]).toEqual({ limit: everyTransaction });
    expect(everyTransaction).toBe(2 ** 31 - 1);
  });

  it("reads the country and whether there is data", async () => {
    const { client } = fakeClient({ get_transactions: [], get_employees: [{ status: "active", pay_rate: null }] });
    const load = await loadDashboard(client, now);
    expect(load).toMatchObject({ country: "AU", hasData: true, xeroConnection: null, lastSyncText: null });
    const empty = await loadDashboard(fakeClient({ get_transactions: [], get_business: null, get_bank_accounts: [{ is_active: true, current_balance: 5 }] }).client, now);
    expect(empty).toMatchObject({ country: null, hasData: false });
  });

  it("a failing Xero status counts as not connected; any other failure rejects", async () => {
    await expect(loadDashboard(fakeClient({ get_xero_connection_status: new Error("boom") }).client, now)).resolves.toMatchObject({ xeroConnection: null });
    await expect(loadDashboard(fakeClient({ get_vendors: new Error("Command get_vendors not found") }).client, now)).rejects.toBe(
      "Command get_vendors not found",
    );
  });

  it("takes the last sync from the first Xero data source while connected", async () => {
    const sources = [
      { source_type: "csv", last_sync: "2025-03-20T11:00:00Z" },
      { source_type: "xero", last_sync: "2025-03-20T11:55:00Z" },
      { source_type: "xero", last_sync: "2025-03-01T00:00:00Z" },
    ];
    const xero = { tenant_id: "t", tenant_name: "Acme", organization_id: null };
    const connected = await loadDashboard(fakeClient({ get_xero_connection_status: xero, get_data_sources: sources }).client, now);
    expect(connected.lastSyncText).toBe("5m");
    const failed = await loadDashboard(fakeClient({ get_xero_connection_status: xero, get_data_sources: new Error("x") }).client, now);
    expect(failed.lastSyncText).toBeNull();
    const { client, calls } = fakeClient({ get_data_sources: sources });
    await loadDashboard(client, now);
    expect(calls.some(([n]) => n === "get_data_sources")).toBe(false);
  });
});
