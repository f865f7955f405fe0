// Loading placeholders: pulsing blocks shaped like the content they stand for.
import type { CSSProperties } from "react";

export function Skeleton({ width, height = 12, radius, className = "", style }: {
  width?: number | string;
  height?: number | string;
  radius?: number | string;
  className?: string;
  style?: CSSProperties;
}) {
  return <div className={`skeleton ${className}`} style={{ width, height, borderRadius: radius, ...style }} aria-hidden="true" />;
}

// Bar widths vary so a placeholder reads as text, not as a grid.
const widths = ["70%", "55%", "85%", "60%", "75%", "50%", "80%", "65%"];
const w = (i: number) => widths[i % widths.length];
const shortWidths = ["45%", "60%", "38%", "52%"];

export function SkeletonStatCard() {
  return (
    <div className="card skeleton-card">
      <Skeleton width="40%" height={10} />
      <Skeleton width="65%" height={26} style={{ marginTop: 12 }} />
      <Skeleton width="35%" height={10} style={{ marginTop: 12 }} />
    </div>
  );
}

export function SkeletonDashboard() {
  return (
    <div className="skeleton-page" aria-busy="true">
      <div className="card skeleton-card">
        <Skeleton width="30%" height={20} />
        <Skeleton width="55%" height={12} style={{ marginTop: 10 }} />
        <Skeleton width="40%" height={12} style={{ marginTop: 8 }} />
      </div>
      <div className="skeleton-grid skeleton-grid--2">
        {[0, 1, 2, 3].map((i) => <SkeletonStatCard key={i} />)}
      </div>
      <Skeleton width={180} height={16} />
      {[0, 1].map((i) => (
        <div key={i} className="card skeleton-card">
          <Skeleton width={w(i)} height={12} />
          <Skeleton width={w(i + 3)} height={12} style={{ marginTop: 10 }} />
        </div>
      ))}
    </div>
  );
}

export function SkeletonTable({ rows = 6, columns = 4, shaded = false }: { rows?: number; columns?: number; shaded?: boolean }) {
  const template = { gridTemplateColumns: `2fr repeat(${Math.max(columns - 1, 0)}, 1fr)` };
  return (
    <div className="card skeleton-table">
      <div className={`skeleton-table__row skeleton-table__head${shaded ? " skeleton-table__head--shaded" : ""}`} style={template}>
        {Array.from({ length: columns }, (_, c) => <Skeleton key={c} width="50%" height={10} />)}
      </div>
      {Array.from({ length: rows }, (_, r) => (
        <div key={r} className="skeleton-table__row" style={template}>
          {Array.from({ length: columns }, (_, c) => (
            <Skeleton key={c} width={c === 0 ? w(r) : shortWidths[(r + c) % shortWidths.length]} height={12} />
          ))}
        </div>
      ))}
    </div>
  );
}

export function SkeletonAnalysisPage({ columns = 4 }: { columns?: number }) {
  return (
    <div className="skeleton-page" aria-busy="true">
      <div>
        <Skeleton width={220} height={24} />
        <Skeleton width={320} height={12} style={{ marginTop: 10 }} />
      </div>
      <div className="skeleton-grid" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
        {Array.from({ length: columns }, (_, i) => <SkeletonStatCard key={i} />)}
      </div>
      <div className="card skeleton-card">
        <Skeleton width={160} height={14} />
        <Skeleton width="100%" height={256} style={{ marginTop: 16 }} />
      </div>
      <SkeletonTable rows={6} columns={columns} />
    </div>
  );
}

export function SkeletonDataTable({ rows = 8, columns = 5 }: { rows?: number; columns?: number }) {
  return <SkeletonTable rows={rows} columns={columns} shaded />;
}

export function SkeletonListPage({ rows = 8 }: { rows?: number }) {
  return (
    <div className="skeleton-page" aria-busy="true">
      <div className="skeleton-list-header">
        <Skeleton width={40} height={40} radius={10} />
        <div style={{ flex: 1 }}>
          <Skeleton width={200} height={20} />
          <Skeleton width={280} height={12} style={{ marginTop: 8 }} />
        </div>
        <Skeleton width={120} height={36} radius={8} />
      </div>
      <div className="skeleton-filters">
        <Skeleton width={260} height={36} radius={8} />
        <Skeleton width={160} height={36} radius={8} />
      </div>
      <SkeletonTable rows={rows} columns={5} />
    </div>
  );
}

export function SkeletonChat() {
  const assistant = (lines: number, key: number) => (
    <div key={key} className="skeleton-chat__row">
      <Skeleton width={32} height={32} radius="50%" />
      <div className="skeleton-chat__lines">
        {Array.from({ length: lines }, (_, i) => <Skeleton key={i} width={w(i + key)} height={12} />)}
      </div>
    </div>
  );
  return (
    <div className="skeleton-chat" aria-busy="true">
      {assistant(2, 0)}
      <div className="skeleton-chat__row skeleton-chat__row--user">
        <div className="skeleton-chat__lines skeleton-chat__lines--user">
          <Skeleton width="80%" height={12} />
          <Skeleton width="55%" height={12} />
        </div>
      </div>
      {assistant(3, 2)}
    </div>
  );
}
