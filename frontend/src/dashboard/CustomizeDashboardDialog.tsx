import { useState } from "react";
import { Modal } from "../ui/Modal";
import { catalogByCategory, selectionCountText, selectionIsValid, toggleSelection, generalDefaultPins } from "./metrics";

export function CustomizeDashboardDialog({ currentPinned, onSave, onClose }: {
  currentPinned: string[];
  onSave: (ids: string[]) => void;
  onClose: () => void;
}) {
  // Ids the catalogue does not know stay in the selection and count, without a checkbox.
  const [selection, setSelection] = useState<string[]>(() => [...currentPinned]);
  const valid = selectionIsValid(selection);
  return (
    <Modal title="Customize Dashboard" closeLabel="Close" className="modal customize" onClose={onClose}>
      <div className="customize__body">
        {catalogByCategory().map((category, c) => (
          <fieldset key={category.key} className="customize__group">
            <legend className="customize__legend">{category.label}</legend>
            {category.metrics.map((m, i) => (
              <label key={m.id} className="customize__option">
                <input
                  type="checkbox"
                  // The dialog opens on its first choice, not on its close button.
                  data-initial-focus={c === 0 && i === 0 ? "" : undefined}
                  checked={selection.includes(m.id)}
                  onChange={() => setSelection((s) => toggleSelection(s, m.id))}
                />
                <span className="customize__option-text">
                  <span className="customize__option-name">{m.name}</span>
                  <span className="customize__option-description">{m.description}</span>
                </span>
              </label>
            ))}
          </fieldset>
        ))}
      </div>
      <div className="customize__footer">
        <span className={`customize__count${valid ? "" : " is-invalid"}`}>{selectionCountText(selection.length)}</span>
        <div className="customize__actions">
          <button type="button" className="btn btn--ghost btn--small" onClick={() => setSelection([...generalDefaultPins])}>
            Reset to defaults
          </button>
          <button type="button" className="btn btn--secondary btn--small" onClick={onClose}>Cancel</button>
          <button type="button" className="btn btn--primary btn--small" disabled={!valid} onClick={() => onSave(selection)}>
            Save
          </button>
        </div>
      </div>
    </Modal>
  );
}
