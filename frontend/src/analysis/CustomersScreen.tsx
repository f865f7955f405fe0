// "Customers": how many, who is new, who is active, and how much of the
// revenue rests on the few biggest.
import { Area, AreaChart, Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { averagePerCustomerLabel, concentrationLead, customerFigures } from "../figures/analysis";
import { formatMoney, formatPercent, formatShortDate } from "../lib/format";
import { loadCustomers, noRecords } from "./load";
import {
  CardRow, ChangeMark, ChatPrompt, EmptyScreen, FigureTable, LoadingScreen, Panel, ScreenHeader, StatCard, chartStyle, moneyAxis, useScreenLoad,
} from "./parts";

export const customersQuestion = "/chat?q=What+strategies+can+I+use+to+acquire+and+retain+more+customers";

export function CustomersScreen() {
  const { loading, data } = useScreenLoad(() => loadCustomers(), noRecords);
  if (loading) return <LoadingScreen cards={4} />;
  const f = customerFigures(data.customers, data.transactions);
  if (f.empty) {
    return (
      <EmptyScreen
        title="Customers"
        subtitle="Understand your customer base"
        heading="No customer data yet"
        text="Connect a data source to see customer insights."
      />
    );
  }
  const { share, high } = f.concentration;
  return (
    <div className="screen analysis">
      <ScreenHeader title="Customers" subtitle="Understand your customer base and revenue distribution" />
      <CardRow>
        <StatCard label="Total Customers" value={f.total} testId="customers-total" />
        <StatCard label={averagePerCustomerLabel} value={formatMoney(f.avgLifetimeValue)} testId="customers-average" />
        <StatCard label="New (Last 90 Days)" value={f.newCount} testId="customers-new">
          {`${f.returningCount} returning`}
        </StatCard>
        <StatCard label="Active This Month" value={f.activeThisMonth} testId="customers-active">
          {f.change !== null && <ChangeMark change={f.change} />}
        </StatCard>
      </CardRow>

      <Panel title="Revenue Concentration" className={`band band--${high ? "critical" : "good"}`}>
        <p data-testid="concentration">
          {concentrationLead(f.concentration)}{" "}
          {/* The share is of the customers' lifetime values: revenue that names no customer is in neither part. */}
          <strong>{formatPercent(share)}</strong> of your customers' revenue.
          {high && <span className="band__warning"> High concentration — consider diversifying your customer base.</span>}
        </p>
      </Panel>

      <div className="panel-pair">
        <Panel title="Top Customers by Lifetime Value">
          <ResponsiveContainer width="100%" height={260}>
            <BarChart data={f.topChart} layout="vertical" margin={{ top: 4, right: 16, bottom: 0, left: 0 }}>
              <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} horizontal={false} />
              <XAxis type="number" {...moneyAxis(f.topChart.map((c) => c.value))} width={undefined} height={24} axisLine={undefined} />
              <YAxis type="category" dataKey="name" tick={chartStyle.tick} tickLine={false} axisLine={false} width={150} />
              <Tooltip formatter={(v) => [formatMoney(Number(v)), "Lifetime Value"]} contentStyle={chartStyle.tooltip} labelStyle={chartStyle.label} />
              <Bar isAnimationActive={false} dataKey="value" name="Lifetime Value" fill={chartStyle.profit} radius={[0, 4, 4, 0]} />
            </BarChart>
          </ResponsiveContainer>
        </Panel>
        {f.activity.length > 1 && (
          <Panel title="Monthly Customer Activity">
            <ResponsiveContainer width="100%" height={260}>
              <AreaChart data={f.activity} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
                <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} />
                <XAxis dataKey="label" tick={chartStyle.tick} tickLine={false} />
                <YAxis allowDecimals={false} tick={chartStyle.tick} tickLine={false} axisLine={false} width={32} />
                <Tooltip formatter={(v) => [String(v), "Active Customers"]} contentStyle={chartStyle.tooltip} labelStyle={chartStyle.label} />
                <Area isAnimationActive={false} type="monotone" dataKey="activeCustomers" name="Active Customers" stroke={chartStyle.revenue} fill={chartStyle.revenue} fillOpacity={0.15} strokeWidth={2} />
              </AreaChart>
            </ResponsiveContainer>
          </Panel>
        )}
      </div>

      <Panel title="All Customers">
        <FigureTable
          label="All Customers"
          head={["Customer", "Lifetime Value", "Transactions", "First Seen", "Last Active"]}
          rows={f.table.map((c) => [
            c.name,
            formatMoney(c.lifetime_value),
            c.transaction_count,
            formatShortDate(c.first_transaction_date),
            formatShortDate(c.last_transaction_date),
          ])}
        />
      </Panel>

      <ChatPrompt lead="Want to grow your customer base?" tail="for strategies to acquire and retain customers." question={customersQuestion} />
    </div>
  );
}
