// What each active employee really costs per hour: the engine's summary as
// cards, a chart and a table, with one employee's breakdown in a panel.
import { useEffect, useState } from "react";
import { Link } from "react-router-dom";
import { Bar, BarChart, CartesianGrid, Legend, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { AskLink, chartStyle, legendProps } from "../analysis/parts";
import { formatMoney } from "../figures/figures";
import { valueLabel } from "../lib/labels";
import { employmentTypeLabel } from "./employees";
import { SkeletonAnalysisPage } from "../ui/Skeleton";
import { call } from "../ipc/commands";
import { paths } from "../lib/paths";
import { CardFigure } from "../ui/CardFigure";
import "../ui/recordScreen.css";
import { EmployeeCostDetail } from "./EmployeeCostDetail";
import {
  chartBars, markupText, perHour, superannuationRateText, type TrueCostBreakdown, type TrueCostSummary,
} from "./trueCost";

const reduceQuestion = "/chat?q=How+can+I+reduce+labor+costs+while+maintaining+service+quality";
const typeTone: Record<string, string> = { full_time: "badge--green", part_time: "badge--blue", casual: "badge--amber" };

export function TrueCostPage() {
  const [summary, setSummary] = useState<TrueCostSummary | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [recalculating, setRecalculating] = useState(false);
  const [selected, setSelected] = useState<TrueCostBreakdown | null>(null);

  useEffect(() => {
    if (!loading) return;
    let live = true;
    setError(null);
    call("calculate_all_true_costs")
      .then((s) => live && setSummary(s))
      .catch((e) => live && setError(String(e)))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [loading]);

  if (loading) return <SkeletonAnalysisPage columns={3} />;

  const recalculate = async () => {
    setRecalculating(true);
    try {
      setSummary(await call("calculate_all_true_costs"));
    } catch {
      /* the figures on screen stay */
    } finally {
      setRecalculating(false);
    }
  };

  const back = <Link className="back-link" to={paths.laborCosts}>← Back to Labor Costs</Link>;
  if (!summary || summary.employees.length === 0) {
    return (
      <div className="screen records">
        {back}
        <div>
          <h1 className="screen__title">True Labor Cost Calculator</h1>
          <p className="screen__subtitle">See what your employees really cost per hour</p>
        </div>
        <div className="card empty-state" data-testid="true-cost-empty">
          {error !== null ? (
            <>
              <h2 className="empty-state__title">Something went wrong</h2>
              <p className="empty-state__text">{error}</p>
              <button type="button" className="btn btn--primary" onClick={() => setLoading(true)}>Try Again</button>
            </>
          ) : (
            <>
              <h2 className="empty-state__title">No employees with pay rates</h2>
              <p className="empty-state__text">Add employees with pay rates or sync from Xero to calculate true labor costs.</p>
              <Link className="btn btn--primary" to={paths.employees}>Manage Employees</Link>
            </>
          )}
        </div>
      </div>
    );
  }

  const s = summary;
  const superRate = superannuationRateText(s);
  return (
    <div className="screen records">
      {back}
      <header className="records__header">
        <div className="records__heading">
          <h1 className="screen__title">True Labor Cost Calculator</h1>
          <p className="screen__subtitle">See what your employees really cost per hour — not just what you pay them</p>
        </div>
        <button type="button" className="btn btn--primary" disabled={recalculating} onClick={recalculate}>
          {recalculating ? "Calculating..." : "Recalculate"}
        </button>
      </header>

      <section className="card panel">
        <h2 className="panel__title">The Hidden Costs You&apos;re Missing</h2>
        <p>
          Most business owners underestimate their true labor costs by <strong>30-50%</strong>. That $25/hour employee? They actually cost you{" "}
          <strong>$35-40/hour</strong> after:
        </p>
        <ul className="hidden-costs">
          {[`Super (${superRate})`, "Workers comp", "Payroll tax", "Leave entitlements", "Training costs", "Admin overhead"].map((t) => <li key={t}>{t}</li>)}
        </ul>
        <p className="records__sub" data-testid="super-rate">
          Super is costed at {superRate}, the guarantee rate in force on the date of this calculation.
        </p>
      </section>

      <div className="stat-row">
        <Card label="Employees" value={String(s.employees.length)} line="Active with pay rates" testId="true-cost-count" />
        <Card label="Total Annual Cost" value={formatMoney(s.total_annual_cost)} line="True cost of your team" testId="true-cost-total" />
        <Card label="Avg Hidden Markup" value={markupText(s.average_markup_pct)} line="More than base wages" testId="true-cost-markup" />
        <Card label="Business" value={<span>{valueLabel(s.business_industry)}</span>} line={`${s.business_state}, Australia`} testId="true-cost-business" />
      </div>

      <section className="card panel">
        <h2 className="panel__title">Base Rate vs True Cost Per Hour</h2>
        <ResponsiveContainer width="100%" height={280}>
          {/* Room on the right for the last name under its bar. */}
          <BarChart data={chartBars(s.employees)} margin={{ top: 8, right: 40, bottom: 0, left: 0 }}>
            <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} />
            <XAxis dataKey="name" tick={chartStyle.tick} tickLine={false} interval="preserveStartEnd" />
            <YAxis tick={chartStyle.tick} tickLine={false} axisLine={false} tickFormatter={(v) => `$${v}`} width={48} />
            <Tooltip formatter={(v) => perHour(Number(v))} contentStyle={chartStyle.tooltip} labelStyle={chartStyle.label} />
            <Legend {...legendProps} />
            <Bar isAnimationActive={false} dataKey="base" name="Base Rate" fill="#b9b1a8" radius={[4, 4, 0, 0]} />
            <Bar isAnimationActive={false} dataKey="trueCost" name="True Cost" fill={chartStyle.profit} radius={[4, 4, 0, 0]} />
          </BarChart>
        </ResponsiveContainer>
      </section>

      <section className="card panel">
        <div>
          <h2 className="panel__title">Your Team&apos;s True Costs</h2>
          <p className="records__sub">Click any employee to see the detailed breakdown</p>
        </div>
        <table className="records__table" aria-label="Your Team's True Costs">
          <thead>
            <tr>{["Employee", "Type", "Base Rate", "True Cost", "Markup", "Annual Cost"].map((h) => <th key={h} scope="col">{h}</th>)}</tr>
          </thead>
          <tbody>
            {s.employees.map((e) => (
              <tr key={e.employee_id} className="records__clickable" onClick={() => setSelected(e)}>
                <td className="records__main">
                  {/* The keyboard's way into the row; the panel gives the focus back here on closing. */}
                  <button
                    type="button"
                    className="records__row-open"
                    aria-haspopup="dialog"
                    onClick={(event) => {
                      event.stopPropagation();
                      setSelected(e);
                    }}
                  >
                    {e.employee_name}
                  </button>
                </td>
                <td><span className={`badge ${typeTone[e.employment_type] ?? ""}`}>{employmentTypeLabel(e.employment_type)}</span></td>
                <td className="records__tabular">{perHour(e.base_hourly_rate)}</td>
                <td className="records__tabular">{perHour(e.total_true_cost_per_hour)}</td>
                <td className="records__tabular">{markupText(e.markup_percentage)}</td>
                <td className="records__tabular">{formatMoney(e.annual_cost)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td colSpan={5} className="records__total-label">Total Annual Labor Cost:</td>
              <td className="records__tabular records__main" data-testid="true-cost-footer">{formatMoney(s.total_annual_cost)}</td>
            </tr>
          </tfoot>
        </table>
      </section>

      <p className="chat-prompt">
        Want to optimize labor costs? <AskLink question={reduceQuestion} />: &quot;How can I reduce labor costs while maintaining service quality?&quot;
      </p>

      {selected && <EmployeeCostDetail breakdown={selected} onClose={() => setSelected(null)} />}
    </div>
  );
}

function Card({ label, value, line, testId }: { label: string; value: React.ReactNode; line: string; testId: string }) {
  return (
    <div className="card stat-card" data-testid={testId}>
      <div className="stat-card__label">{label}</div>
      {typeof value === "string" || typeof value === "number" ? <CardFigure className="stat-card__value" text={value} /> : <div className="stat-card__value">{value}</div>}
      <div className="stat-card__line">{line}</div>
    </div>
  );
}
