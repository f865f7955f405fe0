// How an assistant shows whether it can answer: a green "Active" only when it
// can; otherwise a neutral state with the reason, what puts it right and the
// button that does it (start a stopped runtime, fetch a missing one).
import { useCallback, useEffect } from "react";
import { create } from "zustand";
import type { OllamaStatus } from "../ipc/commands.generated";
import { call } from "../ipc/commands";
import { useApiKeyStatus, useAssistantSettings } from "../session/stores";
import { answeringModel, modelDisplayName } from "./localModels";
import { Spinner } from "../ui/Spinner";
import { analystReadiness, runtimeDownloadUrl, type Readiness } from "./readiness";
import "./readiness.css";

interface LocalRuntimeState {
  /** undefined while first asked for, null when asking failed. */
  runtime: OllamaStatus | null | undefined;
  starting: boolean;
  refresh: () => Promise<void>;
  start: () => Promise<void>;
}

/** The local runtime's status, one for the page: what one view starts, every view shows. */
export const useLocalRuntimeStore = create<LocalRuntimeState>()((set, get) => ({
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

/** The analyst's readiness from the page's stores as they are now. */
export function currentAnalystReadiness(): Readiness {
  const settings = useAssistantSettings.getState();
  const key = useApiKeyStatus.getState();
  const runtime = useLocalRuntimeStore.getState();
  const model = answeringModel(settings.localModel);
  return analystReadiness({
    mode: settings.mode,
    settingsLoaded: settings.loaded,
    keyLoaded: key.loaded,
    keyConfigured: key.configured,
    keyRefused: key.refused,
    provider: key.provider,
    runtime: runtime.runtime,
    starting: runtime.starting,
    model,
    modelName: modelDisplayName(model),
  });
}

/** Whether the analyst can answer now, for its chat screen, its place in the menu and the settings card. */
export function useAnalystReadiness() {
  const settings = useAssistantSettings();
  const keyConfigured = useApiKeyStatus((s) => s.configured);
  const keyLoaded = useApiKeyStatus((s) => s.loaded);
  const keyRefused = useApiKeyStatus((s) => s.refused);
  const provider = useApiKeyStatus((s) => s.provider);
  const refreshKey = useApiKeyStatus((s) => s.refresh);
  const local = settings.mode === "local";
  const runtime = useLocalRuntime(settings.loaded && local);
  useEffect(() => {
    if (!useApiKeyStatus.getState().loaded) void refreshKey();
  }, [refreshKey]);
  const model = answeringModel(settings.localModel);
  const readiness = analystReadiness({
    mode: settings.mode, settingsLoaded: settings.loaded, keyLoaded, keyConfigured, keyRefused, provider,
    runtime: runtime.runtime, starting: runtime.starting, model, modelName: modelDisplayName(model),
  });
  // After a failed answer: the key or the runtime may have gone away. Resolves
  // with the state read afresh, which the failed answer then names.
  const runtimeRefresh = runtime.refresh;
  const recheck = useCallback(async (): Promise<Readiness> => {
    await (local ? runtimeRefresh() : refreshKey());
    return currentAnalystReadiness();
  }, [local, runtimeRefresh, refreshKey]);
  return { readiness, starting: runtime.starting, start: runtime.start, recheck };
}

/** Opens the runtime's download page in the owner's browser. */
export function openRuntimeDownload() {
  void call("plugin:opener|open_url", { url: runtimeDownloadUrl }).catch(() => {});
}

export function ReadinessBadge({ readiness }: { readiness: Readiness }) {
  if (readiness.state === "ready") {
    return <span className="readiness-badge readiness-badge--ready"><span className="dot dot--green" />Active</span>;
  }
  return (
    <span className="readiness-badge">
      <span className="dot dot--neutral" />
      {readiness.state === "checking" ? "Checking..." : readiness.kind === "key-refused" ? "Key refused" : "Not ready"}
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
    <div className="readiness-note" role="status" data-testid="readiness-note" data-kind={readiness.kind}>
      {readiness.kind === "starting" && <Spinner size={14} />}
      <span>{readiness.reason} {readiness.fix}</span>
      {readiness.action === "start" && (
        <button type="button" className="btn btn--secondary btn--small" disabled={starting} onClick={onStart}>
          {starting ? "Starting..." : "Start Local AI"}
        </button>
      )}
      {readiness.action === "install" && (
        <button type="button" className="btn btn--secondary btn--small" onClick={openRuntimeDownload}>
          Get Ollama
        </button>
      )}
    </div>
  );
}

/** The one readiness note for the analyst, wherever it shows. */
export function AnalystReadinessNote() {
  const { readiness, starting, start } = useAnalystReadiness();
  return <ReadinessNote readiness={readiness} starting={starting} onStart={() => void start()} />;
}

