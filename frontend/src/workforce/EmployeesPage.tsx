// The employee list kept by hand: tabs by status, a search, the add / edit
// dialog and delete, and bringing employees in from Xero when it is linked.
import { Plus, Search } from "lucide-react";
import { useEffect, useState } from "react";
import { SkeletonListPage } from "../ui/Skeleton";
import { call } from "../ipc/commands";
import { RecordDialog, useRecordDialog } from "../records/RecordDialog";
import { RecordScreenHeader, RecordTable, XeroImportButton, useRecordRemoval, useXeroImport } from "../records/RecordScreen";
import { EditDeleteActions } from "../records/RowActions";
import { useRecordList } from "../records/useRecordList";
import { paths } from "../lib/paths";
import { DateInput, useDateRefusals } from "../ui/DateInput";
import { EmailText } from "../ui/EmailText";
import { FigureInput } from "../ui/FigureInput";
import { FieldProblem } from "../ui/FieldProblem";
import { placeRefusal, standingRefusal, type SaveFailure } from "../ui/fieldRefusal";
import { textLimits } from "../ui/textLimits";
import { formatPercent } from "../lib/format";
import {
  EMPLOYEE_REFUSALS, EMPLOYEE_STATUSES, EMPLOYEE_TEXTS, EMPLOYMENT_TYPES, PAY_FREQUENCIES, STATUS_TABS, canSaveEmployee, employeeFigureProblems, missingEmployeeFields,
  emptyEmployeeForm, employeeInput, employmentTypeLabel, formOfEmployee, payRateText, statusLabel, statusTone,
  tabTitle, visibleEmployees, withEmploymentType, type Employee, type EmployeeForm, type EmployeeText, type StatusTab,
} from "./employees";

type DialogState = { mode: "add" } | { mode: "edit"; employee: Employee };

export function EmployeesPage() {
  const { items: employees, loading, reload } = useRecordList(() => call("get_employees"));
  const [tab, setTab] = useState<StatusTab>("active");
  const [search, setSearch] = useState("");
  const editor = useRecordDialog<DialogState, EmployeeForm>(emptyEmployeeForm);
  const { remove, confirmation } = useRecordRemoval<Employee>({
    question: (e) => `Delete ${e.first_name} ${e.last_name}?`,
    remove: (e) => call("delete_employee", { id: e.id }),
    reload,
  });
  const fromXero = useXeroImport("employees", reload);

  if (loading) return <SkeletonListPage />;

  const openAdd = () => editor.open({ mode: "add" }, emptyEmployeeForm());
  const openEdit = (employee: Employee) => editor.open({ mode: "edit", employee }, formOfEmployee(employee));

  const save = async () => {
    const figures = employeeFigureProblems(editor.form);
    if (!canSaveEmployee(editor.form) || figures.pay_rate || figures.casual_loading_rate) return;
    await editor.save(
      (of, form) => (of.mode === "add" ? call("create_employee", { input: employeeInput(form) }) : call("update_employee", { input: employeeInput(form, of.employee.id) })),
      reload,
    );
  };

  const rows = visibleEmployees(employees, tab, search);
  return (
    <div className="screen records">
      <RecordScreenHeader back={paths.laborCosts} title="Employees" summary={`${employees.length} total employees`} summaryTestId="employees-total">
        <XeroImportButton importer={fromXero} />
        <button type="button" className="btn btn--primary" onClick={openAdd}>
          <Plus size={16} />
          Add Employee
        </button>
      </RecordScreenHeader>

      <div className="records__tools">
        <div className="records__tabs" role="tablist">
          {STATUS_TABS.map((t) => (
            <button
              key={t}
              type="button"
              role="tab"
              aria-selected={tab === t}
              className={`records__tab ${tab === t ? "records__tab--on" : ""}`}
              onClick={() => setTab(t)}
            >
              {tabTitle(employees, t)}
            </button>
          ))}
        </div>
        <label className="records__search">
          <Search size={16} aria-hidden="true" />
          <input className="input" placeholder="Search employees..." value={search} onChange={(e) => setSearch(e.target.value)} />
        </label>
      </div>

      <RecordTable
        label="Employees"
        headings={["Name", "Position", "Type", "Pay Rate", "Status", "Actions"]}
        empty={rows.length > 0 ? null
          : employees.length === 0 ? "No employees yet. Add your first employee to get started." : "No employees match your filters."}
      >
        {rows.map((e) => (
          <tr key={e.id}>
            <td>
              <div className="records__main">{e.first_name} {e.last_name}</div>
              {e.email && <div className="records__sub"><EmailText text={e.email} /></div>}
            </td>
            <td>
              <div>{e.position || "-"}</div>
              {e.department && <div className="records__sub">{e.department}</div>}
            </td>
            <td>
              <span className={`badge ${e.employment_type === "casual" ? "badge--amber" : ""}`}>{employmentTypeLabel(e.employment_type)}</span>
              {e.employment_type === "casual" && !!e.casual_loading_rate && (
                <>{" "}<span className="records__sub records__loading">+{formatPercent(e.casual_loading_rate, 0)}</span></>
              )}
            </td>
            <td className="records__tabular">{payRateText(e.pay_rate, e.pay_frequency)}</td>
            <td><span className={`badge badge--${statusTone(e.status)}`}>{statusLabel(e.status)}</span></td>
            <td>
              <EditDeleteActions onEdit={() => openEdit(e)} onDelete={() => remove(e)} />
            </td>
          </tr>
        ))}
      </RecordTable>

      {editor.dialog && (
        <EmployeeDialog
          mode={editor.dialog.mode}
          form={editor.form}
          setForm={editor.setForm}
          saving={editor.saving}
          failure={editor.failure}
          onSave={save}
          onClose={editor.close}
        />
      )}
      {confirmation}
    </div>
  );
}

/** The dialog's field ids, so a refusal can take the owner to its field. */
const fieldId = (key: keyof EmployeeForm) => `employee-${key.replaceAll("_", "-")}`;

function EmployeeDialog({ mode, form, setForm, saving, failure, onSave, onClose }: {
  mode: "add" | "edit";
  form: EmployeeForm;
  setForm: (update: (f: EmployeeForm) => EmployeeForm) => void;
  saving: boolean;
  failure: SaveFailure<EmployeeForm> | null;
  onSave: () => void;
  onClose: () => void;
}) {
  const title = mode === "add" ? "Add Employee" : "Edit Employee";
  const figures = employeeFigureProblems(form);
  // What the back end refused stays at its field until that field is changed.
  const refused = standingRefusal(failure, form, EMPLOYEE_REFUSALS);
  const at = (key: keyof EmployeeForm) => (refused?.field === key ? refused.reason : null);
  useEffect(() => {
    const place = failure && placeRefusal(failure.text, EMPLOYEE_REFUSALS);
    if (place) document.getElementById(fieldId(place.field as keyof EmployeeForm))?.focus();
  }, [failure]);
  const limits = textLimits(EMPLOYEE_TEXTS.map(([label, key]) => [label, form[key]] as const));
  const refusedDates = useDateRefusals(["start_date"]);
  const set = (key: keyof EmployeeForm) => (e: { target: { value: string } }) => {
    const value = e.target.value;
    setForm((f) => ({ ...f, [key]: value }));
  };
  // A text past its limit is said under it; what the back end refused about it, when the field shows nothing.
  const reasonOf = (label: string, key: keyof EmployeeForm) => limits.of(label) ?? at(key);
  const text = (label: string, key: EmployeeText, type = "text", placeholder?: string) => {
    const reason = reasonOf(label.replace(/ \*$/, ""), key);
    return (
      <label className="field">
        <span className="field__label">{label}</span>
        <input id={fieldId(key)} className="input" type={type} value={form[key]} placeholder={placeholder}
          aria-invalid={reason !== null || undefined} aria-describedby={reason !== null ? `${fieldId(key)}-reason` : undefined} onChange={set(key)} />
        <FieldProblem id={`${fieldId(key)}-reason`} text={reason} />
      </label>
    );
  };
  return (
    <RecordDialog
      title={title}
      saveLabel={mode === "add" ? "Add Employee" : "Save Changes"}
      missing={missingEmployeeFields(form)}
      problems={[...limits.problems, figures.casual_loading_rate, figures.pay_rate]}
      refused={refusedDates.reasons}
      failure={failure && !placeRefusal(failure.text, EMPLOYEE_REFUSALS) ? failure.text : null}
      saving={saving}
      onSave={onSave}
      onClose={onClose}
    >
      <div className="records__form">
        {text("First Name *", "first_name")}
        {text("Last Name *", "last_name")}
        {text("Email", "email", "email")}
        {text("Phone", "phone")}
        {text("Position", "position")}
        {text("Department", "department")}
        <label className="field">
          <span className="field__label">Employment Type</span>
          <select className="input" aria-label="Employment Type" value={form.employment_type} onChange={(e) => { const v = e.target.value; setForm((f) => withEmploymentType(f, v)); }}>
            {EMPLOYMENT_TYPES.map((t) => <option key={t.value} value={t.value}>{t.label}</option>)}
          </select>
        </label>
        <div className="field">
          <label className="field__label" htmlFor="employee-start-date">Start Date</label>
          <DateInput
            id={fieldId("start_date")}
            value={form.start_date}
            placeholder="Select start date"
            problem={at("start_date")}
            onRefusal={refusedDates.report("start_date")}
            onChange={(v) => setForm((f) => ({ ...f, start_date: v }))}
          />
        </div>
        <label className="field">
          <span className="field__label">Award Level</span>
          <input id={fieldId("award_level")} className="input" aria-label="Award Level" value={form.award_level} placeholder="e.g. Level 3, MA000009"
            aria-invalid={reasonOf("Award Level", "award_level") !== null || undefined}
            aria-describedby={reasonOf("Award Level", "award_level") !== null ? `${fieldId("award_level")}-reason` : undefined}
            onChange={set("award_level")} />
          <FieldProblem id={`${fieldId("award_level")}-reason`} text={reasonOf("Award Level", "award_level")} />
          <span className="field__help">Fair Work award classification level</span>
        </label>
        {form.employment_type === "casual" && (
          <div className="field">
            <FigureInput
              id={fieldId("casual_loading_rate")}
              className="field"
              label="Casual Loading (%)"
              placeholder="25"
              value={form.casual_loading_rate}
              reason={figures.casual_loading_rate ?? at("casual_loading_rate")}
              onChange={(v) => setForm((f) => ({ ...f, casual_loading_rate: v }))}
            />
            <span className="field__help">Standard casual loading is 25%</span>
          </div>
        )}
        <FigureInput
          id={fieldId("pay_rate")}
          label="Pay Rate ($)"
          placeholder="0.00"
          value={form.pay_rate}
          reason={figures.pay_rate ?? at("pay_rate")}
          onChange={(v) => setForm((f) => ({ ...f, pay_rate: v }))}
        />
        <label className="field">
          <span className="field__label">Pay Frequency</span>
          <select className="input" aria-label="Pay Frequency" value={form.pay_frequency} onChange={set("pay_frequency")}>
            {PAY_FREQUENCIES.map((p) => <option key={p.value} value={p.value}>{p.label}</option>)}
          </select>
        </label>
        {mode === "edit" && (
          <label className="field">
            <span className="field__label">Status</span>
            <select className="input" aria-label="Status" value={form.status} onChange={set("status")}>
              {EMPLOYEE_STATUSES.map((s) => <option key={s.value} value={s.value}>{s.label}</option>)}
            </select>
          </label>
        )}
      </div>
    </RecordDialog>
  );
}
