// "Expenses & Costs": this month's spending, where it goes by category, and
// the way to vendors and bank accounts.
import { ChevronRight } from "lucide-react";
import { Link } from "react-router-dom";
import { Area, AreaChart, Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { expenseFigures } from "../figures/analysis";
import { changeMarks } from "../figures/figures";
import { paths } from "../lib/paths";
import { loadExpenses, noRecords } from "./load";
import { CardRow, EmptyScreen, FigureTable, LoadingScreen, Panel, ScreenHeader, StatCard, chartStyle, horizontalMoneyAxis, moneyAxis, useScreenLoad } from "./parts";
import { formatMoney, formatPercent } from "../lib/format";

export function ExpensesScreen() {
  const { loading, data } = useScreenLoad(() => loadExpenses(), noRecords);
  if (loading) return <LoadingScreen cards={4} />;
  const f = expenseFigures(data.transactions, data.vendorCount, data.bankAccountCount);
  if (f.empty) {
    return (
      <EmptyScreen
        title="Expenses & Costs"
        subtitle="Track and categorize your spending"
        heading="No expense data yet"
        text="Connect a data source to track your expenses."
      />
    );
  }
  // Spending that falls is good news; no change reads as "Decreased".
  const marks = f.change === null ? null : changeMarks(f.change, false);
  return (
    <div className="screen analysis">
      <ScreenHeader title="Expenses & Costs" subtitle="Track and categorize your spending" />
      <CardRow>
        <StatCard label="This Month" value={formatMoney(f.thisMonth)} testId="expenses-this-month" />
        <StatCard
          label="MoM Change"
          value={marks ? marks.signed : "-"}
          testId="expenses-change"
        >
          {marks && (
            <span className={`change-mark change-mark--${marks.good ? "good" : "bad"}`}>{marks.good ? "Decreased" : "Increased"}</span>
          )}
        </StatCard>
        <StatCard label="Top Category" value={f.top ? f.top.label : "-"} testId="expenses-top">
          {f.top ? formatMoney(f.top.amount) : "-"}
        </StatCard>
        <StatCard label="Vendors" value={f.vendorCount} testId="expenses-vendors">Active vendors</StatCard>
      </CardRow>

      <div className="panel-pair">
        {f.categories.length > 0 && (
          <Panel title="Expenses by Category">
            <ResponsiveContainer width="100%" height={260}>
              {/* Bars run sideways so that each category's name has a line of its own. */}
              <BarChart data={f.chartCategories} layout="vertical" margin={{ top: 0, right: 16, bottom: 0, left: 0 }}>
                <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} horizontal={false} />
                <XAxis type="number" {...horizontalMoneyAxis(f.chartCategories.map((c) => c.amount))} />
                <YAxis type="category" dataKey="name" tick={chartStyle.tick} tickLine={false} axisLine={false} interval={0} width={120} />
                <Tooltip formatter={(v) => [formatMoney(Number(v)), "Amount"]} contentStyle={chartStyle.tooltip} labelStyle={chartStyle.label} />
                <Bar isAnimationActive={false} dataKey="amount" name="Amount" fill={chartStyle.expenses} radius={[0, 4, 4, 0]} />
              </BarChart>
            </ResponsiveContainer>
          </Panel>
        )}
        {f.chart.length > 1 && (
          <Panel title="Monthly Expense Trend">
            <ResponsiveContainer width="100%" height={260}>
              <AreaChart data={f.chart} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
                <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} />
                <XAxis dataKey="label" tick={chartStyle.tick} tickLine={false} />
                <YAxis {...moneyAxis(f.chart.map((m) => m.expenses))} />
                <Tooltip formatter={(v) => [formatMoney(Number(v)), "Expenses"]} contentStyle={chartStyle.tooltip} labelStyle={chartStyle.label} />
                <Area isAnimationActive={false} type="monotone" dataKey="expenses" name="Expenses" stroke={chartStyle.expenses} fill={chartStyle.expenses} fillOpacity={0.15} strokeWidth={2} />
              </AreaChart>
            </ResponsiveContainer>
          </Panel>
        )}
      </div>

      <Panel title="Expenses by Category" className="category-table">
        <FigureTable
          label="Expenses by Category table"
          head={["Category", "Amount", "% of Total"]}
          rows={f.categories.map((c) => [c.label, formatMoney(c.amount), formatPercent(c.share)])}
        />
      </Panel>

      <div className="link-cards">
        <Link className="card link-card" to={paths.vendors}>
          <span>
            <span className="link-card__title">View Vendors</span>
            <span className="link-card__line" style={{ display: "block" }}>{f.vendorCount} vendors</span>
          </span>
          <ChevronRight size={18} aria-hidden="true" />
        </Link>
        <Link className="card link-card" to={paths.bankAccounts}>
          <span>
            <span className="link-card__title">View Bank Accounts</span>
            <span className="link-card__line" style={{ display: "block" }}>{f.bankAccountCount} accounts</span>
          </span>
          <ChevronRight size={18} aria-hidden="true" />
        </Link>
      </div>
    </div>
  );
}
