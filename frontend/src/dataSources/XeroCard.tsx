// The Xero card of the Connections tab: the link's status and organisation,
// Sync Now with its results, the waiting box while the user approves access
// in the browser, and the connect button.
import { AlertTriangle, Check, CheckCircle2, LayoutDashboard, RefreshCw, Unplug, XCircle } from "lucide-react";
import { useNavigate } from "react-router-dom";
import { paths } from "../routes/manifest";
import { Skeleton } from "../layout/Skeleton";
import { Spinner } from "../ui/Spinner";
import type { XeroLink } from "./useXeroLink";
import { syncTiles, syncTotal, warningsHeading, xeroView } from "./xeroLink";
import type { XeroSyncResult } from "../lib/types";
import "./accounting.css";

const whatGetsSynced: readonly [string, string][] = [
  ["Contacts", "Customers and vendors from your Xero contact list"],
  ["Invoices & Bills", "Sales invoices (income) and purchase bills (expenses)"],
  ["Employees", "Employee details, pay rates, and classifications"],
  ["Payroll Runs", "Pay runs with payslip line items and deductions"],
  ["Bank Accounts", "Bank account balances calculated from transactions"],
];

function SyncResults({ result }: { result: XeroSyncResult }) {
  return (
    <section className="accounting-results" aria-label="Sync Results">
      <h3 className="accounting-box__title">Sync Results</h3>
      <dl className="accounting-results__tiles">
        {syncTiles(result).map(([label, count]) => (
          <div key={label} className="accounting-results__tile">
            <dd>{count}</dd>
            <dt>{label}</dt>
          </div>
        ))}
      </dl>
      <p className="accounting-results__total">
        <strong>{syncTotal(result)}</strong> records synced successfully.
      </p>
      {result.errors.length > 0 && (
        <div className="accounting-warnings" role="status">
          <p className="accounting-warnings__title">
            <AlertTriangle size={14} aria-hidden="true" /> {warningsHeading(result.errors.length)}
          </p>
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
        {whatGetsSynced.map(([label, text]) => (
          <li key={label} className="accounting-list__item">
            <Check size={14} className="accounting-list__check" aria-hidden="true" />
            <span><strong>{label}</strong> <span className="accounting-list__text">{text}</span></span>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function XeroCard({ link, quickBooksLinked, onDisconnect }: {
  link: XeroLink;
  /** Only one accounting service is linked at a time. */
  quickBooksLinked: boolean;
  /** Opens the disconnect dialog for Xero. */
  onDisconnect: () => void;
}) {
  const navigate = useNavigate();
  const { state } = link;
  const view = xeroView(state);
  return (
    <article className="card accounting-card" aria-label="Xero" data-testid="xero-card">
      <header className="accounting-card__head">
        <span className="accounting-card__logo accounting-card__logo--xero" aria-hidden="true">xero</span>
        <div className="accounting-card__titles">
          <h2 className="accounting-card__title">Xero</h2>
          <p className="accounting-card__subtitle">Accounting, invoices, payroll</p>
        </div>
        {view !== "loading" && (state.connection ? (
          <span className="accounting-card__status accounting-card__status--on">
            <CheckCircle2 size={16} aria-hidden="true" /> Connected
          </span>
        ) : (
          <span className="accounting-card__status">
            <XCircle size={16} aria-hidden="true" />Disconnected
          </span>
        ))}
      </header>

      {view === "loading" && (
        <div className="accounting-card__placeholder" aria-label="Loading Xero status">
          <Skeleton width="60%" height={12} />
          <Skeleton width="40%" height={12} />
        </div>
      )}

      {view === "connected" && state.connection && (
        <>
          <div className="accounting-org">
            <span className="accounting-org__label">Organisation</span>
            <span className="accounting-org__name">{state.connection.tenant_name}</span>
            <code className="accounting-org__id">{state.connection.tenant_id}</code>
          </div>
          <div className="accounting-card__actions">
            <button type="button" className="btn btn--primary" disabled={state.syncing} onClick={() => void link.sync()}>
              {state.syncing ? <><Spinner size={14} /> Syncing...</> : <><RefreshCw size={14} aria-hidden="true" /> Sync Now</>}
            </button>
            {state.result && (
              <button type="button" className="btn btn--secondary" onClick={() => navigate(paths.dashboard)}>
                <LayoutDashboard size={14} aria-hidden="true" /> View Dashboard
              </button>
            )}
            <button type="button" className="btn btn--danger" disabled={state.disconnecting} onClick={onDisconnect}>
              {state.disconnecting ? <Spinner size={14} /> : <Unplug size={14} aria-hidden="true" />} Disconnect
            </button>
          </div>
          {state.result && <SyncResults result={state.result} />}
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
              A browser window has opened for you to sign in to Xero. Once you approve access, Vantrel will connect automatically.
            </p>
            <button type="button" className="accounting-link" onClick={link.cancel}>Cancel</button>
            {state.error && <p className="accounting-error" role="alert">{state.error}</p>}
          </div>
        </div>
      )}

      {view === "idle" && (
        <div className="accounting-idle">
          <p className="accounting-idle__text">
            Connect your Xero account to automatically import contacts, invoices, employees, and payroll data.
          </p>
          {quickBooksLinked ? (
            <p className="accounting-notice" role="note">
              Only one accounting integration can be active at a time. Disconnect QuickBooks above to connect Xero.
            </p>
          ) : (
            <>
              <button type="button" className="btn accounting-connect accounting-connect--xero" onClick={() => void link.connect()}>
                Connect to Xero
              </button>
              {state.error && <p className="accounting-error" role="alert">{state.error}</p>}
            </>
          )}
        </div>
      )}
    </article>
  );
}
