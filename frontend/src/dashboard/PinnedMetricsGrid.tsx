import { SlidersHorizontal } from "lucide-react";
import { Link } from "react-router-dom";
import { CardFigure } from "../ui/CardFigure";
import { ChangeLine } from "./ChangeLine";
import type { DashboardMetrics } from "./figures";
import { paths } from "../lib/paths";
import {
  findMetric,
  formatMetricValue,
  metricChange,
  type DashboardConfig,
  type MetricDefinition,
} from "./metrics";

export function MetricCard({ definition, metrics, onClick }: {
  definition: MetricDefinition;
  metrics: DashboardMetrics;
  onClick: () => void;
}) {
  const value = definition.getValue(metrics);
  if (value === null) {
    return (
      <div className="card metric-card metric-card--empty" data-metric={definition.id}>
        <div className="metric-card__top">
          <span className="metric-card__name">{definition.name}</span>
          <span className="badge">Not connected</span>
        </div>
        <p className="metric-card__none">No data available</p>
        <Link className="metric-card__add" to={paths.dataSources}>Add data</Link>
      </div>
    );
  }
  const change = metricChange(definition, metrics);
  return (
    <button type="button" className="card metric-card" data-metric={definition.id} onClick={onClick}>
      <span className="metric-card__name">{definition.name}</span>
      {definition.period && <span className="metric-card__period">{definition.period}</span>}
      <CardFigure as="span" className="metric-card__value" text={formatMetricValue(definition, value)} />
      {change !== null && <ChangeLine change={change} higherIsBetter={definition.higherIsPositive} />}
    </button>
  );
}

export function PinnedMetricsGrid({ metrics, config, onCustomize, onMetricChosen }: {
  metrics: DashboardMetrics;
  config: DashboardConfig;
  onCustomize: () => void;
  onMetricChosen: (id: string) => void;
}) {
  const entries = config.pinned_metrics
    .map((id) => findMetric(id))
    .filter((d): d is MetricDefinition => d !== undefined);
  return (
    <section className="pinned" aria-labelledby="pinned-heading">
      <div className="pinned__header">
        <h2 id="pinned-heading" className="section-title">Your numbers</h2>
        {entries.length > 0 && (
          <button type="button" className="btn btn--secondary btn--small" onClick={onCustomize}>
            <SlidersHorizontal size={14} aria-hidden="true" />
            Customize
          </button>
        )}
      </div>
      {entries.length === 0 ? (
        <div className="card pinned__empty">
          <p>Choose which numbers to track</p>
          <button type="button" className="btn btn--primary" onClick={onCustomize}>Customize Dashboard</button>
        </div>
      ) : (
        <div className="pinned__grid">
          {entries.map((d) => (
            <MetricCard key={d.id} definition={d} metrics={metrics} onClick={() => onMetricChosen(d.id)} />
          ))}
        </div>
      )}
    </section>
  );
}
