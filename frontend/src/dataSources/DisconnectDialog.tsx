// The question asked before an accounting service is unlinked, shared by the
// Xero and QuickBooks cards. "Disconnect & Delete Data" runs the clear-all
// command, which knows nothing of where a row came from: it deletes every
// transaction and customer, synced, imported or typed in, and leaves vendors,
// employees, payroll and bank accounts. The text says exactly that, so nobody
// expects their hand-entered records to survive or their synced staff to go.
import { call } from "../ipc/commands";
import { Modal } from "../ui/Modal";

/** Which choice the user made in the dialog. */
export type DisconnectChoice = "delete-data" | "keep-data";

export function disconnectDialogText(service: string): { title: string; question: string; scope: string } {
  return {
    title: `Disconnect ${service}?`,
    question: `Would you also like to delete your transactions and customers? "Disconnect & Delete Data" deletes every transaction and customer in Vantrel, whether it was synced from ${service}, imported from a file or entered by hand, along with your uploaded files and saved column mappings.`,
    scope: "Vendors, employees, payroll runs and bank accounts are kept either way. Deleted data cannot be recovered.",
  };
}

/**
 * Unlinks a service and, for "delete-data", then clears the records. Never
 * rejects: says what was done. A failed unlink clears nothing; a failed clear
 * still leaves the service unlinked, and the card must show it so.
 */
export async function disconnectService(
  disconnect: () => Promise<unknown>,
  choice: DisconnectChoice,
  clearAllData: () => Promise<unknown> = () => call("clear_all_data"),
): Promise<{ unlinked: boolean; cleared: boolean }> {
  try {
    await disconnect();
  } catch {
    return { unlinked: false, cleared: false };
  }
  if (choice !== "delete-data") return { unlinked: true, cleared: false };
  try {
    await clearAllData();
    return { unlinked: true, cleared: true };
  } catch {
    return { unlinked: true, cleared: false };
  }
}

export function DisconnectDialog({ service, onChoose, onClose }: {
  /** The service's display name: "Xero" or "QuickBooks". */
  service: string;
  onChoose: (choice: DisconnectChoice) => void;
  onClose: () => void;
}) {
  const text = disconnectDialogText(service);
  return (
    <Modal title={text.title} onClose={onClose} className="modal disconnect-dialog">
      <p className="modal__text">{text.question}</p>
      <p className="modal__text disconnect-dialog__scope">{text.scope}</p>
      <div className="modal__actions disconnect-dialog__actions">
        <button type="button" className="btn btn--danger" onClick={() => onChoose("delete-data")}>
          Disconnect &amp; Delete Data
        </button>
        <button type="button" className="btn btn--secondary" onClick={() => onChoose("keep-data")}>
          Disconnect Only (Keep Data)
        </button>
        <button type="button" className="btn btn--ghost" onClick={onClose}>Cancel</button>
      </div>
    </Modal>
  );
}
