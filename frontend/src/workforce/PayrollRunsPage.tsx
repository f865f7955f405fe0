// The pay runs recorded by hand: the list with its stored totals, a new run
// from three dates, and delete.
import { Eye, Plus, Trash2 } from "lucide-react";
import { Link, useNavigate } from "react-router-dom";
import { SkeletonListPage } from "../ui/Skeleton";
import { call } from "../ipc/commands";
import { RecordDialog, useRecordDialog } from "../records/RecordDialog";
import { RecordScreenHeader, RecordTable, useRecordRemoval } from "../records/RecordScreen";
import { formatMoney, formatShortDate } from "../lib/format";
import { useRecordList } from "../records/useRecordList";
import { paths, payrollRunPath } from "../lib/paths";
import { DateInput, useDateRefusals } from "../ui/DateInput";
import { placeRefusal, standingRefusal } from "../ui/fieldRefusal";
import {
  RUN_REFUSALS, addEmployeeFocus, missingRunDates, noRunDates, runDateProblems, statusText, type PayrollRunDetail, type RunDates,
} from "./payroll";

export function PayrollRunsPage() {
  const navigate = useNavigate();
  const { items: runs, loading, reload } = useRecordList(() => call("get_payroll_runs"));
  const editor = useRecordDialog<"new", RunDates>(noRunDates);
  const { remove, confirmation } = useRecordRemoval<PayrollRunDetail>({
    question: (r) => `Delete payroll run for ${formatShortDate(r.pay_period_start)} to ${formatShortDate(r.pay_period_end)}?`,
    remove: (r) => call("delete_payroll_run", { id: r.id }),
    reload,
  });

  // A date its field refused holds the send; its reason is said beside the button too.
  const refusedDates = useDateRefusals(["start", "end", "paid"]);

  if (loading) return <SkeletonListPage />;

  const create = async () => {
    const problems = runDateProblems(editor.form);
    if (missingRunDates(editor.form).length > 0 || problems.end || problems.paid) return;
    const run = await editor.save(
      (_, dates) => call("create_payroll_run", { input: {
        pay_period_start: dates.start, pay_period_end: dates.end, payment_date: dates.paid,
      } }),
      reload,
    );
    // The new run opens with the focus on its next step: adding the first employee.
    if (run) navigate(payrollRunPath(run.id), { state: { focus: addEmployeeFocus } });
  };
  const dates = editor.form;
  const setDates = editor.setForm;
  const problems = runDateProblems(dates);
  // What the back end refused stays at its date until that date is changed.
  const refused = standingRefusal(editor.failure, dates, RUN_REFUSALS);
  const at = (key: keyof RunDates) => (refused?.field === key ? refused.reason : null);

  return (
    <div className="screen records">
      <RecordScreenHeader back={paths.laborCosts} title="Payroll" summary={`${runs.length} payroll runs`} summaryTestId="payroll-count">
        <button type="button" className="btn btn--primary" onClick={() => editor.open("new", editor.form)}>
          <Plus size={16} />
          New Payroll Run
        </button>
      </RecordScreenHeader>

      <RecordTable
        label="Payroll runs"
        headings={["Period", "Payment Date", "Status", "Gross Wages", "Net Pay", "Actions"]}
        empty={runs.length > 0 ? null : "No payroll runs yet. Create your first payroll run to get started."}
      >
        {runs.map((r) => (
          <tr key={r.id}>
            <td className="records__main"><span className="records__date">{formatShortDate(r.pay_period_start)}</span> — <span className="records__date">{formatShortDate(r.pay_period_end)}</span></td>
            <td className="records__date">{formatShortDate(r.payment_date)}</td>
            <td><span className="badge">{statusText(r.status)}</span></td>
            <td className="records__tabular">{formatMoney(r.total_gross_wages)}</td>
            <td className="records__tabular">{formatMoney(r.total_net_pay)}</td>
            <td>
              <div className="records__row-actions">
                <Link className="btn btn--ghost btn--icon" to={payrollRunPath(r.id)} title="View Details" aria-label="View Details">
                  <Eye size={16} />
                </Link>
                <button type="button" className="btn btn--ghost btn--icon" title="Delete" aria-label="Delete" onClick={() => remove(r)}>
                  <Trash2 size={16} />
                </button>
              </div>
            </td>
          </tr>
        ))}
      </RecordTable>

      {editor.dialog && (
        <RecordDialog
          title="New Payroll Run"
          saveLabel="Create & Add Employees"
          savingLabel="Creating..."
          missing={missingRunDates(dates)}
          problems={[problems.end, problems.paid]}
          refused={refusedDates.reasons}
          failure={editor.failure && !placeRefusal(editor.failure.text, RUN_REFUSALS) ? editor.failure.text : null}
          saving={editor.saving}
          onSave={create}
          onClose={editor.close}
          className="modal"
        >
          <div className="field">
            <label className="field__label" htmlFor="run-start">Period Start *</label>
            <DateInput id="run-start" value={dates.start} placeholder="Select start date" problem={at("start")} onRefusal={refusedDates.report("start")}
              onChange={(v) => setDates((d) => ({ ...d, start: v }))} />
          </div>
          <div className="field">
            <label className="field__label" htmlFor="run-end">Period End *</label>
            <DateInput id="run-end" value={dates.end} placeholder="Select end date" problem={problems.end ?? at("end")} onRefusal={refusedDates.report("end")}
              onChange={(v) => setDates((d) => ({ ...d, end: v }))} />
          </div>
          <div className="field">
            <label className="field__label" htmlFor="run-paid">Payment Date *</label>
            <DateInput id="run-paid" value={dates.paid} placeholder="Select payment date" problem={problems.paid ?? at("paid")} onRefusal={refusedDates.report("paid")}
              onChange={(v) => setDates((d) => ({ ...d, paid: v }))} />
          </div>
        </RecordDialog>
      )}
      {confirmation}
    </div>
  );
}

