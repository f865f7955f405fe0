// "Profitability": margins before and after labour, the monthly trend, the
// revenue needed to break even and the year's profit and loss.
import { Area, Bar, CartesianGrid, ComposedChart, Legend, Line, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { averagePeriodText, breakEvenStanding, breakEvenText, marginChangeText, profitabilityFigures } from "../figures/analysis";
import { formatMoney, formatPercent, formatRate } from "../lib/format";
import { loadProfitability, noRecords } from "./load";
import {
  CardRow, ChangeMark, ChatPrompt, EmptyScreen, FigureTable, LoadingScreen, Panel, ScreenHeader, StatCard, chartStyle, legendProps, moneyAxis, useScreenLoad,
} from "./parts";

export const profitabilityQuestion = "/chat?q=What+are+the+best+strategies+to+boost+my+profitability+and+improve+margins";

const seriesNames: Record<string, string> = { revenue: "Revenue", expenses: "Expenses", profit: "Profit", margin: "Gross Margin" };

function Line_({ label, value, kind = "" }: { label: string; value: string; kind?: "" | "total" | "muted" }) {
  return (
    <div className={`summary-line${kind ? ` summary-line--${kind}` : ""}`}>
      <span>{label}</span>
      <span>{value}</span>
    </div>
  );
}

export function ProfitabilityScreen() {
  const { loading, data } = useScreenLoad(() => loadProfitability(), noRecords);
  if (loading) return <LoadingScreen cards={4} />;
  const f = profitabilityFigures(data.transactions, data.employees, data.payrollRuns);
  if (f.empty) {
    return (
      <EmptyScreen
        title="Profitability"
        subtitle="Understand your profit margins"
        heading="No data yet"
        text="Connect a data source to see profitability insights."
      />
    );
  }
  const standing = f.breakEven === null ? null : breakEvenStanding(f.thisMonthRevenue, f.breakEven.revenue);
  return (
    <div className="screen analysis">
      <ScreenHeader title="Profitability" subtitle="Understand your margins and profit drivers" />
      <CardRow>
        <StatCard label="Gross Profit" value={formatMoney(f.grossProfit)} testId="gross-profit">All time</StatCard>
        {/* The figure covers all time; its change is this month's margin against last month's, in points. */}
        <StatCard label="Gross Margin" value={formatPercent(f.grossMargin)} testId="gross-margin">
          <span>All time</span>
          {f.marginChange !== null && <ChangeMark change={f.marginChange.points} text={marginChangeText(f.marginChange)} />}
        </StatCard>
        <StatCard label="Net Profit" value={formatMoney(f.netProfit)} testId="net-profit">All time, after labor costs</StatCard>
        <StatCard label="Net Margin" value={formatPercent(f.netMargin)} testId="net-margin">All time, revenue after all costs</StatCard>
      </CardRow>

      {f.chart.length > 1 && (
        <Panel title="Profit & Margin Trend">
          <ResponsiveContainer width="100%" height={280}>
            <ComposedChart data={f.chart} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
              <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} />
              <XAxis dataKey="label" tick={chartStyle.tick} tickLine={false} />
              <YAxis yAxisId="money" {...moneyAxis(f.chart.flatMap((m) => [m.revenue, m.expenses, m.profit]))} />
              <YAxis
                yAxisId="margin"
                orientation="right"
                tickFormatter={(v: number) => formatRate(v, 0)}
                tick={chartStyle.tick}
                tickLine={false}
                axisLine={false}
                width={48}
              />
              <Tooltip
                formatter={(v, key) => [
                  key === "margin" || key === "Gross Margin" ? formatRate(Number(v)) : formatMoney(Number(v)),
                  seriesNames[String(key)] ?? String(key),
                ]}
                contentStyle={chartStyle.tooltip}
                labelStyle={chartStyle.label}
              />
              <Legend {...legendProps} />
              <Bar isAnimationActive={false} yAxisId="money" dataKey="revenue" name="Revenue" fill={chartStyle.revenue} radius={[3, 3, 0, 0]} />
              <Bar isAnimationActive={false} yAxisId="money" dataKey="expenses" name="Expenses" fill={chartStyle.expenses} radius={[3, 3, 0, 0]} />
              <Area isAnimationActive={false} yAxisId="money" type="monotone" dataKey="profit" name="Profit" stroke={chartStyle.profit} fill={chartStyle.profit} fillOpacity={0.2} />
              <Line isAnimationActive={false} yAxisId="margin" type="monotone" dataKey="margin" name="Gross Margin" stroke={chartStyle.margin} strokeWidth={2} dot={{ r: 3 }} />
            </ComposedChart>
          </ResponsiveContainer>
        </Panel>
      )}

      <div className="panel-pair">
        {f.breakEven !== null && (
          <Panel title="Break-Even Estimate">
            <p data-testid="break-even">
              {breakEvenText(f.breakEven).map((part, i) => (part.figure ? <strong key={i}>{part.text}</strong> : part.text))}
            </p>
            {f.period && <p className="panel__note" data-testid="break-even-period">{averagePeriodText(f.period)}</p>}
            {f.thisMonthRevenue > 0 && (
              <p data-testid="break-even-month">
                This month's revenue: <strong>{formatMoney(f.thisMonthRevenue)}</strong> —{" "}
                {standing?.above ? (
                  <span className="change-mark--good">above break-even</span>
                ) : (
                  <span className="change-mark--bad">{formatMoney(standing?.shortfall ?? 0)} below break-even</span>
                )}
              </p>
            )}
          </Panel>
        )}
        <Panel title="Year-to-Date P&L Summary">
          <div className="summary-lines" data-testid="ytd-pl">
            <Line_ label="Revenue" value={formatMoney(f.ytd.revenue)} />
            <Line_ label="Less: Expenses" value={formatMoney(-f.ytd.expenses)} kind="muted" />
            <Line_ label="Gross Profit" value={formatMoney(f.ytd.profit)} kind="total" />
            <Line_ label="Less: Labor Costs" value={formatMoney(-f.ytd.labor)} kind="muted" />
            <Line_ label="Net Profit" value={formatMoney(f.ytd.net)} kind="total" />
          </div>
        </Panel>
      </div>

      <Panel title="Monthly P&L">
        <FigureTable
          label="Monthly P&L"
          head={["Month", "Revenue", "Expenses", "Profit", "Margin"]}
          rows={f.table.map((m) => [m.label, formatMoney(m.revenue), formatMoney(m.expenses), formatMoney(m.profit), formatPercent(m.margin)])}
        />
      </Panel>

      <ChatPrompt lead="Need help improving margins?" tail="for strategies to boost profitability." question={profitabilityQuestion} />
    </div>
  );
}
