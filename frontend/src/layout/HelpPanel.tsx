import { useEffect } from "react";
import { X } from "lucide-react";
import { DorroChat } from "../assistants/DorroChat";

/** The help assistant's panel; mounted only while open, so each opening starts afresh. */
export function HelpPanel({ onClose }: { onClose: () => void }) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  return (
    <div className="modal-backdrop" onClick={onClose}>
      <div className="help-panel" role="dialog" aria-modal="true" aria-label="Dorro" onClick={(e) => e.stopPropagation()}>
        <header className="help-panel__header">
          <span className="dot dot--green" />
          <strong>Dorro</strong>
          <span className="help-panel__sub">Help Assistant</span>
          <button type="button" className="btn btn--ghost btn--icon help-panel__close" aria-label="Close Dorro help" onClick={onClose}>
            <X size={18} />
          </button>
        </header>
        <div className="help-panel__body">
          <DorroChat mode="help" />
        </div>
      </div>
    </div>
  );
}
