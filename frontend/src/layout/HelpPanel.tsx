import { X } from "lucide-react";
import { DorroChat } from "../assistants/DorroChat";
import { dorroReadiness } from "../assistants/readiness";
import { ReadinessNote, useLocalRuntime, useLocalRuntimeStore } from "../assistants/Readiness";
import { Modal } from "../ui/Modal";

/** The help assistant's dialog; mounted only while open, so each opening starts afresh. */
export function HelpPanel({ screens, onClose }: { screens: string; onClose: () => void }) {
  // Green only once the local runtime answers with Dorro's model; until then a
  // neutral dot and, when it cannot answer, why.
  const runtime = useLocalRuntime(true);
  const readiness = dorroReadiness(runtime.runtime, runtime.starting);
  const ready = readiness.state === "ready";
  // Escape, the backdrop and the close button close it.
  return (
    <Modal title="Dorro" titleHidden className="help-panel" onClose={onClose}>
      <header className="help-panel__header">
        <span
          className={`dot ${ready ? "dot--green" : "dot--neutral"}`}
          role="img"
          aria-label={ready ? "Dorro is ready" : readiness.state === "checking" ? "Checking Dorro" : "Dorro is not ready"}
        />
        <strong>Dorro</strong>
        <span className="help-panel__sub">Help Assistant</span>
        <button type="button" className="btn btn--ghost btn--icon help-panel__close" aria-label="Close Dorro help" onClick={onClose}>
          <X size={18} />
        </button>
      </header>
      <ReadinessNote readiness={readiness} starting={runtime.starting} onStart={() => void runtime.start()} />
      <div className="help-panel__body">
        <DorroChat
          mode="help"
          screens={screens}
          onFailure={async () => {
            await useLocalRuntimeStore.getState().refresh();
            return dorroReadiness(useLocalRuntimeStore.getState().runtime);
          }}
        />
      </div>
    </Modal>
  );
}
