import { describe, expect, it } from "vitest";
import { everyTransaction } from "../figures/load";
import { fakeCall } from "../test/fakeCall";
import {
  loadBenchmarks, loadCashFlow, loadCustomers, loadExpenses, loadLaborCosts, loadProfitability, loadRevenue,
} from "./load";

// Every command answers an empty list (the business: null) and notes its arguments.
const fakeClient = () =>
  fakeCall({
    get_transactions: [], get_customers: [], get_vendors: [], get_bank_accounts: [], get_employees: [],
    get_payroll_runs: [], get_business: null,
  });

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
    const { call, calls } = fakeClient();
    await load(call);
    expect(calls.filter(([name]) => name === "get_transactions")).toEqual([["get_transactions", { limit: everyTransaction }]]);
  });

  it("labour costs reads each run's line items for whom the wages were paid to, each employee once", async () => {
    const { call, calls } = fakeCall({
      get_transactions: [], get_employees: [],
      get_payroll_runs: [{ id: "r1" }, { id: "r2" }],
      get_payroll_line_items: (args: { payrollRunId: string }) =>
        args.payrollRunId === "r1" ? [{ employee_id: "e1" }, { employee_id: "e2" }] : [{ employee_id: "e2" }],
    });
    const loaded = await loadLaborCosts(call);
    expect(loaded.paidEmployeeIds).toEqual(["e1", "e2"]);
    expect(calls.filter(([name]) => name === "get_payroll_line_items")).toEqual([
      ["get_payroll_line_items", { payrollRunId: "r1" }],
      ["get_payroll_line_items", { payrollRunId: "r2" }],
    ]);
  });
});
