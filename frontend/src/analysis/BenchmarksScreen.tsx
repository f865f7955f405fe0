// "Key Metrics & Benchmarks": the business's four ratios against its
// industry's averages, and the one that falls furthest short.
import { Bar, BarChart, CartesianGrid, Legend, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { benchmarkFigures, opportunityQuestion, type BenchmarkStatus } from "../figures/benchmarks";
import { formatPercent, formatRate } from "../lib/format";
import { INDUSTRIES, valueLabel } from "../lib/labels";
import { supportedCountries } from "../onboarding/countries";
import { useAssistantSettings } from "../session/stores";
import { CardFigure } from "../ui/CardFigure";
import { loadBenchmarks, noRecords } from "./load";
import { AskLink, EmptyScreen, LoadingScreen, Panel, ScreenHeader, chartStyle, legendProps, useScreenLoad } from "./parts";

const COUNTRIES = supportedCountries.map((c) => ({ value: c.code, label: c.name }));

const statusText: Record<BenchmarkStatus, string> = { good: "On track", warning: "Close", bad: "Below average" };

export function BenchmarksScreen() {
  const { loading, data } = useScreenLoad(() => loadBenchmarks(), noRecords);
  const aiName = useAssistantSettings((s) => s.aiName);
  if (loading) return <LoadingScreen cards={4} />;
  const f = benchmarkFigures(data.business, data.transactions, data.employees, data.payrollRuns);
  const title = "Key Metrics & Benchmarks";
  if (f.empty) {
    return (
      <EmptyScreen
        title={title}
        subtitle="See how you compare to industry standards"
        heading="No data for benchmarking"
        text="Connect a data source to compare your metrics against industry benchmarks."
      />
    );
  }
  const business = data.business;
  return (
    <div className="screen analysis">
      <ScreenHeader title={title} subtitle="See how you compare to industry standards" />
      {business && (
        <p className="business-line" data-testid="business-line">
          <strong>{business.name}</strong>
          {" · "}
          {business.industry ? valueLabel(business.industry, INDUSTRIES) : "Industry not set"}
          {business.country ? ` | ${valueLabel(business.country, COUNTRIES)}` : ""}
        </p>
      )}

      <Panel title="Your Metrics vs Industry Average">
        <ResponsiveContainer width="100%" height={280}>
          <BarChart data={f.chart} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
            <CartesianGrid strokeDasharray="3 3" stroke={chartStyle.grid} vertical={false} />
            <XAxis dataKey="metric" tick={chartStyle.tick} tickLine={false} interval={0} />
            <YAxis tickFormatter={(v: number) => formatRate(v, 0)} tick={chartStyle.tick} tickLine={false} axisLine={false} width={48} />
            <Tooltip formatter={(v, name) => [formatRate(Number(v), 0), String(name)]} contentStyle={chartStyle.tooltip} labelStyle={chartStyle.label} />
            <Legend {...legendProps} />
            <Bar isAnimationActive={false} dataKey="value" name="Your Value" fill={chartStyle.ink} radius={[4, 4, 0, 0]} />
            <Bar isAnimationActive={false} dataKey="industry" name="Industry Avg" fill={chartStyle.industry} radius={[4, 4, 0, 0]} />
          </BarChart>
        </ResponsiveContainer>
      </Panel>

      <div className="benchmark-cards">
        {f.rows.map((r) => (
          <div key={r.key} className={`card benchmark-card band band--${r.status}`} data-testid={`benchmark-${r.key}`} data-status={r.status}>
            <span className={`band-label band-label--${r.status}`}>{statusText[r.status]}</span>
            <span className="benchmark-card__metric">{r.metric}</span>
            <span className="benchmark-card__desc">{r.description}</span>
            <div className="benchmark-card__values">
              <span>Your value<CardFigure as="strong" testId="value" text={formatPercent(r.value)} /></span>
              <span>Industry avg<CardFigure as="strong" text={formatPercent(r.industryAvg)} /></span>
            </div>
          </div>
        ))}
      </div>

      {f.opportunity && (
        <Panel title="Biggest Opportunity" className={`band band--${f.opportunity.status}`}>
          <p data-testid="opportunity">
            Your {f.opportunity.metric} is <strong>{formatPercent(f.opportunity.value)}</strong> compared to the industry
            average of <strong>{formatPercent(f.opportunity.industryAvg)}</strong>.
          </p>
          <p>
            <AskLink question={opportunityQuestion(f.opportunity.metric)}>{`Ask ${aiName} for suggestions`}</AskLink>{" "}
            on how to improve this.
          </p>
        </Panel>
      )}
    </div>
  );
}
