import { X } from "lucide-react";
import { DorroChat } from "../assistants/DorroChat";
import { Modal, ModalClose } from "../ui/Modal";

/** The help assistant's dialog; mounted only while open, so each opening starts afresh. */
export function HelpPanel({ onClose }: { onClose: () => void }) {
  return (
    <Modal title="Dorro" labelledBy="help-panel-title" className="help-panel" onClose={onClose}>
      <header className="help-panel__header">
        <span className="dot dot--green" />
        <strong id="help-panel-title">Dorro</strong>
        <span className="help-panel__sub">Help Assistant</span>
        <ModalClose asChild>
          <button type="button" className="btn btn--ghost btn--icon help-panel__close" aria-label="Close Dorro help">
            <X size={18} />
          </button>
        </ModalClose>
      </header>
      <div className="help-panel__body">
        <DorroChat mode="help" />
      </div>
    </Modal>
  );
}
