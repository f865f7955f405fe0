// The page-wide stores that screens of several areas share. Each is one
// object per page load; refreshes never reject.
import { create } from "zustand";
import { fetchAllTransactions } from "../figures/load";
import { call } from "../ipc/commands";
import { monthSpanOf } from "../lib/calendar";
import type { ComplianceDashboardStats } from "../ipc/commands.generated";

const nonEmpty = (value: string | null | undefined): string | null => (value ? value : null);

interface AssistantSettingsState {
  mode: string | null;
  localModel: string | null;
  aiName: string;
  loaded: boolean;
  refresh: () => Promise<void>;
}

export const useAssistantSettings = create<AssistantSettingsState>()((set) => ({
  mode: null,
  localModel: null,
  aiName: "Kavel",
  loaded: false,
  refresh: async () => {
    try {
      const [mode, localModel, aiName] = await Promise.all([
        call("get_setting", { key: "ai_mode" }),
        call("get_setting", { key: "local_model" }),
        call("get_setting", { key: "ai_name" }),
      ]);
      set({ mode: nonEmpty(mode), localModel: nonEmpty(localModel), aiName: aiName || "Kavel", loaded: true });
    } catch {
      set({ mode: null, localModel: null, aiName: "Kavel", loaded: true });
    }
  },
}));

interface ComplianceStatsState {
  stats: ComplianceDashboardStats | null;
  loaded: boolean;
  refresh: () => Promise<void>;
  refreshStats: () => Promise<void>;
  setStats: (stats: ComplianceDashboardStats) => void;
}

export const useComplianceStats = create<ComplianceStatsState>()((set, get) => ({
  stats: null,
  loaded: false,
  refresh: async () => {
    set({ loaded: true });
    void get().refreshStats();
  },
  refreshStats: async () => {
    try {
      set({ stats: await call("get_compliance_dashboard_stats") });
    } catch {
      // The badge keeps what it had.
    }
  },
  setStats: (stats) => set({ stats, loaded: true }),
}));

interface DataStatusState {
  transactionCount: number;
  customerCount: number;
  monthSpan: number;
  loading: boolean;
  loaded: boolean;
  refresh: () => Promise<void>;
}

// The read under way, and the one asked for while it ran: the records may have
// changed after it read them (an upload deleted, everything cleared), so the
// counts are read again once it ends. Asks in between share that one re-read.
let reading: Promise<void> | null = null;
let rereading: Promise<void> | null = null;

export const useDataStatus = create<DataStatusState>()((set, get) => ({
  transactionCount: 0,
  customerCount: 0,
  monthSpan: 0,
  loading: false,
  loaded: false,
  refresh: () => {
    if (reading) {
      rereading ??= reading.then(() => {
        rereading = null;
        return get().refresh();
      });
      return rereading;
    }
    reading = readDataStatus(set).finally(() => {
      reading = null;
    });
    return reading;
  },
}));

async function readDataStatus(set: (state: Partial<DataStatusState>) => void): Promise<void> {
  set({ loading: true });
  try {
    // Every transaction: the count is the analyst's whole view, not a first page of it.
    const [transactions, customers] = await Promise.all([fetchAllTransactions(), call("get_customers")]);
    set({
      transactionCount: transactions.length,
      customerCount: customers.length,
      monthSpan: monthSpanOf(transactions.map((t) => t.date)),
      loading: false,
      loaded: true,
    });
  } catch {
    set({ loading: false, loaded: true });
  }
}

/**
 * The full name the user saved while this page runs (on the Account screen or
 * in the name prompt): every view that shows the name takes it at once,
 * rather than the one it read when it opened.
 */
export const useSavedName = create<{ name: string | null; saved: (name: string) => void }>()((set) => ({
  name: null,
  saved: (name) => set({ name }),
}));

interface ApiKeyStatusState {
  configured: boolean;
  provider: string | null;
  maskedKey: string | null;
  /** The key store has been read once: until then "not configured" is not yet known. */
  loaded: boolean;
  /**
   * The provider turned the saved key down in an answer; holds until another
   * key is saved or one is answered, across reloads of the page too (the
   * refusal is kept in the settings, marked with the key it was given for).
   */
  refused: boolean;
  refresh: () => Promise<void>;
  setRefused: (refused: boolean) => void;
}

/** The settings row that keeps a refusal: the provider and masked key it was given for. */
export const REFUSED_KEY_SETTING = "api_key_refused";

/** Which key a refusal belongs to: another key, even of the same provider, starts afresh. */
export const refusalMark = (provider: string | null | undefined, maskedKey: string | null | undefined) => `${provider ?? ""}:${maskedKey ?? ""}`;

export const useApiKeyStatus = create<ApiKeyStatusState>()((set, get) => ({
  configured: false,
  provider: null,
  maskedKey: null,
  loaded: false,
  refused: false,
  refresh: async () => {
    try {
      const [status, stored] = await Promise.all([
        call("get_api_key_status"),
        // Unreadable reads as no refusal kept: what this page saw still holds below.
        call("get_setting", { key: REFUSED_KEY_SETTING }).catch(() => null),
      ]);
      const provider = nonEmpty(status.provider);
      const mark = refusalMark(provider, status.masked_key);
      set((prev) => ({
        configured: status.configured, provider, maskedKey: status.masked_key, loaded: true,
        refused: status.configured && (stored === mark || (prev.refused && refusalMark(prev.provider, prev.maskedKey) === mark)),
      }));
    } catch {
      set({ configured: false, provider: null, maskedKey: null, loaded: true, refused: false });
    }
  },
  setRefused: (refused) => {
    const { refused: was, provider, maskedKey } = get();
    set({ refused });
    if (refused === was) return;
    // Kept for the next page too; a failed write leaves this page's state as it is.
    void call("save_setting", { key: REFUSED_KEY_SETTING, value: refused ? refusalMark(provider, maskedKey) : "" }).catch(() => {});
  },
}));
