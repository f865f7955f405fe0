import { Area, AreaChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { CardFigure } from "../ui/CardFigure";
import { ChangeLine } from "./ChangeLine";
import { chartColors, chartRows, seriesKeyForMetric, thousandsAxis, thousandsTick } from "./display";
import { type DashboardMetrics } from "./figures";
import { findMetric, formatMetricValue, metricChange } from "./metrics";
import { Modal } from "../ui/Modal";
import { formatMoney } from "../lib/format";

export function MetricDetailView({ metricId, metrics, onClose, onViewDetails }: {
  metricId: string;
  metrics: DashboardMetrics;
  onClose: () => void;
  onViewDetails: (path: string) => void;
}) {
  const entry = findMetric(metricId);
  if (!entry) return null;
  const value = entry.getValue(metrics);
  const change = metricChange(entry, metrics);
  const series = seriesKeyForMetric(entry.id);
  const rows = chartRows(entry.id, metrics.monthlyData);
  const axis = series && rows ? thousandsAxis(rows.map((r) => r[series])) : null;
  return (
    <Modal title={entry.name} closeLabel="Close" className="modal metric-detail" onClose={onClose}>
      <div className="metric-detail__value-row">
        <CardFigure as="span" className="metric-detail__value" text={formatMetricValue(entry, value)} />
        {change !== null && <ChangeLine change={change} higherIsBetter={entry.higherIsPositive} />}
      </div>
      {series && rows && (
        <div className="metric-detail__chart" data-testid="metric-chart">
          <ResponsiveContainer width="100%" height={240}>
            <AreaChart data={rows} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
              <CartesianGrid strokeDasharray="3 3" stroke={chartColors.grid} />
              <XAxis dataKey="label" tick={{ fontSize: 11, fill: "#79716a" }} tickLine={false} axisLine={{ stroke: chartColors.grid }} />
              <YAxis
                type="number"
                domain={axis?.domain}
                ticks={axis?.ticks}
                interval={0}
                tickFormatter={thousandsTick}
                tick={{ fontSize: 11, fill: "#79716a" }}
                tickLine={false}
                axisLine={false}
                width={52}
              />
              <Tooltip
                formatter={(v) => [formatMoney(Number(v)), entry.name]}
                labelStyle={{ fontWeight: 600, color: "#1f1c19" }}
                contentStyle={{ borderRadius: 8, borderColor: "#e6e1da", fontSize: 13 }}
              />
              <Area
                type="monotone"
                dataKey={series}
                name={entry.name}
                stroke={chartColors.line}
                strokeWidth={2}
                fill={chartColors.fill}
                fillOpacity={1}
                isAnimationActive={false}
              />
            </AreaChart>
          </ResponsiveContainer>
        </div>
      )}
      <p className="metric-detail__description">{entry.description}</p>
      <div className="modal__actions">
        <button type="button" className="btn btn--primary" onClick={() => onViewDetails(entry.detailPath)}>
          View details
        </button>
      </div>
    </Modal>
  );
}
