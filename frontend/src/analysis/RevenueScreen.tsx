// "Revenue & Sales": this month against last, the year so far, the monthly
// trend and the customers who bring the most.
import { Area, AreaChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { revenueFigures } from "../figures/analysis";
import { changeMarks } from "../figures/figures";
import { loadRevenue, noRecords } from "./load";
import {
  CardRow, ChangeMark, ChatPrompt, EmptyScreen, FigureTable, LoadingScreen, Panel, ScreenHeader, StatCard, chartStyle, moneyAxis, useScreenLoad,
} from "./parts";
import { formatMoney } from "../lib/format";

export const revenueQuestion = "/chat?q=What+are+the+key+trends+in+my+revenue+data+and+how+can+I+grow+revenue";

export function RevenueScreen() {
  const { loading, data } = useScreenLoad(() => loadRevenue(), noRecords);
  if (loading) return <LoadingScreen cards={3} />;
  const f = revenueFigures(data.transactions, data.customers);
  if (f.empty) {
    return (
      <EmptyScreen
        title="Revenue & Sales"
        subtitle="Track your income streams"
        heading="No revenue data yet"
        text="Connect a data source or import transactions to see revenue insights."
      />
    );
  }
  return (
    <div className="screen analysis">
      <ScreenHeader title="Revenue & Sales" subtitle="Track your income streams and growth" />
      <CardRow>
        <StatCard label="This Month" value={formatMoney(f.thisMonth)} testId="revenue-this-month">
          {f.change !== null && <ChangeMark change={f.change} />}
        </StatCard>
        <StatCard
          label="MoM Growth"
          value={f.change === null ? "-" : changeMarks(f.change).signed}
          testId="revenue-growth"
        >
          Compared to previous month
        </StatCard>
        <StatCard label="YTD Revenue" value={formatMoney(f.ytd)} testId="revenue-ytd">
          {`${f.year} year to date`}
        </StatCard>
      </CardRow>

      {f.chart.length > 1 && (
        <Panel title="Monthly Revenue Trend">
          <ResponsiveContainer width="100%" height={260}>
            <AreaChart data={f.chart} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
              <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} />
              <XAxis dataKey="label" tick={chartStyle.tick} tickLine={false} />
              <YAxis {...moneyAxis(f.chart.map((m) => m.revenue))} />
              <Tooltip
                formatter={(v) => [formatMoney(Number(v)), "Revenue"]}
                contentStyle={chartStyle.tooltip}
                labelStyle={chartStyle.label}
              />
              <Area isAnimationActive={false} type="monotone" dataKey="revenue" name="Revenue" stroke={chartStyle.revenue} fill={chartStyle.revenue} fillOpacity={0.15} strokeWidth={2} />
            </AreaChart>
          </ResponsiveContainer>
        </Panel>
      )}

      <div className="panel-pair">
        <Panel title="Monthly Breakdown">
          <FigureTable
            label="Monthly Breakdown"
            head={["Month", "Revenue", "Transactions"]}
            rows={f.table.map((m) => [m.label, formatMoney(m.revenue), m.txCount])}
          />
        </Panel>
        {f.topCustomers.length > 0 && (
          <Panel title="Top 5 Customers">
            <FigureTable
              label="Top 5 Customers"
              head={["Customer", "Lifetime Value", "Transactions"]}
              rows={f.topCustomers.map((c) => [c.name, formatMoney(c.lifetime_value), c.transaction_count])}
            />
          </Panel>
        )}
      </div>

      <ChatPrompt lead="Want deeper analysis?" tail="about your revenue trends." question={revenueQuestion} />
    </div>
  );
}
