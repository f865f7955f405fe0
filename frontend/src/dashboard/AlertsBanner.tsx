import { ArrowRight } from "lucide-react";
import { Link } from "react-router-dom";
import { alertDotColors, buildDashboardAlerts } from "./display";
import type { DashboardMetrics } from "./figures";

export function AlertsBanner({ metrics }: { metrics: DashboardMetrics }) {
  const alerts = buildDashboardAlerts(metrics);
  if (alerts.length === 0) return null;
  return (
    <section className="card alerts" aria-labelledby="alerts-heading">
      <h2 id="alerts-heading" className="section-title">Worth knowing</h2>
      <ul className="alerts__list">
        {alerts.map((a) => (
          <li key={a.text} className="alerts__item" data-color={a.color}>
            <span className="dot" style={{ background: alertDotColors[a.color] }} aria-hidden="true" />
            <span className="alerts__text">{a.text}</span>
            {a.actionLabel && a.actionPath && (
              <Link className="alerts__action" to={a.actionPath}>
                {a.actionLabel}
                <ArrowRight size={13} aria-hidden="true" />
              </Link>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
