// The QuickBooks card's state on the Data Sources page and the figures it
// shows. Nothing here is stored: the state lives while the page is shown.
//
// The card picks its view by the connection, not by the phase; the phase
// only says whether the card waits for the sign-in in the browser.
import type { QboConnectionInfo, QboSyncResult } from "../ipc/commands.generated";

export type QboPhase = "idle" | "waiting" | "connected";

export interface QboCardState {
  connection: QboConnectionInfo | null;
  phase: QboPhase;
  connectError: string;
  statusLoading: boolean;
  syncing: boolean;
  syncResult: QboSyncResult | null;
  syncError: string;
  disconnecting: boolean;
}

export const initialQboCardState: QboCardState = {
  connection: null,
  phase: "idle",
  connectError: "",
  statusLoading: true,
  syncing: false,
  syncResult: null,
  syncError: "",
  disconnecting: false,
};

export type QboCardAction =
  | { type: "status-loaded"; connection: QboConnectionInfo | null }
  | { type: "connect-start" }
  | { type: "connect-failed"; message: string }
  | { type: "waiting" }
  | { type: "auth-success"; connection: QboConnectionInfo }
  | { type: "auth-error"; message: string }
  | { type: "cancel" }
  /** `fresh`: Sync Now drops the last result and error; the automatic sync keeps them while it runs. */
  | { type: "sync-start"; fresh: boolean }
  | { type: "synced"; result: QboSyncResult }
  | { type: "sync-failed"; message: string }
  | { type: "disconnect-start" }
  | { type: "disconnected" }
  | { type: "disconnect-failed" }
  /** The other accounting service was linked: the back end dropped this link. */
  | { type: "forget" };

export function qboCardReducer(state: QboCardState, action: QboCardAction): QboCardState {
  switch (action.type) {
    case "status-loaded":
      return action.connection
        ? { ...state, connection: action.connection, phase: "connected", statusLoading: false }
        : { ...state, statusLoading: false };
    case "connect-start":
      return { ...state, connectError: "" };
    case "connect-failed":
      return { ...state, connectError: `Failed to start auth: ${action.message}` };
    case "waiting":
      return { ...state, phase: "waiting" };
    case "auth-success":
      // An outcome that arrives after Cancel is no longer this card's.
      if (state.phase !== "waiting") return state;
      return { ...state, connection: action.connection, phase: "connected", connectError: "" };
    case "auth-error":
      if (state.phase !== "waiting") return state;
      return { ...state, connectError: action.message, phase: "idle" };
    case "cancel":
      return { ...state, phase: "idle", connectError: "" };
    case "sync-start":
      return action.fresh
        ? { ...state, syncing: true, syncError: "", syncResult: null }
        : { ...state, syncing: true };
    case "synced":
      // A sync that went through makes an older "Sync failed" box stale.
      return { ...state, syncing: false, syncResult: action.result, syncError: "" };
    case "sync-failed":
      return { ...state, syncing: false, syncError: action.message };
    case "disconnect-start":
      return { ...state, disconnecting: true };
    case "disconnected":
      return { ...state, disconnecting: false, connection: null, phase: "idle", syncResult: null };
    case "disconnect-failed":
      return { ...state, disconnecting: false };
    case "forget":
      return { ...state, connection: null, phase: "idle", syncResult: null };
  }
}

export type QboCardView = "loading" | "connected" | "waiting" | "not-connected";

export function qboCardView(state: QboCardState): QboCardView {
  if (state.connection) return "connected";
  if (state.statusLoading) return "loading";
  return state.phase === "waiting" ? "waiting" : "not-connected";
}

/** The header's mark: a check when linked, a bare cross while the status loads. */
export function qboStatusLabel(state: QboCardState): "Connected" | "Disconnected" | "" {
  if (state.connection) return "Connected";
  return state.statusLoading ? "" : "Disconnected";
}

/** The five tiles of "Sync Results" (vendors count in the total only). */
export function syncTiles(result: QboSyncResult): { label: string; count: number }[] {
  return [
    { label: "Customers", count: result.customers_synced },
    { label: "Invoices", count: result.invoices_synced },
    { label: "Bills", count: result.bills_synced },
    { label: "Employees", count: result.employees_synced },
    { label: "Bank Accounts", count: result.bank_accounts_synced },
  ];
}

export function syncTotal(result: QboSyncResult): number {
  return result.customers_synced + result.vendors_synced + result.invoices_synced
    + result.bills_synced + result.employees_synced + result.bank_accounts_synced;
}
