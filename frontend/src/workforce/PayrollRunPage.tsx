// One pay run: its five stored totals, its line items, and the dialog that
// adds one employee's pay.
import { ArrowLeft, Plus } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Link, useLocation, useParams } from "react-router-dom";
import { SkeletonAnalysisPage } from "../ui/Skeleton";
import { call } from "../ipc/commands";
import { formatMoney, formatShortDate } from "../lib/format";
import { paths } from "../lib/paths";
import "../analysis/analysis.css";
import { CardFigure } from "../ui/CardFigure";
import { FigureInput } from "../ui/FigureInput";
import { placeRefusal, standingRefusal, type SaveFailure } from "../ui/fieldRefusal";
import { rejectionText } from "../ipc/rejection";
import "../ui/recordScreen.css";
import type { Employee } from "./employees";
import {
  LINE_ITEM_REFUSALS, addEmployeeFocus, canAddLineItem, missingLineItemFields, emptyLineItemForm, employeeNameOf, employeeOption, hoursText,
  lineItemInput, lineItemProblems, type LineItemForm, type PayrollLineItem, type PayrollRunDetail,
} from "./payroll";
import { RecordDialog } from "../records/RecordDialog";

/** A line item field's id, so a refusal can take the owner to it. */
const lineFieldId = (key: string) => `line-${key.replaceAll("_", "-")}`;

interface Loaded {
  run: PayrollRunDetail | null;
  items: PayrollLineItem[];
  employees: Employee[];
}

export function PayrollRunPage() {
  const { id = "" } = useParams();
  const [data, setData] = useState<Loaded | null>(null);
  const [loading, setLoading] = useState(true);
  const [open, setOpen] = useState(false);
  const [form, setForm] = useState<LineItemForm>(emptyLineItemForm);
  const [adding, setAdding] = useState(false);
  const [failure, setFailure] = useState<SaveFailure<LineItemForm> | null>(null);

  // A refusal takes the owner to the field it names, which says why.
  useEffect(() => {
    const place = failure && placeRefusal(failure.text, LINE_ITEM_REFUSALS);
    if (place) document.getElementById(lineFieldId(place.field))?.focus();
  }, [failure]);
  // A run just created opens on its "Add Employee", once it is on screen.
  const location = useLocation();
  const focusAdd = (location.state as { focus?: string } | null)?.focus === addEmployeeFocus;
  const addButton = useRef<HTMLButtonElement>(null);
  const focused = useRef(false);
  useEffect(() => {
    if (!focusAdd || focused.current || !addButton.current) return;
    focused.current = true;
    addButton.current.focus();
  });

  useEffect(() => {
    if (!id) return;
    let live = true;
    setLoading(true);
    Promise.all([
      call("get_payroll_run", { id }),
      call("get_payroll_line_items", { payrollRunId: id }),
      call("get_employees"),
    ])
      .then(([run, items, employees]) => live && setData({ run, items, employees: employees.filter((e) => e.status === "active") }))
      .catch(() => live && setData(null))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [id]);

  if (loading) return <SkeletonAnalysisPage columns={3} />;
  if (!data?.run) {
    return (
      <div className="screen records">
        <p className="records__empty">Payroll run not found.</p>
      </div>
    );
  }
  const { run, items, employees } = data;

  const problems = lineItemProblems(form);
  const refused = standingRefusal(failure, form, LINE_ITEM_REFUSALS);
  const reasonAt = (key: Exclude<keyof LineItemForm, "employee_id">) => problems[key] ?? (refused?.field === key ? refused.reason : null);

  const add = async () => {
    if (!canAddLineItem(form) || Object.values(problems).some((p) => p !== null)) return;
    setAdding(true);
    setFailure(null);
    try {
      await call("create_payroll_line_item", { input: lineItemInput(id, form) });
    } catch (error) {
      setFailure({ text: rejectionText(error), form });
      setAdding(false);
      return;
    }
    // The pay is stored now: close and clear whatever the reload does, so
    // pressing the button again cannot record the same pay twice.
    try {
      const [fresh, freshItems] = await Promise.all([
        call("get_payroll_run", { id }),
        call("get_payroll_line_items", { payrollRunId: id }),
      ]);
      setData((d) => (d ? { ...d, run: fresh, items: freshItems } : d));
    } catch {
      /* the figures on screen stay until the next load */
    }
    setAdding(false);
    setOpen(false);
    setForm(emptyLineItemForm());
  };

  const set = (key: keyof LineItemForm) => (e: { target: { value: string } }) => {
    const value = e.target.value;
    setForm((f) => ({ ...f, [key]: value }));
  };
  const amount = (label: string, key: Exclude<keyof LineItemForm, "employee_id">, placeholder = "0.00", className?: string) => (
    <FigureInput
      id={lineFieldId(key)}
      label={label}
      placeholder={placeholder}
      className={className}
      value={form[key]}
      reason={reasonAt(key)}
      onChange={(v) => setForm((f) => ({ ...f, [key]: v }))}
    />
  );

  const cards: [string, number][] = [
    ["Gross Wages", run.total_gross_wages],
    ["Tax Withheld", run.total_tax_withheld],
    ["Super", run.total_super],
    ["Deductions", run.total_deductions],
    ["Net Pay", run.total_net_pay],
  ];
  return (
    <div className="screen records">
      <header className="records__header">
        <Link className="btn btn--ghost btn--icon" to={paths.payroll} aria-label="Back">
          <ArrowLeft size={18} />
        </Link>
        <div className="records__heading">
          <h1 className="screen__title">Payroll: {formatShortDate(run.pay_period_start)} — {formatShortDate(run.pay_period_end)}</h1>
          <p className="screen__subtitle">Payment date: {formatShortDate(run.payment_date)}</p>
        </div>
        <div className="records__actions">
          <button ref={addButton} type="button" className="btn btn--primary" onClick={() => setOpen(true)}>
            <Plus size={16} />
            Add Employee
          </button>
        </div>
      </header>

      <div className="run-cards" data-testid="run-totals">
        {cards.map(([label, value]) => (
          <div key={label} className="card stat-card">
            <div className="stat-card__label">{label}</div>
            <CardFigure className="stat-card__value" text={formatMoney(value)} />
          </div>
        ))}
      </div>

      <div className="card records__table-card">
        <table className="records__table" aria-label="Line items">
          <thead>
            <tr>{["Employee", "Hours", "Gross", "Tax", "Super", "Net Pay"].map((h) => <th key={h} scope="col">{h}</th>)}</tr>
          </thead>
          <tbody>
            {items.map((item) => (
              <tr key={item.id}>
                <td className="records__main">{employeeNameOf(employees, item.employee_id)}</td>
                <td className="records__tabular">{hoursText(item.hours_worked)}</td>
                <td className="records__tabular">{formatMoney(item.gross_wages)}</td>
                <td className="records__tabular">{formatMoney(item.tax_withheld)}</td>
                <td className="records__tabular">{formatMoney(item.super_contribution)}</td>
                <td className="records__tabular">{formatMoney(item.net_pay)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {items.length === 0 && <p className="records__empty">No employees added to this payroll run yet.</p>}
      </div>

      {open && (
        <RecordDialog
          title="Add Employee to Payroll"
          saveLabel="Add to Payroll"
          savingLabel="Adding..."
          missing={missingLineItemFields(form)}
          problems={[problems.hours_worked, problems.gross_wages, problems.tax_withheld, problems.super_contribution, problems.other_deductions, problems.net_pay]}
          failure={failure && !placeRefusal(failure.text, LINE_ITEM_REFUSALS) ? failure.text : null}
          saving={adding}
          onSave={add}
          onClose={() => { setOpen(false); setFailure(null); }}
        >
          <div className="records__form">
            <label className="field records__wide">
              <span className="field__label">Employee *</span>
              <select className="input" aria-label="Employee *" value={form.employee_id} onChange={set("employee_id")}>
                <option value="">Select employee...</option>
                {employees.map((e) => <option key={e.id} value={e.id}>{employeeOption(e)}</option>)}
              </select>
            </label>
            {amount("Hours Worked", "hours_worked", "38.0", "field records__wide")}
            {amount("Gross Wages *", "gross_wages")}
            {amount("Tax Withheld", "tax_withheld")}
            {amount("Super", "super_contribution")}
            {amount("Deductions", "other_deductions")}
            {amount("Net Pay *", "net_pay")}
          </div>
        </RecordDialog>
      )}
    </div>
  );
}
