// The data-source step's state machine: idle → waiting (start call answered)
// → syncing (success event) → connected (sync ended, with or without counts);
// waiting → idle on an error event or Cancel.
import type { QboSyncResult, XeroSyncResult } from "../ipc/commands.generated";
import { quickBooksProvider, xeroProvider } from "../dataSources/accountingLink";

export type Provider = "xero" | "quickbooks";
export type DataSourceStatus = "idle" | "waiting" | "syncing" | "connected";

export interface SyncCounts {
  contacts: number;
  invoices: number;
  bills: number;
  bank_accounts: number;
}

export interface DataSourceState {
  provider: Provider | null;
  status: DataSourceStatus;
  error: string;
  connectedName: string;
  counts: SyncCounts | null;
}

export const initialDataSourceState: DataSourceState = {
  provider: null,
  status: "idle",
  error: "",
  connectedName: "",
  counts: null,
};

export const serviceName = (provider: Provider | null): string =>
  (provider === "xero" ? xeroProvider : quickBooksProvider).service;

export type DataSourceAction =
  | { type: "already-connected"; provider: Provider; name: string }
  | { type: "start"; provider: Provider }
  | { type: "start-failed"; message: string }
  | { type: "waiting" }
  | { type: "open-failed"; message: string }
  | { type: "cancel" }
  | { type: "auth-success"; name: string }
  | { type: "auth-error"; message: string }
  | { type: "synced"; counts: SyncCounts | null };

export function dataSourceReducer(state: DataSourceState, action: DataSourceAction): DataSourceState {
  switch (action.type) {
    case "already-connected":
      return { ...state, provider: action.provider, connectedName: action.name, status: "connected" };
    case "start":
      return { ...state, error: "", provider: action.provider };
    case "start-failed":
      return { ...state, error: `Failed to start auth: ${action.message}` };
    case "waiting":
      return { ...state, status: "waiting" };
    case "open-failed":
      return { ...state, error: `Failed to start auth: ${action.message}` };
    case "cancel":
      return { ...state, status: "idle", error: "", provider: null };
    case "auth-success":
      // A late event after Cancel or a switch of service changes nothing.
      if (state.status !== "waiting") return state;
      return { ...state, connectedName: action.name, error: "", status: "syncing" };
    case "auth-error":
      if (state.status !== "waiting") return state;
      return { ...state, error: action.message, status: "idle" };
    case "synced":
      if (state.status !== "syncing") return state;
      return { ...state, counts: action.counts, status: "connected" };
  }
}

export function countsFromSync(provider: Provider, result: XeroSyncResult | QboSyncResult): SyncCounts {
  const contacts = provider === "xero"
    ? (result as XeroSyncResult).contacts_synced
    : (result as QboSyncResult).customers_synced;
  return {
    contacts,
    invoices: result.invoices_synced,
    bills: result.bills_synced,
    bank_accounts: result.bank_accounts_synced,
  };
}

