// How an assistant shows whether it can answer: a green "Active" only when it
// can; otherwise a neutral state with the reason, what puts it right and, for
// a local runtime that is installed but stopped, the button that starts it.
import { useCallback, useEffect } from "react";
import { create } from "zustand";
import type { OllamaStatus } from "../ipc/commands.generated";
import { call } from "../ipc/commands";
import { useApiKeyStatus, useAssistantSettings } from "../session/stores";
import { answeringModel, modelDisplayName } from "../settings/aiSettings";
import { analystReadiness, type Readiness } from "./readiness";
import "./readiness.css";

interface LocalRuntimeState {
  /** undefined while first asked for, null when asking failed. */
  runtime: OllamaStatus | null | undefined;
  starting: boolean;
  refresh: () => Promise<void>;
  start: () => Promise<void>;
}

/** The local runtime's status, one for the page: what one view starts, every view shows. */
const useLocalRuntimeStore = create<LocalRuntimeState>()((set, get) => ({
  runtime: undefined,
  starting: false,
  refresh: () => call("get_ollama_status").then((runtime) => set({ runtime }), () => set({ runtime: null })),
  start: async () => {
    set({ starting: true });
    // A failed start shows as the status read after it.
    await call("start_ollama").catch(() => {});
    await get().refresh();
    set({ starting: false });
  },
}));

/** The runtime's status, read afresh whenever a view that needs it is shown. */
export function useLocalRuntime(enabled: boolean) {
  const state = useLocalRuntimeStore();
  const refresh = state.refresh;
  useEffect(() => {
    if (enabled) void refresh();
  }, [enabled, refresh]);
  return state;
}

/** Whether the analyst can answer now, for its chat screen and its place in the menu. */
export function useAnalystReadiness() {
  const { mode, localModel, loaded } = useAssistantSettings();
  const keyConfigured = useApiKeyStatus((s) => s.configured);
  const keyLoaded = useApiKeyStatus((s) => s.loaded);
  const refreshKey = useApiKeyStatus((s) => s.refresh);
  const local = mode === "local";
  const runtime = useLocalRuntime(loaded && local);
  useEffect(() => {
    if (!useApiKeyStatus.getState().loaded) void refreshKey();
  }, [refreshKey]);
  const model = answeringModel(localModel);
  const readiness = analystReadiness({
    local, keyLoaded, keyConfigured, runtime: runtime.runtime, model, modelName: modelDisplayName(model),
  });
  // After a failed answer: the key or the runtime may have gone away.
  const runtimeRefresh = runtime.refresh;
  const recheck = useCallback(() => void (local ? runtimeRefresh() : refreshKey()), [local, runtimeRefresh, refreshKey]);
  return { readiness, starting: runtime.starting, start: runtime.start, recheck };
}

export function ReadinessBadge({ readiness }: { readiness: Readiness }) {
  if (readiness.state === "ready") {
    return <span className="readiness-badge readiness-badge--ready"><span className="dot dot--green" />Active</span>;
  }
  return (
    <span className="readiness-badge">
      <span className="dot dot--neutral" />
      {readiness.state === "checking" ? "Checking..." : "Not ready"}
    </span>
  );
}

export function ReadinessNote({ readiness, starting, onStart }: {
  readiness: Readiness;
  starting: boolean;
  onStart: () => void;
}) {
  if (readiness.state !== "unavailable") return null;
  return (
    <div className="readiness-note" role="status" data-testid="readiness-note">
      <span>{readiness.reason} {readiness.fix}</span>
      {readiness.canStart && (
        <button type="button" className="btn btn--secondary btn--small" disabled={starting} onClick={onStart}>
          {starting ? "Starting..." : "Start Local AI"}
        </button>
      )}
    </div>
  );
}
