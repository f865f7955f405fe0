import { X } from "lucide-react";
import { DorroChat } from "../assistants/DorroChat";
import { Modal } from "../ui/Modal";

/** The help assistant's dialog; mounted only while open, so each opening starts afresh. */
export function HelpPanel({ onClose }: { onClose: () => void }) {
  // Escape, the backdrop and the close button close it.
  return (
    <Modal title="Dorro" titleHidden className="help-panel" onClose={onClose}>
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
    </Modal>
  );
}
