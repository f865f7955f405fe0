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
import "../ui/recordScreen.css";
import type { Employee } from "./employees";
import {
  addEmployeeFocus, canAddLineItem, missingLineItemFields, emptyLineItemForm, employeeNameOf, employeeOption, hoursText, lineItemInput,
  type LineItemForm, type PayrollLineItem, type PayrollRunDetail,
} from "./payroll";
import { RecordDialog } from "../records/RecordDialog";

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

  const add = async () => {
    if (!canAddLineItem(form)) return;
    setAdding(true);
    try {
      await call("create_payroll_line_item", { input: lineItemInput(id, form) });
    } catch {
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
  const amount = (label: string, key: keyof LineItemForm) => (
    <label className="field">
      <span className="field__label">{label}</span>
      <input className="input" type="number" step="0.01" placeholder="0.00" value={form[key]} onChange={set(key)} />
    </label>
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
          saving={adding}
          onSave={add}
          onClose={() => setOpen(false)}
        >
          <div className="records__form">
            <label className="field records__wide">
              <span className="field__label">Employee *</span>
              <select className="input" aria-label="Employee *" value={form.employee_id} onChange={set("employee_id")}>
                <option value="">Select employee...</option>
                {employees.map((e) => <option key={e.id} value={e.id}>{employeeOption(e)}</option>)}
              </select>
            </label>
            <label className="field records__wide">
              <span className="field__label">Hours Worked</span>
              <input className="input" type="number" step="0.1" placeholder="38.0" value={form.hours_worked} onChange={set("hours_worked")} />
            </label>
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
