// The workforce-cost overview: wages against revenue, the latest pay runs and
// the ways into the employee, true-cost and payroll screens.
import { ArrowRight, Calculator } from "lucide-react";
import { useEffect, useState } from "react";
import { Link } from "react-router-dom";
import { Bar, CartesianGrid, ComposedChart, Legend, Line, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { loadLaborCosts } from "../analysis/load";
import { chartStyle, legendProps } from "../analysis/parts";
import { formatMoney, formatMoneyThousands, formatPercent, formatRate, formatShortDate } from "../lib/format";
import { valueLabel } from "../lib/labels";
import type { EmployeeRecord, TransactionRecord } from "../figures/records";
import { SkeletonAnalysisPage } from "../ui/Skeleton";
import { paths, payrollRunPath } from "../lib/paths";
import { CardFigure } from "../ui/CardFigure";
import "../ui/recordScreen.css";
import { laborFigures, type PayrollRun } from "./laborCosts";

interface Lists {
  employees: EmployeeRecord[];
  runs: PayrollRun[];
  transactions: TransactionRecord[];
  paidEmployeeIds: string[];
}

export function LaborCostsPage() {
  const [lists, setLists] = useState<Lists | null>(null);

  useEffect(() => {
    let live = true;
    // Figures from part of the lists would mislead: any failure empties all three.
    loadLaborCosts()
      .then((loaded) => live && setLists(loaded))
      .catch(() => live && setLists({ employees: [], runs: [], transactions: [], paidEmployeeIds: [] }));
    return () => {
      live = false;
    };
  }, []);

  if (!lists) return <SkeletonAnalysisPage columns={4} />;
  const f = laborFigures(lists.employees, lists.runs, lists.transactions, lists.paidEmployeeIds);
  const heading = (
    <div>
      <h1 className="screen__title">Labor Costs</h1>
      <p className="screen__subtitle">Understand your workforce costs</p>
    </div>
  );
  if (f.empty) {
    return (
      <div className="screen records">
        {heading}
        <div className="card empty-state">
          <h2 className="empty-state__title">No employee or payroll data yet</h2>
          <p className="empty-state__text">Add employees or sync from Xero to see labor cost insights.</p>
          <Link className="btn btn--primary" to={paths.employees}>Add Employees</Link>
        </div>
      </div>
    );
  }

  return (
    <div className="screen records">
      {heading}
      <section className="card panel true-cost-prompt">
        <div>
          <h2 className="panel__title">Do You Know Your TRUE Labor Costs?</h2>
          <p className="records__sub">Most owners underestimate by 30-50%. See what your employees actually cost per hour.</p>
        </div>
        <Link className="btn btn--primary" to={paths.trueCost}>
          <Calculator size={16} />
          Calculate True Costs
        </Link>
      </section>

      <div className="stat-row">
        <Stat label="Active Employees" value={String(f.activeCount)} testId="labor-active" />
        <Stat label="Total Gross Wages" value={formatMoney(f.totalGrossWages)} line={f.estimated ? "Estimated from pay rates" : undefined} testId="labor-wages" />
        <Stat label="Labor Cost %" value={f.laborShare === null ? "-" : formatPercent(f.laborShare)} line={f.laborShare === null ? undefined : "of total revenue"} testId="labor-share" />
        <Stat label="Avg Cost/Employee" value={formatMoney(f.averagePerEmployee)} line={f.averageAcross ?? undefined} testId="labor-average" />
      </div>

      {f.series.length >= 2 && (
        <section className="card panel">
          <h2 className="panel__title">Labor Cost % vs Revenue</h2>
          <ResponsiveContainer width="100%" height={280}>
            <ComposedChart data={f.series} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
              <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} />
              <XAxis dataKey="label" tick={chartStyle.tick} tickLine={false} />
              <YAxis yAxisId="money" tick={chartStyle.tick} tickLine={false} axisLine={false} tickFormatter={formatMoneyThousands} width={56} />
              <YAxis yAxisId="pct" orientation="right" tick={chartStyle.tick} tickLine={false} axisLine={false} tickFormatter={(v: number) => formatRate(v, 0)} width={44} />
              <Tooltip contentStyle={chartStyle.tooltip} labelStyle={chartStyle.label}
                formatter={(v, name) => (name === "Labor %" ? formatRate(Number(v)) : formatMoney(Number(v)))} />
              <Legend {...legendProps} />
              <Bar isAnimationActive={false} yAxisId="money" dataKey="revenue" name="Revenue" fill={chartStyle.revenue} radius={[4, 4, 0, 0]} />
              <Bar isAnimationActive={false} yAxisId="money" dataKey="wages" name="Wages" fill="#d9731a" radius={[4, 4, 0, 0]} />
              <Line isAnimationActive={false} yAxisId="pct" dataKey="laborPct" name="Labor %" stroke="#6b4fa0" strokeWidth={2} dot={false} />
            </ComposedChart>
          </ResponsiveContainer>
        </section>
      )}

      {f.recentRuns.length > 0 && (
        <section className="card panel">
          <h2 className="panel__title">Recent Payroll Runs</h2>
          <table className="records__table" aria-label="Recent Payroll Runs">
            <thead>
              <tr>{["Period", "Status", "Gross Wages", "Net Pay", ""].map((h, i) => <th key={i} scope="col">{h}</th>)}</tr>
            </thead>
            <tbody>
              {f.recentRuns.map((r) => (
                <tr key={r.id}>
                  <td><span className="records__date">{formatShortDate(r.pay_period_start)}</span> — <span className="records__date">{formatShortDate(r.pay_period_end)}</span></td>
                  <td><span className="badge">{valueLabel(r.status)}</span></td>
                  <td className="records__tabular">{formatMoney(r.total_gross_wages)}</td>
                  <td className="records__tabular">{formatMoney(r.total_net_pay)}</td>
                  <td><Link className="btn btn--ghost btn--icon" to={payrollRunPath(r.id)} aria-label="Open pay run"><ArrowRight size={16} /></Link></td>
                </tr>
              ))}
            </tbody>
          </table>
        </section>
      )}

      <div className="link-cards">
        <Link className="card link-card" to={paths.employees}>
          <div>
            <div className="link-card__title">All Employees</div>
            <div className="link-card__line">{f.activeCount} active employees</div>
          </div>
          <ArrowRight size={18} />
        </Link>
        <Link className="card link-card" to={paths.payroll}>
          <div>
            <div className="link-card__title">All Payroll Runs</div>
            <div className="link-card__line">{lists.runs.length} runs</div>
          </div>
          <ArrowRight size={18} />
        </Link>
      </div>
    </div>
  );
}

function Stat({ label, value, line, testId }: { label: string; value: string; line?: string; testId: string }) {
  return (
    <div className="card stat-card" data-testid={testId}>
      <div className="stat-card__label">{label}</div>
      <CardFigure className="stat-card__value" text={value} />
      {line && <div className="stat-card__line">{line}</div>}
    </div>
  );
}
