// The accounting link cards' state and what they show, for either service.
// A card's flow runs idle → waiting (start call answered) → connected (success
// event), back to idle on an error event, Cancel or a disconnection; a stored
// connection found when the page opens starts it connected. What the card shows
// follows the connection first: a connection always shows the connected view.
// Nothing here is stored: the state lives while the page is shown.
import type {
  BuiltCommand, CommandArgs, CommandReplies, EventName, EventPayloads, QboConnectionInfo, QboSyncResult, XeroConnectionInfo,
  XeroSyncResult,
} from "../ipc/commands.generated";

/** A command that takes no arguments and answers exactly `T`. */
export type CommandAnswering<T> = {
  [K in BuiltCommand]: [CommandReplies[K], T] extends [T, CommandReplies[K]]
    ? CommandArgs[K] extends Record<string, never> ? K : never
    : never;
}[BuiltCommand];

/** An event whose payload is exactly `T`. */
export type EventCarrying<T> = {
  [K in EventName]: [EventPayloads[K], T] extends [T, EventPayloads[K]] ? K : never;
}[EventName];

/**
 * One accounting service as its card and its link see it: the commands and
 * events it goes through, the texts its card shows and the few ways its card
 * behaves apart. `C` is its connection record, `R` its sync result.
 */
export interface AccountingProvider<C, R> {
  /** The service's name in sentences ("sign in to {}") and in the loading label. */
  service: string;
  commands: {
    status: CommandAnswering<C | null>;
    start: CommandAnswering<{ auth_url: string }>;
    sync: CommandAnswering<R>;
    disconnect: CommandAnswering<null>;
  };
  events: { success: EventCarrying<C>; error: EventCarrying<string> };
  card: {
    title: string;
    subtitle: string;
    testId: string;
    logo: { text: string; className: string } | { image: string };
    /** While the status loads the header shows nothing, or only the grey cross. */
    crossWhileLoading: boolean;
    /** Extra classes for the Disconnect button. */
    disconnectClass?: string;
    account: (connection: C) => { label: string; name: string; id: string };
    tiles: (result: R) => [string, number][];
    total: (result: R) => number;
    whatGetsSynced: readonly [string, string][];
    intro: string;
    /** Shown in place of the connect button while the other service is linked. */
    otherLinkedNotice: string;
    connectLabel: string;
    connectClass: string;
  };
  /**
   * QuickBooks keeps its last sync error past a disconnection and shows the last
   * result and error while the sync that follows a sign-in runs; Xero starts both
   * afresh.
   */
  syncOutlivesLink: boolean;
}

export const xeroProvider: AccountingProvider<XeroConnectionInfo, XeroSyncResult> = {
  service: "Xero",
  commands: {
    status: "get_xero_connection_status",
    start: "start_xero_auth",
    sync: "xero_sync_now",
    disconnect: "disconnect_xero",
  },
  events: { success: "xero-auth-success", error: "xero-auth-error" },
  card: {
    title: "Xero",
    subtitle: "Accounting, invoices, payroll",
    testId: "xero-card",
    logo: { text: "xero", className: "accounting-card__logo--xero" },
    crossWhileLoading: false,
    account: (c) => ({ label: "Organisation", name: c.tenant_name, id: c.tenant_id }),
    // Employees and pay runs share one tile.
    tiles: (r) => [
      ["Contacts", r.contacts_synced],
      ["Invoices", r.invoices_synced],
      ["Bills", r.bills_synced],
      ["Employees & Payroll", r.employees_synced + r.payroll_runs_synced],
      ["Bank Accounts", r.bank_accounts_synced],
    ],
    total: (r) => r.contacts_synced + r.invoices_synced + r.bills_synced
      + r.employees_synced + r.payroll_runs_synced + r.bank_accounts_synced,
    whatGetsSynced: [
      ["Contacts", "Customers and vendors from your Xero contact list"],
      ["Invoices & Bills", "Sales invoices (income) and purchase bills (expenses)"],
      ["Employees", "Employee details, pay rates, and classifications"],
      ["Payroll Runs", "Pay runs with payslip line items and deductions"],
      ["Bank Accounts", "Bank account balances calculated from transactions"],
    ],
    intro: "Connect your Xero account to automatically import contacts, invoices, employees, and payroll data.",
    otherLinkedNotice: "Only one accounting integration can be active at a time. Disconnect QuickBooks above to connect Xero.",
    connectLabel: "Connect to Xero",
    connectClass: "accounting-connect--xero",
  },
  syncOutlivesLink: false,
};

export const quickBooksProvider: AccountingProvider<QboConnectionInfo, QboSyncResult> = {
  service: "QuickBooks",
  commands: {
    status: "get_qbo_connection_status",
    start: "start_qbo_auth",
    sync: "qbo_sync_now",
    disconnect: "disconnect_qbo",
  },
  events: { success: "qbo-auth-success", error: "qbo-auth-error" },
  card: {
    title: "QuickBooks Online",
    subtitle: "Accounting, invoices, expenses",
    testId: "qbo-card",
    logo: { image: "/quickbooks.svg" },
    crossWhileLoading: true,
    disconnectClass: "accounting-card__disconnect",
    account: (c) => ({ label: "Company", name: c.company_name, id: `Realm: ${c.realm_id}` }),
    // Vendors count in the total only.
    tiles: (r) => [
      ["Customers", r.customers_synced],
      ["Invoices", r.invoices_synced],
      ["Bills", r.bills_synced],
      ["Employees", r.employees_synced],
      ["Bank Accounts", r.bank_accounts_synced],
    ],
    total: (r) => r.customers_synced + r.vendors_synced + r.invoices_synced
      + r.bills_synced + r.employees_synced + r.bank_accounts_synced,
    whatGetsSynced: [
      ["Customers", "Customer records from your QuickBooks company"],
      ["Vendors", "Vendor/supplier records"],
      ["Invoices & Bills", "Sales invoices (income) and purchase bills (expenses)"],
      ["Employees", "Employee details and hire dates"],
      ["Bank Accounts", "Bank account balances (provided by QBO)"],
    ],
    intro: "Connect your QuickBooks Online account to automatically import customers, invoices, expenses, and bank data.",
    otherLinkedNotice: "Only one accounting integration can be active at a time. Disconnect Xero above to connect QuickBooks.",
    connectLabel: "Connect to QuickBooks",
    connectClass: "accounting-connect--qbo",
  },
  syncOutlivesLink: true,
};

export type LinkPhase = "idle" | "waiting" | "connected";

export interface LinkCardState<C, R> {
  connection: C | null;
  phase: LinkPhase;
  /** A failed start, a browser that did not open, or an error event. */
  connectError: string;
  statusLoading: boolean;
  syncing: boolean;
  syncResult: R | null;
  syncError: string;
  disconnecting: boolean;
}

export function initialLinkCardState<C, R>(): LinkCardState<C, R> {
  return {
    connection: null,
    phase: "idle",
    connectError: "",
    statusLoading: true,
    syncing: false,
    syncResult: null,
    syncError: "",
    disconnecting: false,
  };
}

export type LinkCardAction<C, R> =
  | { type: "status-loaded"; connection: C | null }
  | { type: "connect-start" }
  | { type: "connect-failed"; message: string }
  | { type: "waiting" }
  | { type: "auth-success"; connection: C }
  | { type: "auth-error"; message: string }
  | { type: "cancel" }
  /** `fresh`: the last result and error go when the sync starts, not when it ends. */
  | { type: "sync-start"; fresh: boolean }
  | { type: "synced"; result: R }
  | { type: "sync-failed"; message: string }
  | { type: "disconnect-start" }
  | { type: "disconnected" }
  | { type: "disconnect-failed" }
  /** The other accounting service was linked: the back end dropped this link. */
  | { type: "forget" };

/** The card's reducer for one provider. */
export function linkCardReducer<C, R>(provider: Pick<AccountingProvider<C, R>, "syncOutlivesLink">) {
  // What a link that is gone leaves behind.
  const unlinked = (state: LinkCardState<C, R>): LinkCardState<C, R> => ({
    ...state,
    connection: null,
    phase: "idle",
    syncResult: null,
    syncError: provider.syncOutlivesLink ? state.syncError : "",
  });
  return (state: LinkCardState<C, R>, action: LinkCardAction<C, R>): LinkCardState<C, R> => {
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
        return { ...unlinked(state), disconnecting: false };
      case "disconnect-failed":
        return { ...state, disconnecting: false };
      case "forget":
        return unlinked(state);
    }
  };
}

export type LinkCardView = "loading" | "connected" | "waiting" | "idle";

export function linkCardView(state: LinkCardState<unknown, unknown>): LinkCardView {
  if (state.connection) return "connected";
  if (state.statusLoading) return "loading";
  return state.phase === "waiting" ? "waiting" : "idle";
}

/** The header's mark: a check when linked; while the status loads nothing, or only the cross. */
export function linkStatusLabel(
  state: LinkCardState<unknown, unknown>,
  crossWhileLoading: boolean,
): "Connected" | "Disconnected" | "" | null {
  if (state.connection) return "Connected";
  if (!state.statusLoading) return "Disconnected";
  return crossWhileLoading ? "" : null;
}

export const warningsHeading = (count: number) => `${count} warning${count > 1 ? "s" : ""}`;
