import { describe, expect, it } from "vitest";
import { everyTransaction } from "../figures/load";
import {
  loadBenchmarks, loadCashFlow, loadCustomers, loadExpenses, loadLaborCosts, loadProfitability, loadRevenue,
} from "./load";

// Every client method answers an empty list (the business: null) and notes its arguments.
function fakeClient() {
  const calls: [string, unknown[]][] = [];
  const answer = (name: string, value: unknown) => async (...args: unknown[]) => {
    calls.push([name, args]);
    return value;
  };
  const client = Object.fromEntries(
    ["getTransactions", "getCustomers", "getVendors", "getBankAccounts", "getEmployees", "getPayrollRuns"]
      .map((name) => [name, answer(name, [])])
      .concat([["getBusiness", answer("getBusiness", null)]]),
  );
  return { client: client as never, calls };
}

describe("what the figure screens load", () => {
  // The dashboard reads every transaction; a screen that read the back end's default 100
  // would show another year to date and another labour share for the same business.
  it.each([
    ["revenue", loadRevenue],
    ["expenses", loadExpenses],
    ["profitability", loadProfitability],
    ["cash flow", loadCashFlow],
    ["customers", loadCustomers],
    ["benchmarks", loadBenchmarks],
    ["labour costs", loadLaborCosts],
  ])("%s asks for every transaction, once", async (_, load) => {
    const { client, calls } = fakeClient();
    await load(client);
    expect(calls.filter(([name]) => name === "getTransactions")).toEqual([["getTransactions", [everyTransaction]]]);
  });
});
