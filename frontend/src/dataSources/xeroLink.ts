// The Xero card's state and the figures of its sync results. The card's flow
// runs idle → waiting (start call answered) → connected (success event), back
// to idle on an error event, Cancel or a disconnection; a stored connection
// found when the page opens starts it connected. What the card shows follows
// the connection first: a connection always shows the connected view.
import type { XeroConnectionInfo } from "../ipc/commands.generated";
import type { XeroSyncResult } from "../ipc/commands.generated";

export type XeroPhase = "idle" | "waiting" | "connected";

export interface XeroCardState {
  connection: XeroConnectionInfo | null;
  loading: boolean;
  phase: XeroPhase;
  /** The connect error: a failed start, a failed browser or an error event. */
  error: string;
  syncing: boolean;
  result: XeroSyncResult | null;
  syncError: string;
  disconnecting: boolean;
}

export const initialXeroCardState: XeroCardState = {
  connection: null,
  loading: true,
  phase: "idle",
  error: "",
  syncing: false,
  result: null,
  syncError: "",
  disconnecting: false,
};

export type XeroCardAction =
  | { type: "status-loaded"; connection: XeroConnectionInfo | null }
  | { type: "start" }
  | { type: "start-failed"; message: string }
  | { type: "waiting" }
  | { type: "open-failed"; message: string }
  | { type: "cancel" }
  | { type: "auth-success"; connection: XeroConnectionInfo }
  | { type: "auth-error"; message: string }
  | { type: "sync-started" }
  | { type: "synced"; result: XeroSyncResult }
  | { type: "sync-failed"; message: string }
  | { type: "disconnect-started" }
  | { type: "disconnected" }
  | { type: "disconnect-ended" }
  | { type: "forget" };

const startFailure = (message: string) => `Failed to start auth: ${message}`;

export function xeroCardReducer(state: XeroCardState, action: XeroCardAction): XeroCardState {
  switch (action.type) {
    case "status-loaded":
      return action.connection
        ? { ...state, loading: false, connection: action.connection, phase: "connected" }
        : { ...state, loading: false };
    case "start":
      return { ...state, error: "" };
    case "start-failed":
      return { ...state, error: startFailure(action.message) };
    case "waiting":
      return { ...state, phase: "waiting" };
    case "open-failed":
      return { ...state, error: startFailure(action.message) };
    case "cancel":
      return { ...state, phase: "idle", error: "" };
    case "auth-success":
      // Only a card that is still waiting takes the outcome up (not after Cancel).
      if (state.phase !== "waiting") return state;
      return { ...state, connection: action.connection, phase: "connected", error: "" };
    case "auth-error":
      if (state.phase !== "waiting") return state;
      return { ...state, error: action.message, phase: "idle" };
    case "sync-started":
      return { ...state, syncing: true, syncError: "", result: null };
    case "synced":
      return { ...state, syncing: false, result: action.result };
    case "sync-failed":
      return { ...state, syncing: false, syncError: action.message };
    case "disconnect-started":
      return { ...state, disconnecting: true };
    case "disconnected":
      // The sync error belonged to the link that is gone, as did its result.
      return { ...state, disconnecting: false, connection: null, phase: "idle", result: null, syncError: "" };
    case "disconnect-ended":
      return { ...state, disconnecting: false };
    case "forget":
      // The other service was linked on this page: the back end dropped this link.
      return { ...state, connection: null, phase: "idle", result: null, syncError: "" };
  }
}

export type XeroView = "loading" | "connected" | "waiting" | "idle";

export function xeroView(state: XeroCardState): XeroView {
  if (state.loading) return "loading";
  if (state.connection) return "connected";
  return state.phase === "waiting" ? "waiting" : "idle";
}

/** The five tiles of the results box; employees and pay runs share one. */
export function syncTiles(result: XeroSyncResult): [string, number][] {
  return [
    ["Contacts", result.contacts_synced],
    ["Invoices", result.invoices_synced],
    ["Bills", result.bills_synced],
    ["Employees & Payroll", result.employees_synced + result.payroll_runs_synced],
    ["Bank Accounts", result.bank_accounts_synced],
  ];
}

export function syncTotal(result: XeroSyncResult): number {
  return result.contacts_synced + result.invoices_synced + result.bills_synced
    + result.employees_synced + result.payroll_runs_synced + result.bank_accounts_synced;
}

export const warningsHeading = (count: number) => `${count} warning${count > 1 ? "s" : ""}`;
