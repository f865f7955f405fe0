// The four page-wide stores that screens of several areas share. Each is one
// object per page load; refreshes never reject.
import { create } from "zustand";
import { CommandClient } from "../lib/commandClient";
import { monthSpanOf } from "../lib/dates";
import type { ComplianceDashboardStats } from "../lib/types";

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
        CommandClient.getSetting("ai_mode"),
        CommandClient.getSetting("local_model"),
        CommandClient.getSetting("ai_name"),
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
      set({ stats: await CommandClient.getComplianceDashboardStats() });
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

export const useDataStatus = create<DataStatusState>()((set, get) => ({
  transactionCount: 0,
  customerCount: 0,
  monthSpan: 0,
  loading: false,
  loaded: false,
  refresh: async () => {
    if (get().loading) return;
    set({ loading: true });
    try {
      const [transactions, customers] = await Promise.all([
        CommandClient.getTransactions<{ date: string }[]>(10000),
        CommandClient.getCustomers<unknown[]>(),
      ]);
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
  },
}));

interface ApiKeyStatusState {
  configured: boolean;
  provider: string | null;
  maskedKey: string | null;
  refresh: () => Promise<void>;
}

export const useApiKeyStatus = create<ApiKeyStatusState>()((set) => ({
  configured: false,
  provider: null,
  maskedKey: null,
  refresh: async () => {
    try {
      const status = await CommandClient.getApiKeyStatus();
      set({ configured: status.configured, provider: nonEmpty(status.provider), maskedKey: status.masked_key });
    } catch {
      set({ configured: false, provider: null, maskedKey: null });
    }
  },
}));
