// The QuickBooks Online card of the Connections tab: the stored connection,
// the sign-in in the browser, Sync Now with its results, and Disconnect.
import { AlertTriangle, Check, CheckCircle2, LayoutDashboard, RefreshCw, Unlink, XCircle } from "lucide-react";
import { useNavigate } from "react-router-dom";
import type { QboSyncResult } from "../ipc/commands.generated";
import { Spinner } from "../ui/Spinner";
import { qboCardView, qboStatusLabel, syncTiles, syncTotal, warningsHeading } from "./quickBooks";
import type { QuickBooksLink } from "./useQuickBooksLink";
import "./quickBooksCard.css";

const SYNCED_KINDS: readonly [string, string][] = [
  ["Customers", "Customer records from your QuickBooks company"],
  ["Vendors", "Vendor/supplier records"],
  ["Invoices & Bills", "Sales invoices (income) and purchase bills (expenses)"],
  ["Employees", "Employee details and hire dates"],
  ["Bank Accounts", "Bank account balances (provided by QBO)"],
];

function SyncResults({ result }: { result: QboSyncResult }) {
  return (
    <div className="qbo-panel" data-testid="qbo-sync-results">
      <h3 className="qbo-panel__title">Sync Results</h3>
      <dl className="qbo-tiles">
        {syncTiles(result).map((tile) => (
          <div key={tile.label} className="qbo-tile">
            <dd className="qbo-tile__count">{tile.count}</dd>
            <dt className="qbo-tile__label">{tile.label}</dt>
          </div>
        ))}
      </dl>
      <p className="qbo-total">{syncTotal(result)} records synced successfully.</p>
      {result.errors.length > 0 && (
        <div className="qbo-warnings" role="status">
          <p className="qbo-warnings__title"><AlertTriangle size={15} aria-hidden="true" /> {warningsHeading(result.errors.length)}</p>
          {result.errors.map((text, i) => <p key={i} className="qbo-warnings__text">{text}</p>)}
        </div>
      )}
    </div>
  );
}

function WhatGetsSynced() {
  return (
    <div className="qbo-panel">
      <h3 className="qbo-panel__title">What Gets Synced</h3>
      <ul className="qbo-synced">
        {SYNCED_KINDS.map(([kind, detail]) => (
          <li key={kind} className="qbo-synced__item">
            <Check size={15} className="qbo-synced__mark" aria-hidden="true" />
            <span><strong>{kind}</strong> <span className="qbo-synced__detail">{detail}</span></span>
          </li>
        ))}
      </ul>
    </div>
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
    <section className="card qbo-card" aria-labelledby="qbo-card-title" data-testid="qbo-card">
      <div className="qbo-card__head">
        <img className="qbo-card__logo" src="/quickbooks.svg" alt="" width={40} height={40} />
        <div className="qbo-card__heading">
          <h2 id="qbo-card-title" className="qbo-card__title">QuickBooks Online</h2>
          <p className="qbo-card__subtitle">Accounting, invoices, expenses</p>
        </div>
        <span className={`qbo-status${status === "Connected" ? " qbo-status--on" : ""}`} data-testid="qbo-status">
          {status === "Connected"
            ? <CheckCircle2 size={16} aria-hidden="true" />
            : <XCircle size={16} aria-hidden="true" />}
          {status}
        </span>
      </div>

      {view === "loading" && (
        <div className="qbo-card__loading" aria-label="Loading">
          <span className="skeleton" style={{ height: 14, width: "70%" }} />
          <span className="skeleton" style={{ height: 14, width: "45%" }} />
        </div>
      )}

      {view === "connected" && state.connection && (
        <>
          <div className="qbo-company">
            <span className="qbo-company__label">Company</span>
            <span className="qbo-company__name">{state.connection.company_name}</span>
            <span className="qbo-company__realm">Realm: {state.connection.realm_id}</span>
          </div>
          <div className="qbo-card__actions">
            <button type="button" className="btn btn--secondary" disabled={state.syncing} onClick={() => void link.syncNow()}>
              {state.syncing ? <><Spinner size={14} /> Syncing...</> : <><RefreshCw size={15} /> Sync Now</>}
            </button>
            {state.syncResult && (
              <button type="button" className="btn btn--secondary" onClick={() => navigate("/dashboard")}>
                <LayoutDashboard size={15} /> View Dashboard
              </button>
            )}
            <button type="button" className="btn btn--danger qbo-card__disconnect" disabled={state.disconnecting} onClick={onDisconnect}>
              {state.disconnecting ? <Spinner size={14} /> : <Unlink size={15} />} Disconnect
            </button>
          </div>
          {state.syncResult && <SyncResults result={state.syncResult} />}
          {state.syncError && (
            <div className="qbo-failed" role="alert">
              <p className="qbo-failed__title">Sync failed</p>
              <p className="qbo-failed__text">{state.syncError}</p>
            </div>
          )}
          <WhatGetsSynced />
        </>
      )}

      {view === "waiting" && (
        <div className="qbo-waiting">
          <Spinner size={22} />
          <div className="qbo-waiting__text">
            <p className="qbo-waiting__title">Waiting for authorisation...</p>
            <p className="qbo-waiting__detail">
              A browser window has opened for you to sign in to QuickBooks. Once you approve access, Vantrel will connect automatically.
            </p>
            <button type="button" className="link-button qbo-waiting__cancel" onClick={link.cancel}>Cancel</button>
            {state.connectError && <p className="qbo-error" role="alert">{state.connectError}</p>}
          </div>
        </div>
      )}

      {view === "not-connected" && (
        <>
          <p className="qbo-card__text">
            Connect your QuickBooks Online account to automatically import customers, invoices, expenses, and bank data.
          </p>
          {xeroConnected ? (
            <p className="qbo-exclusive" role="note">
              Only one accounting integration can be active at a time. Disconnect Xero above to connect QuickBooks.
            </p>
          ) : (
            <>
              <button type="button" className="btn qbo-card__connect" onClick={() => void link.connect()}>Connect to QuickBooks</button>
              {state.connectError && <p className="qbo-error" role="alert">{state.connectError}</p>}
            </>
          )}
        </>
      )}
    </section>
  );
}
