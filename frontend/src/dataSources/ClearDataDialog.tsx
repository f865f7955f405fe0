// The typed confirmation before every import, transaction and customer is
// deleted: the button wakes only for the word "delete", in any letter case.
import { useState } from "react";
import { Modal } from "../ui/Modal";

export const confirmsClearing = (typed: string) => typed.toLowerCase() === "delete";

export function ClearDataDialog({ clearing, onClear, onClose }: {
  clearing: boolean;
  /** Resolves true when the data is gone and the dialog may close. */
  onClear: () => Promise<boolean>;
  onClose: () => void;
}) {
  const [typed, setTyped] = useState("");
  const close = () => {
    setTyped("");
    onClose();
  };
  const clear = async () => {
    if (await onClear()) close();
  };
  return (
    <Modal title="Clear All Data" onClose={close} dismissible={!clearing} className="modal import-clear">
      <p className="modal__text">This will permanently delete all imports, transactions, and customers from the database.</p>
      <p className="modal__text import-clear__warning">This action cannot be undone.</p>
      <label className="field">
        <span className="field__label">Type <code>delete</code> to confirm</span>
        <input className="input" placeholder="delete" value={typed} autoFocus onChange={(e) => setTyped(e.target.value)} />
      </label>
      <div className="modal__actions">
        <button type="button" className="btn btn--secondary" onClick={close}>Cancel</button>
        <button type="button" className="btn btn--danger" disabled={!confirmsClearing(typed) || clearing} onClick={() => void clear()}>
          {clearing ? "Clearing..." : "Delete Everything"}
        </button>
      </div>
    </Modal>
  );
}
