// "Cash Flow": money in and out this month, the bank balance and how many
// months of spending it covers.
import { Link } from "react-router-dom";
import { Bar, CartesianGrid, ComposedChart, Legend, Line, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { cashFlowFigures } from "../figures/analysis";
import { valueLabel } from "../lib/labels";
import { paths } from "../lib/paths";
import { ACCOUNT_TYPES } from "../records/records";
import { loadCashFlow, noRecords } from "./load";
import {
  CardRow, ChangeMark, ChatPrompt, EmptyScreen, FigureTable, LoadingScreen, Panel, ScreenHeader, StatCard, chartStyle, legendProps, moneyAxis, useScreenLoad,
} from "./parts";
import { formatMoney } from "../lib/format";

export const cashFlowQuestion = "/chat?q=What+strategies+can+I+use+to+improve+my+cash+flow+position";

const flowNames: Record<string, string> = { cashIn: "Cash In", cashOut: "Cash Out", net: "Net Cash Flow" };

export function CashFlowScreen() {
  const { loading, data } = useScreenLoad(() => loadCashFlow(), noRecords);
  if (loading) return <LoadingScreen cards={4} />;
  const f = cashFlowFigures(data.transactions, data.bankAccounts);
  if (f.empty) {
    return (
      <EmptyScreen
        title="Cash Flow"
        subtitle="Track money moving in and out"
        heading="No cash flow data yet"
        text="Connect a data source to track cash flow."
      />
    );
  }
  const accounts = f.activeAccounts.length;
  return (
    <div className="screen analysis">
      <ScreenHeader title="Cash Flow" subtitle="Track money moving in and out of your business" />
      <CardRow>
        <StatCard label="Cash In (Month)" value={formatMoney(f.cashIn)} testId="cash-in" />
        <StatCard label="Cash Out (Month)" value={formatMoney(f.cashOut)} testId="cash-out" />
        <StatCard label="Net Cash Flow" value={formatMoney(f.net)} testId="net-cash">
          {f.change !== null && <ChangeMark change={f.change} />}
        </StatCard>
        {f.balance !== null ? (
          <StatCard label="Bank Balance" value={formatMoney(f.balance)} testId="bank-balance">
            {`${accounts} active account${accounts === 1 ? "" : "s"}`}
          </StatCard>
        ) : (
          <StatCard label="Bank Balance" value={<span className="stat-card__none">No bank accounts connected</span>} testId="bank-balance">
            <Link className="ask-link" to={paths.dataSources}>Connect data source</Link>
          </StatCard>
        )}
      </CardRow>

      {f.chart.length > 1 && (
        <Panel title="Monthly Cash Flow">
          <ResponsiveContainer width="100%" height={280}>
            <ComposedChart data={f.chart} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
              <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} />
              <XAxis dataKey="label" tick={chartStyle.tick} tickLine={false} />
              <YAxis {...moneyAxis(f.chart.flatMap((m) => [m.cashIn, m.cashOut, m.net]))} />
              <Tooltip
                formatter={(v, key) => [formatMoney(Number(v)), flowNames[String(key)] ?? String(key)]}
                contentStyle={chartStyle.tooltip}
                labelStyle={chartStyle.label}
              />
              <Legend {...legendProps} />
              <Bar isAnimationActive={false} dataKey="cashIn" name="Cash In" fill={chartStyle.revenue} radius={[3, 3, 0, 0]} />
              <Bar isAnimationActive={false} dataKey="cashOut" name="Cash Out" fill={chartStyle.expenses} radius={[3, 3, 0, 0]} />
              <Line isAnimationActive={false} type="monotone" dataKey="net" name="Net Cash Flow" stroke={chartStyle.margin} strokeWidth={2} dot={{ r: 3 }} />
            </ComposedChart>
          </ResponsiveContainer>
        </Panel>
      )}

      <div className="panel-pair">
        {f.runway !== null && f.band !== null && (
          <Panel title="Cash Runway" className={`band band--${f.band}`}>
            <p data-testid="runway" data-band={f.band}>
              At your average monthly spend of <strong>{formatMoney(f.avgMonthlySpend)}</strong>, your current bank
              balance covers approximately <strong>{f.runway.toFixed(1)} months</strong> of operations.
            </p>
            {f.band === "critical" && (
              <p className="band__warning">This is below the recommended 3-month minimum. Consider building reserves.</p>
            )}
          </Panel>
        )}
        <Panel title="Year-to-Date Cash Flow">
          <div className="summary-lines" data-testid="ytd-cash">
            <div className="summary-line"><span>Total Cash In</span><span>{formatMoney(f.ytd.cashIn)}</span></div>
            <div className="summary-line summary-line--muted"><span>Total Cash Out</span><span>{formatMoney(-f.ytd.cashOut)}</span></div>
            <div className="summary-line summary-line--total"><span>Net Cash Flow</span><span>{formatMoney(f.ytd.net)}</span></div>
          </div>
        </Panel>
      </div>

      {accounts > 0 && (
        <Panel title="Bank Accounts" action={<Link className="ask-link" to={paths.bankAccounts}>Manage</Link>}>
          <FigureTable
            label="Bank Accounts"
            head={["Account", "Type", "Balance"]}
            rows={f.activeAccounts.map((a) => [
              a.account_name ?? "",
              valueLabel(a.account_type, ACCOUNT_TYPES),
              formatMoney(a.current_balance),
            ])}
          />
        </Panel>
      )}

      {f.table.length > 0 && (
        <Panel title="Monthly Cash Flow" className="cash-table">
          <FigureTable
            label="Monthly Cash Flow table"
            head={["Month", "Cash In", "Cash Out", "Net"]}
            rows={f.table.map((m) => [m.label, formatMoney(m.cashIn), formatMoney(m.cashOut), formatMoney(m.net)])}
          />
        </Panel>
      )}

      <ChatPrompt lead="Want to optimize cash flow?" tail="about strategies to improve your cash position." question={cashFlowQuestion} />
    </div>
  );
}
