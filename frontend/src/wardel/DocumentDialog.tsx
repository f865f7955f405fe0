import { Upload } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { call } from "../ipc/commands";
import { DateInput, useDateRefusals } from "../ui/DateInput";
import { Spinner } from "../ui/Spinner";
import { readDroppedFile, useWindowFileDrop } from "../ui/useWindowFileDrop";
import { rejectionText } from "../ipc/rejection";
import {
  CATEGORIES, catalogueIndustry, chooseType, createInput, emptyFields, expiryDateProblem, fieldsOf, typeOptions, updateInput,
  type ComplianceCategory, type ComplianceDocument, type DocumentFields,
} from "./model";
import { Modal } from "../ui/Modal";
import { missingFields } from "../ui/formCheck";
import { useFormCheck } from "../ui/useFormCheck";
import { FieldProblem } from "../ui/FieldProblem";
import { LINE_CHARS, NOTE_CHARS, textLimits } from "../ui/textLimits";

interface Props {
  open: boolean;
  doc: ComplianceDocument | null;
  businessId: string;
  onClose: () => void;
  onSaved: () => Promise<void>;
  /** Where the focus goes on closing when the control that opened the dialog is gone. */
  returnFocus?: () => HTMLElement | null | undefined;
}

const ACCEPT = ".pdf,.jpg,.jpeg,.png,.webp,.docx,.doc";
const CUSTOM = "__custom";

export function DocumentDialog({ open, doc, businessId, onClose, onSaved, returnFocus }: Props) {
  const [catalogue, setCatalogue] = useState<ComplianceCategory[]>([]);
  const [fields, setFields] = useState<DocumentFields>(emptyFields);
  const [file, setFile] = useState<File | null>(null);
  const [saving, setSaving] = useState(false);
  const [dragging, setDragging] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  // Typing a type of the owner's own in place of choosing one from the list.
  const [customType, setCustomType] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const zone = useRef<HTMLDivElement>(null);

  // In the desktop window a file dropped from the desktop arrives through the window, which
  // serves its bytes to the page.
  useWindowFileDrop(zone, (dropped, onZone) => {
    setDragging(false);
    if (!onZone) return;
    setFailure(null);
    readDroppedFile(dropped).then(setFile, (error) => setFailure(rejectionText(error, "Failed to read the dropped file")));
  });

  // The types follow the trade chosen for the register: a plumber is not offered a liquor licence.
  useEffect(() => {
    let live = true;
    call("get_setting", { key: "wardel_industry" })
      .catch(() => null)
      .then((chosen) => call("get_compliance_categories", { industry: catalogueIndustry(chosen) }))
      .then((rows) => live && setCatalogue(rows), () => {});
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (!open) return;
    setFields(doc ? fieldsOf(doc) : emptyFields());
    setFile(null);
    setFailure(null);
    setCustomType(false);
  }, [open, doc]);

  // The dialog stays mounted while closed: its check starts afresh with each opening.
  const expiryProblem = expiryDateProblem(fields);
  const limits = textLimits([
    ["Custom Type", customType ? fields.subcategory : "", LINE_CHARS],
    ["Document Name", fields.name],
    ["Holder Name", fields.holder_name],
    ["Document Number", fields.document_number],
    ["Issuing Authority", fields.issuing_authority],
    ["Notes", fields.notes, NOTE_CHARS],
    ["The attached file's name", file?.name ?? ""],
  ]);
  // A date its field has just refused holds the save (see Modal) until the owner mends it; its
  // reason is said beside the button too.
  const refusedDates = useDateRefusals(["issue_date", "expiry_date"]);
  const check = useFormCheck(missingFields([["Document Name", fields.name.trim() !== ""]]), [expiryProblem, ...limits.problems], refusedDates.reasons);
  const resetCheck = check.reset;
  useEffect(() => {
    if (open) resetCheck();
  }, [open, resetCheck]);

  if (!open) return null;

  const set = (key: keyof DocumentFields) => (value: string) => setFields((f) => ({ ...f, [key]: value }));
  const types = typeOptions(catalogue, fields.category, customType ? "" : fields.subcategory);

  const save = async () => {
    setSaving(true);
    setFailure(null);
    try {
      const bytes = file ? new Uint8Array(await file.arrayBuffer()) : null;
      if (doc) {
        await call("update_compliance_document", { input: updateInput(doc.id, fields) });
        if (file && bytes) await call("replace_compliance_document_file", { id: doc.id, fileData: Array.from(bytes), fileName: file.name, fileType: file.type });
      } else {
        const input = createInput(businessId, fields, file ? { name: file.name, type: file.type } : null);
        await call("create_compliance_document", { input, fileData: bytes ? Array.from(bytes) : null });
      }
      await onSaved();
    } catch (error) {
      setFailure(rejectionText(error, "Failed to save document"));
    }
    setSaving(false);
  };

  const text = (key: keyof DocumentFields, label: string, placeholder: string) => {
    const problem = limits.of(label.replace(/ \*$/, ""));
    return (
      <label className="field">
        <span className="field__label">{label}</span>
        <input className="input" value={fields[key]} placeholder={placeholder} aria-invalid={problem !== null || undefined}
          onChange={(e) => set(key)(e.target.value)} />
        <FieldProblem text={problem} />
      </label>
    );
  };

  return (
    <Modal
      title={doc ? "Edit Document" : "Add Document"}
      closeLabel="Close"
      className="modal document-dialog"
      closeOnBackdrop={false}
      returnFocus={returnFocus}
      onClose={onClose}
      onSubmit={() => { if (!saving) check.submit(() => void save()); }}
      onHeld={check.show}
    >
      <div className="document-dialog__body">
        <label className="field">
          <span className="field__label">Category</span>
          <select
            className="input"
            value={fields.category}
            onChange={(e) => {
              setCustomType(false);
              setFields((f) => ({ ...f, category: e.target.value, subcategory: "" }));
            }}
          >
            {CATEGORIES.map((c) => (
              <option key={c.key} value={c.key}>
                {c.label}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span className="field__label">Document Type</span>
          <select
            className="input"
            value={customType ? CUSTOM : fields.subcategory}
            onChange={(e) => {
              const chosen = e.target.value;
              setCustomType(chosen === CUSTOM);
              // A custom type starts empty; the owner types it in the field below.
              setFields((f) => chooseType(f, chosen === CUSTOM ? "" : chosen, catalogue));
            }}
          >
            <option value="">Select type...</option>
            {types.map((t) => (
              <option key={t} value={t}>
                {t}
              </option>
            ))}
            <option value={CUSTOM}>+ Custom type</option>
          </select>
        </label>
        {customType && (
          <label className="field">
            <span className="field__label">Custom Type</span>
            <input
              className="input"
              autoFocus
              value={fields.subcategory}
              placeholder="e.g. Asbestos Removal Licence"
              aria-invalid={limits.of("Custom Type") !== null || undefined}
              onChange={(e) => {
                const typed = e.target.value;
                setFields((f) => chooseType(f, typed, catalogue));
              }}
            />
            <FieldProblem text={limits.of("Custom Type")} />
          </label>
        )}
        {text("name", "Document Name *", "e.g. John Smith - RSA Certificate")}
        {text("holder_name", "Holder Name", "Person or entity")}
        {text("document_number", "Document Number", "Certificate/licence #")}
        {text("issuing_authority", "Issuing Authority", "e.g. NSW Liquor & Gaming")}
        <div className="document-dialog__dates">
          <div className="field">
            <span className="field__label">Issue Date</span>
            <DateInput value={fields.issue_date} onChange={set("issue_date")} onRefusal={refusedDates.report("issue_date")} placeholder="Select issue date" />
          </div>
          <div className="field">
            <span className="field__label">Expiry Date</span>
            <DateInput value={fields.expiry_date} onChange={set("expiry_date")} onRefusal={refusedDates.report("expiry_date")} placeholder="Select expiry date"
              problem={expiryProblem} />
          </div>
        </div>
        <label className="field">
          <span className="field__label">Notes</span>
          <textarea
            className="input"
            rows={2}
            value={fields.notes}
            placeholder="Any additional details..."
            aria-invalid={limits.of("Notes") !== null || undefined}
            onChange={(e) => set("notes")(e.target.value)}
          />
          <FieldProblem text={limits.of("Notes")} />
        </label>
        <div className="field">
          <span className="field__label">
            Attach File
            {doc?.file_name && <span className="field__hint"> (current: {doc.file_name})</span>}
          </span>
          <div
            ref={zone}
            className={`drop-zone ${dragging ? "drop-zone--over" : ""}`}
            role="button"
            tabIndex={0}
            data-testid="drop-zone"
            onClick={() => picker.current?.click()}
            onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && picker.current?.click()}
            onDragOver={(e) => {
              e.preventDefault();
              setDragging(true);
            }}
            onDragLeave={() => setDragging(false)}
            onDrop={(e) => {
              e.preventDefault();
              setDragging(false);
              const dropped = e.dataTransfer.files[0];
              if (dropped) setFile(dropped);
            }}
          >
            <Upload size={18} />
            {file ? (
              <span className="drop-zone__file">
                {file.name} <span className="drop-zone__hint">{Math.round(file.size / 1024)} KB</span>
              </span>
            ) : (
              <>
                <span>Drop file here or click to browse</span>
                <span className="drop-zone__hint">PDF, JPG, PNG, DOCX (max 10 MB)</span>
              </>
            )}
          </div>
          <input
            ref={picker}
            type="file"
            accept={ACCEPT}
            hidden
            data-testid="file-input"
            onChange={(e) => {
              const chosen = e.target.files?.[0];
              if (chosen) setFile(chosen);
              e.target.value = "";
            }}
          />
        </div>
      </div>
      {failure && (
        <p className="notice notice--error" role="alert">
          {failure}
        </p>
      )}
      <div className="modal__actions">
        {check.note}
        <button type="button" className="btn btn--secondary" onClick={onClose}>
          Cancel
        </button>
        <button type="submit" className="btn btn--primary" disabled={saving} {...check.buttonProps}>
          {saving && <Spinner />}
          {doc ? "Save Changes" : "Add Document"}
        </button>
      </div>
    </Modal>
  );
}
