import { describe, expect, it } from "vitest";
import { everyTransaction } from "../figures/load";
import { loadDashboard } from "./load";

function fakeClient(over: Record<string, unknown> = {}) {
  const calls: [string, unknown[]][] = [];
  const answer = (name: string, value: unknown) => async (...args: unknown[]) => {
    calls.push([name, args]);
    const v = name in over ? over[name] : value;
    if (v instanceof Error) throw v.message;
    return v;
  };
  const client = {
    getTransactions: answer("getTransactions", [{ date: "2025-03-02", type: "income", amount: 10 }]),
    getEmployees: answer("getEmployees", []),
    getPayrollRuns: answer("getPayrollRuns", []),
    getBankAccounts: answer("getBankAccounts", []),
    getVendors: answer("getVendors", []),
    getBusiness: answer("getBusiness", { id: "b1", country: "AU" }),
    getXeroConnectionStatus: answer("getXeroConnectionStatus", null),
    getDataSources: answer("getDataSources", []),
  };
  return { client: client as never, calls };
}

const now = new Date("2025-03-20T12:00:00Z");

describe("loadDashboard", () => {
  it("asks for every transaction, not the back end's default 100", async () => {
    const { client, calls } = fakeClient();
    await loadDashboard(client, now);
    expect(calls.find(([n]) => n === "getTransactions")?.[1]).toEqual([everyTransaction]);
    expect(everyTransaction).toBe(2 ** 31 - 1);
  });

  it("reads the country and whether there is data", async () => {
    const { client } = fakeClient({ getTransactions: [], getEmployees: [{ status: "active", pay_rate: null }] });
    const load = await loadDashboard(client, now);
    expect(load).toMatchObject({ country: "AU", hasData: true, xeroConnection: null, lastSyncText: null });
    const empty = await loadDashboard(fakeClient({ getTransactions: [], getBusiness: null, getBankAccounts: [{ is_active: true, current_balance: 5 }] }).client, now);
    expect(empty).toMatchObject({ country: null, hasData: false });
  });

  it("a failing Xero status counts as not connected; any other failure rejects", async () => {
    await expect(loadDashboard(fakeClient({ getXeroConnectionStatus: new Error("boom") }).client, now)).resolves.toMatchObject({ xeroConnection: null });
    await expect(loadDashboard(fakeClient({ getVendors: new Error("Command get_vendors not found") }).client, now)).rejects.toBe(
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
    const connected = await loadDashboard(fakeClient({ getXeroConnectionStatus: xero, getDataSources: sources }).client, now);
    expect(connected.lastSyncText).toBe("5m");
    const failed = await loadDashboard(fakeClient({ getXeroConnectionStatus: xero, getDataSources: new Error("x") }).client, now);
    expect(failed.lastSyncText).toBeNull();
    const { client, calls } = fakeClient({ getDataSources: sources });
    await loadDashboard(client, now);
    expect(calls.some(([n]) => n === "getDataSources")).toBe(false);
  });
});
