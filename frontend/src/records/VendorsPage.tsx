// The vendor list kept by hand, with a search, the add / edit dialog, delete
// and bringing contacts in from Xero when it is linked.
import { formatMoney } from "../lib/format";
import { valueLabel } from "../lib/labels";
import { Plus, Search } from "lucide-react";
import { useState } from "react";
import { SkeletonListPage } from "../ui/Skeleton";
import { call } from "../ipc/commands";
import { paths } from "../lib/paths";
import { EmailText } from "../ui/EmailText";
import { EditDeleteActions } from "./RowActions";
import { RecordDialog, useRecordDialog } from "./RecordDialog";
import { missingFields } from "../ui/formCheck";
import { FieldProblem } from "../ui/FieldProblem";
import { NOTE_CHARS, textLimits } from "../ui/textLimits";
import { RecordScreenHeader, RecordTable, XeroImportButton, useRecordRemoval, useXeroImport } from "./RecordScreen";
import { useRecordList } from "./useRecordList";
import {
  VENDOR_TYPES, emptyVendorForm, searchVendors, vendorFormOf, vendorInput, type Vendor, type VendorForm,
} from "./records";

type DialogState = { mode: "add" } | { mode: "edit"; vendor: Vendor };

export function VendorsPage() {
  const { items: vendors, loading, reload } = useRecordList(() => call("get_vendors"));
  const [search, setSearch] = useState("");
  const editor = useRecordDialog<DialogState, VendorForm>(emptyVendorForm);
  const { remove, confirmation } = useRecordRemoval<Vendor>({
    question: (v) => `Delete vendor "${v.vendor_name}"?`,
    remove: (v) => call("delete_vendor", { id: v.id }),
    reload,
  });
  const contacts = useXeroImport("contacts", reload);

  if (loading) return <SkeletonListPage />;

  const save = async () => {
    if (editor.form.vendor_name.trim() === "") return;
    await editor.save(
      (of, form) => (of.mode === "add" ? call("create_vendor", { input: vendorInput(form) }) : call("update_vendor", { input: vendorInput(form, of.vendor.id) })),
      reload,
    );
  };

  const rows = searchVendors(vendors, search);
  return (
    <div className="screen records">
      <RecordScreenHeader back={paths.expenses} title="Vendors" summary={`${vendors.length} vendors`} summaryTestId="vendors-count">
        <XeroImportButton importer={contacts} />
        <button type="button" className="btn btn--primary" onClick={() => editor.open({ mode: "add" }, emptyVendorForm())}>
          <Plus size={16} />
          Add Vendor
        </button>
      </RecordScreenHeader>

      <div className="records__tools">
        <label className="records__search">
          <Search size={16} aria-hidden="true" />
          <input className="input" placeholder="Search vendors..." value={search} onChange={(e) => setSearch(e.target.value)} />
        </label>
      </div>

      <RecordTable
        label="Vendors"
        headings={["Name", "Type", "Contact", "Total Spend", "Terms", "Actions"]}
        numberHeadings={["Total Spend"]}
        empty={rows.length > 0 ? null
          : vendors.length === 0 ? "No vendors yet. Add your first vendor to get started." : "No vendors match your search."}
      >
        {rows.map((v) => (
          <tr key={v.id}>
            <td>
              <div className="records__main">{v.vendor_name}</div>
              {v.address && <div className="records__sub records__address">{v.address}</div>}
            </td>
            <td>{v.vendor_type ? <span className="badge">{valueLabel(v.vendor_type, VENDOR_TYPES)}</span> : "-"}</td>
            <td className="records__wrap"><EmailText text={v.email || v.phone || "-"} /></td>
            <td className="records__number records__mono">{formatMoney(v.total_spend)}</td>
            <td>{v.payment_terms || "-"}</td>
            <td>
              <EditDeleteActions onEdit={() => editor.open({ mode: "edit", vendor: v }, vendorFormOf(v))} onDelete={() => remove(v)} />
            </td>
          </tr>
        ))}
      </RecordTable>

      {editor.dialog && (
        <VendorDialog mode={editor.dialog.mode} form={editor.form} setForm={editor.setForm} saving={editor.saving} onSave={save} onClose={editor.close} />
      )}
      {confirmation}
    </div>
  );
}

function VendorDialog({ mode, form, setForm, saving, onSave, onClose }: {
  mode: "add" | "edit";
  form: VendorForm;
  setForm: (update: (f: VendorForm) => VendorForm) => void;
  saving: boolean;
  onSave: () => void;
  onClose: () => void;
}) {
  const set = (key: keyof VendorForm) => (e: { target: { value: string } }) => {
    const value = e.target.value;
    setForm((f) => ({ ...f, [key]: value }));
  };
  // A stored type outside the offered three stays selectable, so saving
  // without touching the list keeps it.
  const types: { value: string; label: string }[] = [...VENDOR_TYPES];
  if (!types.some((t) => t.value === form.vendor_type)) types.push({ value: form.vendor_type, label: valueLabel(form.vendor_type, VENDOR_TYPES) });
  const limits = textLimits([
    ["Vendor Name", form.vendor_name], ["Email", form.email], ["Phone", form.phone],
    ["Address", form.address, NOTE_CHARS], ["Payment Terms", form.payment_terms],
  ]);
  const text = (key: "vendor_name" | "email" | "phone" | "address" | "payment_terms", label: string, wide: boolean,
    extra: { type?: string; placeholder?: string } = {}) => (
    <label className={`field${wide ? " records__wide" : ""}`}>
      <span className="field__label">{label}</span>
      <input className="input" {...extra} value={form[key]} aria-invalid={limits.of(label.replace(/ \*$/, "")) !== null || undefined}
        onChange={set(key)} />
      <FieldProblem text={limits.of(label.replace(/ \*$/, ""))} />
    </label>
  );
  return (
    <RecordDialog
      title={mode === "add" ? "Add Vendor" : "Edit Vendor"}
      saveLabel={mode === "add" ? "Add Vendor" : "Save Changes"}
      missing={missingFields([["Vendor Name", form.vendor_name.trim() !== ""]])}
      problems={limits.problems}
      saving={saving}
      onSave={onSave}
      onClose={onClose}
    >
      <div className="records__form">
        {text("vendor_name", "Vendor Name *", true)}
        <label className="field records__wide">
          <span className="field__label">Type</span>
          <select className="input" aria-label="Type" value={form.vendor_type} onChange={set("vendor_type")}>
            {types.map((t) => <option key={t.value} value={t.value}>{t.label}</option>)}
          </select>
        </label>
        {text("email", "Email", false, { type: "email" })}
        {text("phone", "Phone", false)}
        {text("address", "Address", true)}
        {text("payment_terms", "Payment Terms", true, { placeholder: "e.g. Net 30" })}
      </div>
    </RecordDialog>
  );
}
