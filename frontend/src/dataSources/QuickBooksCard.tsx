// The QuickBooks Online card of the Connections tab: the stored connection,
// the sign-in in the browser, Sync Now with its results, and Disconnect.
import { qboCardView, qboStatusLabel, syncTiles, syncTotal } from "./quickBooks";
import type { QuickBooksLink } from "./useQuickBooksLink";
import {
  LinkedAccount, LinkedActions, LoadingStatus, NotLinked, StatusBadge, SyncFailure, SyncResults, WaitingForApproval,
  WhatGetsSynced,
} from "./accountingParts";
import "./accounting.css";

const SYNCED_KINDS: readonly [string, string][] = [
  ["Customers", "Customer records from your QuickBooks company"],
  ["Vendors", "Vendor/supplier records"],
  ["Invoices & Bills", "Sales invoices (income) and purchase bills (expenses)"],
  ["Employees", "Employee details and hire dates"],
  ["Bank Accounts", "Bank account balances (provided by QBO)"],
];

export function QuickBooksCard({ link, xeroConnected, onDisconnect }: {
  link: QuickBooksLink;
  /** Only one accounting service can be linked at a time. */
  xeroConnected: boolean;
  /** Opens the disconnect dialog for QuickBooks. */
  onDisconnect: () => void;
}) {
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
        <StatusBadge connected={status === "Connected"} label={status} />
      </header>

      {view === "loading" && <LoadingStatus service="QuickBooks" />}

      {view === "connected" && state.connection && (
        <>
          <LinkedAccount label="Company" name={state.connection.company_name} id={`Realm: ${state.connection.realm_id}`} />
          <LinkedActions
            syncing={state.syncing}
            synced={Boolean(state.syncResult)}
            disconnecting={state.disconnecting}
            disconnectClass="accounting-card__disconnect"
            onSync={() => void link.syncNow()}
            onDisconnect={onDisconnect}
          />
          {state.syncResult && (
            <SyncResults
              tiles={syncTiles(state.syncResult).map((tile) => [tile.label, tile.count] as const)}
              total={syncTotal(state.syncResult)}
              errors={state.syncResult.errors}
            />
          )}
          {state.syncError && <SyncFailure message={state.syncError} />}
          <WhatGetsSynced kinds={SYNCED_KINDS} />
        </>
      )}

      {view === "waiting" && <WaitingForApproval service="QuickBooks" error={state.connectError} onCancel={link.cancel} />}

      {view === "not-connected" && (
        <NotLinked
          intro="Connect your QuickBooks Online account to automatically import customers, invoices, expenses, and bank data."
          otherLinked={xeroConnected}
          notice="Only one accounting integration can be active at a time. Disconnect Xero above to connect QuickBooks."
          connectLabel="Connect to QuickBooks"
          connectClass="accounting-connect--qbo"
          onConnect={() => void link.connect()}
          error={state.connectError}
        />
      )}
    </article>
  );
}
