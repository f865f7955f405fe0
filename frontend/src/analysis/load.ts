// What each analysis screen loads. Transactions are all of them, read as the
// dashboard reads them, so a figure shown on two screens is the same figure.
import { CommandClient } from "../lib/commandClient";
import { fetchAllTransactions } from "../figures/load";
import type {
  BankAccountRecord,
  BusinessRecord,
  CustomerRecord,
  EmployeeRecord,
  PayrollRunRecord,
  TransactionRecord,
} from "../figures/records";
import type { PayrollRun } from "../workforce/laborCosts";

type Client = Pick<
  typeof CommandClient,
  "getTransactions" | "getCustomers" | "getVendors" | "getBankAccounts" | "getEmployees" | "getPayrollRuns" | "getBusiness"
>;

const transactions = (client: Client) => fetchAllTransactions<TransactionRecord>(client);

export const loadRevenue = async (client: Client = CommandClient) => {
  const [txs, customers] = await Promise.all([transactions(client), client.getCustomers<CustomerRecord[]>()]);
  return { transactions: txs, customers };
};

export const loadExpenses = async (client: Client = CommandClient) => {
  const [txs, vendors, bankAccounts] = await Promise.all([
    transactions(client),
    client.getVendors<unknown[]>(),
    client.getBankAccounts<BankAccountRecord[]>(),
  ]);
  return { transactions: txs, vendorCount: vendors.length, bankAccountCount: bankAccounts.length };
};

export const loadProfitability = async (client: Client = CommandClient) => {
  const [txs, employees, payrollRuns] = await Promise.all([
    transactions(client),
    client.getEmployees<EmployeeRecord[]>(),
    client.getPayrollRuns<PayrollRunRecord[]>(),
  ]);
  return { transactions: txs, employees, payrollRuns };
};

export const loadCashFlow = async (client: Client = CommandClient) => {
  const [txs, bankAccounts] = await Promise.all([transactions(client), client.getBankAccounts<BankAccountRecord[]>()]);
  return { transactions: txs, bankAccounts };
};

export const loadCustomers = async (client: Client = CommandClient) => {
  const [customers, txs] = await Promise.all([client.getCustomers<CustomerRecord[]>(), transactions(client)]);
  return { customers, transactions: txs };
};

export const loadBenchmarks = async (client: Client = CommandClient) => {
  const [business, txs, employees, payrollRuns] = await Promise.all([
    client.getBusiness<BusinessRecord | null>(),
    transactions(client),
    client.getEmployees<EmployeeRecord[]>(),
    client.getPayrollRuns<PayrollRunRecord[]>(),
  ]);
  return { business, transactions: txs, employees, payrollRuns };
};

// The labour-cost overview reads its transactions here too, so its share of
// revenue is the dashboard's and the benchmarks'.
export const loadLaborCosts = async (client: Client = CommandClient) => {
  const [employees, runs, txs] = await Promise.all([
    client.getEmployees<EmployeeRecord[]>(),
    client.getPayrollRuns<PayrollRun[]>(),
    transactions(client),
  ]);
  return { employees, runs, transactions: txs };
};

export const noRecords = {
  transactions: [] as TransactionRecord[],
  customers: [] as CustomerRecord[],
  bankAccounts: [] as BankAccountRecord[],
  employees: [] as EmployeeRecord[],
  payrollRuns: [] as PayrollRunRecord[],
  business: null as BusinessRecord | null,
  vendorCount: 0,
  bankAccountCount: 0,
};
