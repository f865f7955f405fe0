// The boxes the Xero and QuickBooks cards draw alike; each card hands in its
// own service's name, records and actions.
import { AlertTriangle, Check, CheckCircle2, LayoutDashboard, RefreshCw, Unplug, XCircle } from "lucide-react";
import { useNavigate } from "react-router-dom";
import { Skeleton } from "../ui/Skeleton";
import { paths } from "../lib/paths";
import { Spinner } from "../ui/Spinner";
import { warningsHeading } from "./accountingLink";
import "./accounting.css";

export function StatusBadge({ connected, label }: { connected: boolean; label: string }) {
  return connected ? (
    <span className="accounting-card__status accounting-card__status--on">
      <CheckCircle2 size={16} aria-hidden="true" /> Connected
    </span>
  ) : (
    <span className="accounting-card__status">
      <XCircle size={16} aria-hidden="true" />{label}
    </span>
  );
}

export function LoadingStatus({ service }: { service: string }) {
  return (
    <div className="accounting-card__placeholder" aria-label={`Loading ${service} status`}>
      <Skeleton width="60%" height={12} />
      <Skeleton width="40%" height={12} />
    </div>
  );
}

export function LinkedAccount({ label, name, id }: { label: string; name: string; id: string }) {
  return (
    <div className="accounting-org">
      <span className="accounting-org__label">{label}</span>
      <span className="accounting-org__name">{name}</span>
      <code className="accounting-org__id">{id}</code>
    </div>
  );
}

export function LinkedActions({ syncing, synced, disconnecting, disconnectClass, onSync, onDisconnect }: {
  syncing: boolean;
  /** A sync has finished here: the dashboard has something new to show. */
  synced: boolean;
  disconnecting: boolean;
  /** Extra classes for the Disconnect button. */
  disconnectClass?: string;
  onSync: () => void;
  onDisconnect: () => void;
}) {
  const navigate = useNavigate();
  const disconnectClasses = disconnectClass ? `btn btn--danger ${disconnectClass}` : "btn btn--danger";
  return (
    <div className="accounting-card__actions">
      <button type="button" className="btn btn--primary" disabled={syncing} onClick={onSync}>
        {syncing ? <><Spinner size={14} /> Syncing...</> : <><RefreshCw size={14} aria-hidden="true" /> Sync Now</>}
      </button>
      {synced && (
        <button type="button" className="btn btn--secondary" onClick={() => navigate(paths.dashboard)}>
          <LayoutDashboard size={14} aria-hidden="true" /> View Dashboard
        </button>
      )}
      <button type="button" className={disconnectClasses} disabled={disconnecting} onClick={onDisconnect}>
        {disconnecting ? <Spinner size={14} /> : <Unplug size={14} aria-hidden="true" />} Disconnect
      </button>
    </div>
  );
}

export function SyncResults({ tiles, total, errors }: {
  tiles: readonly (readonly [string, number])[];
  total: number;
  errors: readonly string[];
}) {
  return (
    <section className="accounting-results" aria-label="Sync Results">
      <h3 className="accounting-box__title">Sync Results</h3>
      <dl className="accounting-results__tiles">
        {tiles.map(([label, count]) => (
          <div key={label} className="accounting-results__tile">
            <dd>{count}</dd>
            <dt>{label}</dt>
          </div>
        ))}
      </dl>
      <p className="accounting-results__total">
        <strong>{total}</strong> records synced successfully.
      </p>
      {errors.length > 0 && (
        <div className="accounting-warnings" role="status">
          <p className="accounting-warnings__title">
            <AlertTriangle size={14} aria-hidden="true" /> {warningsHeading(errors.length)}
          </p>
          {errors.map((text, i) => <p key={i} className="accounting-warnings__line">{text}</p>)}
        </div>
      )}
    </section>
  );
}

export function SyncFailure({ message }: { message: string }) {
  return (
    <div className="accounting-failure" role="alert">
      <p className="accounting-failure__title">Sync failed</p>
      <p className="accounting-failure__text">{message}</p>
    </div>
  );
}

export function WhatGetsSynced({ kinds }: { kinds: readonly (readonly [string, string])[] }) {
  return (
    <section className="accounting-box" aria-label="What Gets Synced">
      <h3 className="accounting-box__title">What Gets Synced</h3>
      <ul className="accounting-list">
        {kinds.map(([kind, detail]) => (
          <li key={kind} className="accounting-list__item">
            <Check size={14} className="accounting-list__check" aria-hidden="true" />
            <span><strong>{kind}</strong> <span className="accounting-list__text">{detail}</span></span>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function WaitingForApproval({ service, error, onCancel }: {
  /** The name the user signs in to. */
  service: string;
  error: string | null;
  onCancel: () => void;
}) {
  return (
    <div className="accounting-waiting" role="status">
      <Spinner size={20} />
      <div>
        <p className="accounting-waiting__title">Waiting for authorisation...</p>
        <p className="accounting-waiting__text">
          A browser window has opened for you to sign in to {service}. Once you approve access, Vantrel will connect automatically.
        </p>
        <button type="button" className="accounting-link" onClick={onCancel}>Cancel</button>
        {error && <p className="accounting-error" role="alert">{error}</p>}
      </div>
    </div>
  );
}

export function NotLinked({ intro, otherLinked, notice, connectLabel, connectClass, onConnect, error }: {
  intro: string;
  /** The other accounting service holds the link: only the notice shows. */
  otherLinked: boolean;
  notice: string;
  connectLabel: string;
  /** The service's own colour class for the connect button. */
  connectClass: string;
  onConnect: () => void;
  error: string | null;
}) {
  return (
    <div className="accounting-idle">
      <p className="accounting-idle__text">
        {intro}
      </p>
      {otherLinked ? (
        <p className="accounting-notice" role="note">
          {notice}
        </p>
      ) : (
        <>
          <button type="button" className={`btn accounting-connect ${connectClass}`} onClick={onConnect}>
            {connectLabel}
          </button>
          {error && <p className="accounting-error" role="alert">{error}</p>}
        </>
      )}
    </div>
  );
}
