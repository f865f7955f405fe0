// How an assistant shows whether it can answer: a green "Active" only when it
// can; otherwise a neutral state with the reason, what puts it right and, for
// a local runtime that is installed but stopped, the button that starts it.
import { useCallback, useEffect, useState } from "react";
import type { OllamaStatus } from "../ipc/commands.generated";
import { call } from "../ipc/commands";
import type { Readiness } from "./readiness";
import "./readiness.css";

/** The local runtime's status: undefined while asked for, null when asking failed. */
export function useLocalRuntime(enabled: boolean) {
  const [runtime, setRuntime] = useState<OllamaStatus | null | undefined>(undefined);
  const [starting, setStarting] = useState(false);
  const refresh = useCallback(
    () => call("get_ollama_status").then(setRuntime, () => setRuntime(null)),
    [],
  );
  useEffect(() => {
    if (enabled) void refresh();
  }, [enabled, refresh]);
  const start = useCallback(async () => {
    setStarting(true);
    // A failed start shows as the status read after it.
    await call("start_ollama").catch(() => {});
    await refresh();
    setStarting(false);
  }, [refresh]);
  return { runtime, starting, start, refresh };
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
