// Loading what the dashboard shows: the record lists through the command
// client, folded into one DashboardMetrics.
import { call as callCommand, type Call } from "../ipc/commands";
import type { XeroConnectionInfo } from "../ipc/commands.generated";
import { computeDashboardMetrics, type DashboardMetrics } from "./figures";
import { formatTimeAgo } from "./display";
import { fetchAllTransactions } from "../figures/load";


export interface DashboardLoad {
  metrics: DashboardMetrics;
  xeroConnection: XeroConnectionInfo | null;
  country: string | null;
  hasData: boolean;
  lastSyncText: string | null;
}

/** One load of the screen; rejects when any list other than the Xero status fails. */
export async function loadDashboard(call: Call = callCommand, now: Date = new Date()): Promise<DashboardLoad> {
  const [transactions, employees, payrollRuns, bankAccounts, vendors, business, xeroConnection] = await Promise.all([
    fetchAllTransactions(call),
    call("get_employees"),
    call("get_payroll_runs"),
    call("get_bank_accounts"),
    call("get_vendors"),
    call("get_business"),
    call("get_xero_connection_status").catch(() => null),
  ]);
  const metrics = computeDashboardMetrics(transactions, employees, payrollRuns, bankAccounts, vendors, now);
  let lastSyncText: string | null = null;
  if (xeroConnection) {
    const sources = await call("get_data_sources").catch(() => []);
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
