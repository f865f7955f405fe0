import { FileText, Pencil, Trash2, X } from "lucide-react";
import { useState } from "react";
import { call } from "../ipc/commands";
import { formatNamedDate } from "../lib/format";
import { categoryText, fileSizeText, type ComplianceDocument } from "./model";
import { rejectionText } from "../ipc/rejection";
import { StatusBadge } from "./parts";
import { Modal, ModalTitle } from "../ui/Modal";
import { useConfirmation } from "../ui/useConfirmation";

interface Props {
  doc: ComplianceDocument;
  onClose: () => void;
  onEdit: () => void;
  onDeleted: () => void;
  /** Where the focus goes on closing when the control that opened the panel is gone. */
  returnFocus?: () => HTMLElement | null | undefined;
}

export function DetailPanel({ doc, onClose, onEdit, onDeleted, returnFocus }: Props) {
  const { confirm, confirmation } = useConfirmation();
  const [failure, setFailure] = useState<string | null>(null);

  const openFile = async () => {
    setFailure(null);
    try {
      await call("open_compliance_document_file", { id: doc.id });
    } catch (error) {
      setFailure(rejectionText(error, "Failed to open file"));
    }
  };

  const remove = async () => {
    setFailure(null);
    if (!(await confirm({ title: `Delete "${doc.name}"?`, message: "This cannot be undone.", confirmLabel: "Delete" }))) return;
    try {
      await call("delete_compliance_document", { id: doc.id });
      onDeleted();
    } catch (error) {
      setFailure(rejectionText(error, "Failed to delete"));
    }
  };

  const fields: [string, string | null | undefined, boolean][] = [
    ["Holder", doc.holder_name, false],
    ["Document Number", doc.document_number, false],
    ["Issuing Authority", doc.issuing_authority, false],
    ["Issue Date", formatNamedDate(doc.issue_date), true],
    ["Expiry Date", formatNamedDate(doc.expiry_date), true],
    ["Added", formatNamedDate(doc.created_at), true],
  ];
  const size = fileSizeText(doc.file_size);
  return (
    <Modal className="modal detail-panel" onClose={onClose} returnFocus={returnFocus}>
      <div className="modal__header">
        <div>
          <ModalTitle className="modal__title">{doc.name}</ModalTitle>
          <p className="modal__text">
            {categoryText(doc.category)}
            {doc.subcategory && ` / ${doc.subcategory}`}
          </p>
        </div>
        <button type="button" className="btn btn--ghost btn--icon" aria-label="Close" onClick={onClose}>
          <X size={16} />
        </button>
      </div>
      <div>
        <StatusBadge status={doc.status} />
      </div>
      <dl className="detail-fields">
        {fields
          .filter(([, value, always]) => always || value)
          .map(([label, value]) => (
            <div key={label} className="detail-fields__row">
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
      </dl>
      {doc.notes && (
        <div>
          <div className="detail-label">Notes</div>
          <p className="detail-notes">{doc.notes}</p>
        </div>
      )}
      {doc.file_name && (
        <div>
          <div className="detail-label">Attached File</div>
          <button type="button" className="btn btn--secondary file-button" onClick={() => void openFile()}>
            <FileText size={16} />
            {doc.file_name}
            {size && <span className="file-button__size">{size}</span>}
          </button>
        </div>
      )}
      {failure && (
        <p className="notice notice--error" role="alert">
          {failure}
        </p>
      )}
      <div className="modal__actions">
        <button type="button" className="btn btn--danger" onClick={() => void remove()}>
          <Trash2 size={16} />
          Delete
        </button>
        <button type="button" className="btn btn--primary" onClick={onEdit}>
          <Pencil size={16} />
          Edit
        </button>
      </div>
      {confirmation}
    </Modal>
  );
}
