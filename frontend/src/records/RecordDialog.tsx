import { useState, type ReactNode } from "react";
import { rejectionText } from "../ipc/rejection";
import type { SaveFailure } from "../ui/fieldRefusal";
import { Modal } from "../ui/Modal";
import { useFormCheck } from "../ui/useFormCheck";

/**
 * The add / edit dialog state of a record screen: which record the dialog is
 * open for (`null`: closed), its form and whether a save is running.
 *
 * `save` runs the store; when it fails the dialog stays open with its form,
 * and `failure` holds the command's text with the form it refused (for the
 * form to show at the field it names) until the next save or opening. Once stored, the list is reloaded and the dialog closes even if the reload
 * fails, so a second press cannot store the same record twice.
 */
export function useRecordDialog<D, F>(emptyForm: () => F) {
  const [dialog, setDialog] = useState<D | null>(null);
  const [form, setForm] = useState<F>(emptyForm);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<SaveFailure<F> | null>(null);

  const open = (of: D, startForm: F) => {
    setForm(startForm);
    setFailure(null);
    setDialog(of);
  };
  const close = () => setDialog(null);

  const save = async <R,>(store: (of: D, form: F) => Promise<R>, reload: () => Promise<void>): Promise<R | undefined> => {
    if (dialog === null) return undefined;
    setSaving(true);
    setFailure(null);
    let stored: R;
    try {
      stored = await store(dialog, form);
    } catch (error) {
      setFailure({ text: rejectionText(error), form });
      setSaving(false);
      return undefined;
    }
    await reload();
    setSaving(false);
    setForm(emptyForm());
    setDialog(null);
    return stored;
  };

  return { dialog, form, setForm, saving, failure, open, close, save };
}

/**
 * The shell of a record's add / edit dialog: the heading with its close
 * button, the fields, and Cancel beside the save button, which is off while
 * a required field is empty (`missing`, the labels of those fields) or a save
 * is running. Escape closes it; a click on the backdrop does not, so a
 * half-filled form is not lost by a stray click. Enter in a single-line field
 * saves as the save button does, under the same check: with a required field
 * empty, both say which beside the button, as they do when a field's refusal
 * (a date it could not read) holds the send. A save the back end refused for a
 * reason no field shows (`failure`) says so there too. The button keeps the
 * focus while it saves (it is marked off, not disabled), so a refusal finds
 * it where it was.
 */
export function RecordDialog({
  title, saveLabel, savingLabel = "Saving...", missing, problems, refused, failure = null, saving, onSave, onClose, className = "modal records__dialog", children,
}: {
  title: string;
  saveLabel: string;
  savingLabel?: string;
  /** The labels of the required fields left empty, in the form's order. */
  missing: readonly string[];
  /** The form's other reasons not to save, each shown at its field too; null for none. */
  problems?: readonly (string | null)[];
  /** What the form's fields refused to take (a date that is no date), said before a field left empty. */
  refused?: readonly string[];
  /** Why the last save was refused, when no field shows it; null for none. */
  failure?: string | null;
  saving: boolean;
  onSave: () => void;
  onClose: () => void;
  className?: string;
  children: ReactNode;
}) {
  const check = useFormCheck(missing, problems, refused);
  return (
    <Modal
      title={title}
      closeLabel="Close"
      className={className}
      closeOnBackdrop={false}
      onClose={onClose}
      onSubmit={() => { if (!saving) check.submit(onSave); }}
      onHeld={check.show}
    >
      {children}
      <div className="modal__actions">
        {check.note ?? (failure !== null && !saving ? <p className="form-check" role="alert">{failure}</p> : null)}
        <button type="button" className="btn btn--secondary" onClick={onClose}>Cancel</button>
        <button type="submit" className="btn btn--primary" {...check.buttonProps} aria-disabled={saving || check.buttonProps["aria-disabled"]}>
          {saving ? savingLabel : saveLabel}
        </button>
      </div>
    </Modal>
  );
}
