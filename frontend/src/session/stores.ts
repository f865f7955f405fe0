// The four page-wide stores that screens of several areas share. Each is one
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

interface ApiKeyStatusState {
  configured: boolean;
  provider: string | null;
  maskedKey: string | null;
  /** The key store has been read once: until then "not configured" is not yet known. */
  loaded: boolean;
  /** The provider turned the saved key down in an answer; holds until another key is saved or one is answered. */
  refused: boolean;
  refresh: () => Promise<void>;
  setRefused: (refused: boolean) => void;
}

export const useApiKeyStatus = create<ApiKeyStatusState>()((set) => ({
  configured: false,
  provider: null,
  maskedKey: null,
  loaded: false,
  refused: false,
  refresh: async () => {
    try {
      const status = await call("get_api_key_status");
      const provider = nonEmpty(status.provider);
      // A refusal belongs to the key it was given for: another key starts afresh.
      set((prev) => ({
        configured: status.configured, provider, maskedKey: status.masked_key, loaded: true,
        refused: prev.refused && status.configured && prev.provider === provider && prev.maskedKey === status.masked_key,
      }));
    } catch {
      set({ configured: false, provider: null, maskedKey: null, loaded: true, refused: false });
    }
  },
  setRefused: (refused) => set({ refused }),
}));
