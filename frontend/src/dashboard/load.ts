// Loading what the dashboard shows: the record lists through the command
// client, folded into one DashboardMetrics.
import { CommandClient } from "../lib/commandClient";
import type { XeroConnectionInfo } from "../lib/types";
import {
  computeDashboardMetrics,
  type BankAccountRecord,
  type DashboardMetrics,
  type EmployeeRecord,
  type PayrollRunRecord,
  type TransactionRecord,
  type VendorRecord,
} from "./figures";
import { formatTimeAgo } from "./display";
import { fetchAllTransactions } from "../figures/load";

type Client = Pick<
  typeof CommandClient,
  | "getTransactions"
  | "getEmployees"
  | "getPayrollRuns"
  | "getBankAccounts"
  | "getVendors"
  | "getBusiness"
  | "getXeroConnectionStatus"
  | "getDataSources"
>;

export interface DashboardLoad {
  metrics: DashboardMetrics;
  xeroConnection: XeroConnectionInfo | null;
  country: string | null;
  hasData: boolean;
  lastSyncText: string | null;
}

interface DataSourceRecord {
  source_type: string;
  last_sync: string | null;
}

/** One load of the screen; rejects when any list other than the Xero status fails. */
export async function loadDashboard(client: Client = CommandClient, now: Date = new Date()): Promise<DashboardLoad> {
  const [transactions, employees, payrollRuns, bankAccounts, vendors, business, xeroConnection] = await Promise.all([
    fetchAllTransactions<TransactionRecord>(client),
    client.getEmployees<EmployeeRecord[]>(),
    client.getPayrollRuns<PayrollRunRecord[]>(),
    client.getBankAccounts<BankAccountRecord[]>(),
    client.getVendors<VendorRecord[]>(),
    client.getBusiness<{ country?: string | null } | null>(),
    client.getXeroConnectionStatus().catch(() => null),
  ]);
  const metrics = computeDashboardMetrics(transactions, employees, payrollRuns, bankAccounts, vendors, now);
  let lastSyncText: string | null = null;
  if (xeroConnection) {
    const sources = await client.getDataSources<DataSourceRecord[]>().catch(() => [] as DataSourceRecord[]);
    const xero = sources.find((s) => s.source_type === "xero");
    if (xero?.last_sync) lastSyncText = formatTimeAgo(xero.last_sync, now);
  }
  return {
    metrics,
    xeroConnection,
    country: business?.country || null,
    hasData: transactions.length > 0 || employees.length > 0,
    lastSyncText,
  };
}
