// The QuickBooks Online card of the Connections tab: the stored connection,
// the sign-in in the browser, Sync Now with its results, and Disconnect.
import { AlertTriangle, Check, CheckCircle2, LayoutDashboard, RefreshCw, Unplug, XCircle } from "lucide-react";
import { useNavigate } from "react-router-dom";
import { Skeleton } from "../layout/Skeleton";
import { paths } from "../routes/manifest";
import type { QboSyncResult } from "../ipc/commands.generated";
import { Spinner } from "../ui/Spinner";
import { qboCardView, qboStatusLabel, syncTiles, syncTotal } from "./quickBooks";
import { warningsHeading } from "./xeroLink";
import type { QuickBooksLink } from "./useQuickBooksLink";
import "./accounting.css";

const SYNCED_KINDS: readonly [string, string][] = [
  ["Customers", "Customer records from your QuickBooks company"],
  ["Vendors", "Vendor/supplier records"],
  ["Invoices & Bills", "Sales invoices (income) and purchase bills (expenses)"],
  ["Employees", "Employee details and hire dates"],
  ["Bank Accounts", "Bank account balances (provided by QBO)"],
];

function SyncResults({ result }: { result: QboSyncResult }) {
  return (
    <section className="accounting-results" aria-label="Sync Results">
      <h3 className="accounting-box__title">Sync Results</h3>
      <dl className="accounting-results__tiles">
        {syncTiles(result).map((tile) => (
          <div key={tile.label} className="accounting-results__tile">
            <dd>{tile.count}</dd>
            <dt>{tile.label}</dt>
          </div>
        ))}
      </dl>
      <p className="accounting-results__total"><strong>{syncTotal(result)}</strong> records synced successfully.</p>
      {result.errors.length > 0 && (
        <div className="accounting-warnings" role="status">
          <p className="accounting-warnings__title"><AlertTriangle size={14} aria-hidden="true" /> {warningsHeading(result.errors.length)}</p>
          {result.errors.map((text, i) => <p key={i} className="accounting-warnings__line">{text}</p>)}
        </div>
      )}
    </section>
  );
}

function WhatGetsSynced() {
  return (
    <section className="accounting-box" aria-label="What Gets Synced">
      <h3 className="accounting-box__title">What Gets Synced</h3>
      <ul className="accounting-list">
        {SYNCED_KINDS.map(([kind, detail]) => (
          <li key={kind} className="accounting-list__item">
            <Check size={14} className="accounting-list__check" aria-hidden="true" />
            <span><strong>{kind}</strong> <span className="accounting-list__text">{detail}</span></span>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function QuickBooksCard({ link, xeroConnected, onDisconnect }: {
  link: QuickBooksLink;
  /** Only one accounting service can be linked at a time. */
  xeroConnected: boolean;
  /** Opens the disconnect dialog for QuickBooks. */
  onDisconnect: () => void;
}) {
  const navigate = useNavigate();
  const { state } = link;
  const view = qboCardView(state);
  const status = qboStatusLabel(state);

  return (
    <article className="card accounting-card" aria-label="QuickBooks Online" data-testid="qbo-card">
      <header className="accounting-card__head">
        <img className="accounting-card__logo" src="/quickbooks.svg" alt="" width={40} height={40} />
        <div className="accounting-card__titles">
          <h2 className="accounting-card__title">QuickBooks Online</h2>
          <p className="accounting-card__subtitle">Accounting, invoices, expenses</p>
        </div>
        {status === "Connected" ? (
          <span className="accounting-card__status accounting-card__status--on">
            <CheckCircle2 size={16} aria-hidden="true" /> Connected
          </span>
        ) : (
          <span className="accounting-card__status">
            <XCircle size={16} aria-hidden="true" />{status}
          </span>
        )}
      </header>

      {view === "loading" && (
        <div className="accounting-card__placeholder" aria-label="Loading QuickBooks status">
          <Skeleton width="60%" height={12} />
          <Skeleton width="40%" height={12} />
        </div>
      )}

      {view === "connected" && state.connection && (
        <>
          <div className="accounting-org">
            <span className="accounting-org__label">Company</span>
            <span className="accounting-org__name">{state.connection.company_name}</span>
            <code className="accounting-org__id">Realm: {state.connection.realm_id}</code>
          </div>
          <div className="accounting-card__actions">
            <button type="button" className="btn btn--primary" disabled={state.syncing} onClick={() => void link.syncNow()}>
              {state.syncing ? <><Spinner size={14} /> Syncing...</> : <><RefreshCw size={14} aria-hidden="true" /> Sync Now</>}
            </button>
            {state.syncResult && (
              <button type="button" className="btn btn--secondary" onClick={() => navigate(paths.dashboard)}>
                <LayoutDashboard size={14} aria-hidden="true" /> View Dashboard
              </button>
            )}
            <button type="button" className="btn btn--danger accounting-card__disconnect" disabled={state.disconnecting} onClick={onDisconnect}>
              {state.disconnecting ? <Spinner size={14} /> : <Unplug size={14} aria-hidden="true" />} Disconnect
            </button>
          </div>
          {state.syncResult && <SyncResults result={state.syncResult} />}
          {state.syncError && (
            <div className="accounting-failure" role="alert">
              <p className="accounting-failure__title">Sync failed</p>
              <p className="accounting-failure__text">{state.syncError}</p>
            </div>
          )}
          <WhatGetsSynced />
        </>
      )}

      {view === "waiting" && (
        <div className="accounting-waiting" role="status">
          <Spinner size={20} />
          <div>
            <p className="accounting-waiting__title">Waiting for authorisation...</p>
            <p className="accounting-waiting__text">
              A browser window has opened for you to sign in to QuickBooks. Once you approve access, Vantrel will connect automatically.
            </p>
            <button type="button" className="accounting-link" onClick={link.cancel}>Cancel</button>
            {state.connectError && <p className="accounting-error" role="alert">{state.connectError}</p>}
          </div>
        </div>
      )}

      {view === "not-connected" && (
        <div className="accounting-idle">
          <p className="accounting-idle__text">
            Connect your QuickBooks Online account to automatically import customers, invoices, expenses, and bank data.
          </p>
          {xeroConnected ? (
            <p className="accounting-notice" role="note">
              Only one accounting integration can be active at a time. Disconnect Xero above to connect QuickBooks.
            </p>
          ) : (
            <>
              <button type="button" className="btn accounting-connect accounting-connect--qbo" onClick={() => void link.connect()}>
                Connect to QuickBooks
              </button>
              {state.connectError && <p className="accounting-error" role="alert">{state.connectError}</p>}
            </>
          )}
        </div>
      )}
    </article>
  );
}
