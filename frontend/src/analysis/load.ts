// What each analysis screen loads. Transactions are all of them, read as the
// dashboard reads them, so a figure shown on two screens is the same figure.
import { fetchAllTransactions } from "../figures/load";
import { call as callCommand, type Call } from "../ipc/commands";
import type { BankAccount, Business, Customer, Employee, PayrollRun, Transaction } from "../ipc/commands.generated";

const transactions = (call: Call) => fetchAllTransactions(call);

export const loadRevenue = async (call: Call = callCommand) => {
  const [txs, customers] = await Promise.all([transactions(call), call("get_customers")]);
  return { transactions: txs, customers };
};

export const loadExpenses = async (call: Call = callCommand) => {
  const [txs, vendors, bankAccounts] = await Promise.all([
    transactions(call),
    call("get_vendors"),
    call("get_bank_accounts"),
  ]);
  return { transactions: txs, vendorCount: vendors.length, bankAccountCount: bankAccounts.length };
};

export const loadProfitability = async (call: Call = callCommand) => {
  const [txs, employees, payrollRuns] = await Promise.all([
    transactions(call),
    call("get_employees"),
    call("get_payroll_runs"),
  ]);
  return { transactions: txs, employees, payrollRuns };
};

export const loadCashFlow = async (call: Call = callCommand) => {
  const [txs, bankAccounts] = await Promise.all([transactions(call), call("get_bank_accounts")]);
  return { transactions: txs, bankAccounts };
};

export const loadCustomers = async (call: Call = callCommand) => {
  const [customers, txs] = await Promise.all([call("get_customers"), transactions(call)]);
  return { customers, transactions: txs };
};

export const loadBenchmarks = async (call: Call = callCommand) => {
  const [business, txs, employees, payrollRuns] = await Promise.all([
    call("get_business"),
    transactions(call),
    call("get_employees"),
    call("get_payroll_runs"),
  ]);
  return { business, transactions: txs, employees, payrollRuns };
};

// The labour-cost overview reads its transactions here too, so its share of
// revenue is the dashboard's and the benchmarks'. The runs' line items say
// whom the recorded wages were paid to.
export const loadLaborCosts = async (call: Call = callCommand) => {
  const [employees, runs, txs] = await Promise.all([
    call("get_employees"),
    call("get_payroll_runs"),
    transactions(call),
  ]);
  const items = await Promise.all(runs.map((run) => call("get_payroll_line_items", { payrollRunId: run.id })));
  return { employees, runs, transactions: txs, paidEmployeeIds: [...new Set(items.flat().map((item) => item.employee_id))] };
};

export const noRecords = {
  transactions: [] as Transaction[],
  customers: [] as Customer[],
  bankAccounts: [] as BankAccount[],
  employees: [] as Employee[],
  payrollRuns: [] as PayrollRun[],
  business: null as Business | null,
  vendorCount: 0,
  bankAccountCount: 0,
};
