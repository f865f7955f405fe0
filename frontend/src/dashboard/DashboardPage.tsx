// "/dashboard": are we making money this month, the pinned figures, and what
// is worth knowing. Everything is computed here from the record lists.
import { Database, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { call } from "../ipc/commands";
import { SkeletonDashboard } from "../ui/Skeleton";
import { AlertsBanner } from "./AlertsBanner";
import { CustomizeDashboardDialog } from "./CustomizeDashboardDialog";
import { DashboardTip } from "./DashboardTip";
import { greeting, syncButtonLabel } from "./display";
import { loadDashboard, type DashboardLoad } from "./load";
import { MetricDetailView } from "./MetricDetailView";
import { PinnedMetricsGrid } from "./PinnedMetricsGrid";
import { ProfitCard } from "./ProfitCard";
import { usePinnedMetrics } from "./usePinnedMetrics";
import { useUserName } from "./useUserName";
import "./dashboard.css";
import { paths } from "../lib/paths";

export function DashboardPage() {
  const navigate = useNavigate();
  const userName = useUserName();
  const { config, loading: pinsLoading, savePinnedMetrics } = usePinnedMetrics();
  const [loading, setLoading] = useState(true);
  const [data, setData] = useState<DashboardLoad | null>(null);
  const [syncing, setSyncing] = useState(false);
  const [customizeOpen, setCustomizeOpen] = useState(false);
  const [detailMetric, setDetailMetric] = useState<string | null>(null);
  const live = useRef(true);

  const load = useCallback(async () => {
    try {
      const next = await loadDashboard();
      if (live.current) setData(next);
    } catch {
      // Not shown: a failed first load reads as "no data", a later one keeps the figures.
    } finally {
      if (live.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    live.current = true;
    void load();
    return () => {
      live.current = false;
    };
  }, [load]);

  const sync = async () => {
    setSyncing(true);
    try {
      await call("xero_sync_now");
      await load();
    } catch {
      // The previous figures and label stay.
    } finally {
      if (live.current) setSyncing(false);
    }
  };

  const title = <h1 className="visually-hidden">Dashboard</h1>;

  if (loading || pinsLoading) {
    return (
      <div className="screen dashboard">
        {title}
        <SkeletonDashboard />
      </div>
    );
  }

  if (!data || !data.hasData) {
    return (
      <div className="screen dashboard">
        {title}
        <div className="empty-state dashboard__empty">
          <div className="empty-state__icon"><Database size={22} /></div>
          <h2 className="empty-state__title">Connect your data source</h2>
          <p className="empty-state__text">Connect Xero or import your data to see your numbers here.</p>
          <button type="button" className="btn btn--primary" onClick={() => navigate(paths.dataSources)}>
            Connect Data Sources
          </button>
        </div>
      </div>
    );
  }

  const { metrics } = data;
  return (
    <div className="screen dashboard">
      {title}
      <header className="dashboard__header">
        <h2 className="dashboard__greeting">{greeting(data.country, userName)}</h2>
        {data.xeroConnection && (
          <button type="button" className="btn btn--secondary btn--small dashboard__sync" disabled={syncing} onClick={() => void sync()}>
            <RefreshCw size={14} className={syncing ? "is-spinning" : ""} aria-hidden="true" />
            {syncButtonLabel(syncing, data.lastSyncText)}
          </button>
        )}
      </header>
      <DashboardTip />
      <ProfitCard metrics={metrics} />
      <PinnedMetricsGrid
        metrics={metrics}
        config={config}
        onCustomize={() => setCustomizeOpen(true)}
        onMetricChosen={setDetailMetric}
      />
      <AlertsBanner metrics={metrics} />
      {customizeOpen && (
        <CustomizeDashboardDialog
          currentPinned={config.pinned_metrics}
          onClose={() => setCustomizeOpen(false)}
          onSave={async (ids) => {
            await savePinnedMetrics(ids);
            setCustomizeOpen(false);
          }}
        />
      )}
      {detailMetric && (
        <MetricDetailView
          metricId={detailMetric}
          metrics={metrics}
          onClose={() => setDetailMetric(null)}
          onViewDetails={(path) => {
            setDetailMetric(null);
            navigate(path);
          }}
        />
      )}
    </div>
  );
}
