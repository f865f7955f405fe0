// The Xero card of the Connections tab: the link's status and organisation,
// Sync Now with its results, the waiting box while the user approves access
// in the browser, and the connect button.
import type { XeroLink } from "./useXeroLink";
import { syncTiles, syncTotal, xeroView } from "./xeroLink";
import {
  LinkedAccount, LinkedActions, LoadingStatus, NotLinked, StatusBadge, SyncFailure, SyncResults, WaitingForApproval,
  WhatGetsSynced,
} from "./accountingParts";
import "./accounting.css";

const whatGetsSynced: readonly [string, string][] = [
  ["Contacts", "Customers and vendors from your Xero contact list"],
  ["Invoices & Bills", "Sales invoices (income) and purchase bills (expenses)"],
  ["Employees", "Employee details, pay rates, and classifications"],
  ["Payroll Runs", "Pay runs with payslip line items and deductions"],
  ["Bank Accounts", "Bank account balances calculated from transactions"],
];

export function XeroCard({ link, quickBooksLinked, onDisconnect }: {
  link: XeroLink;
  /** Only one accounting service is linked at a time. */
  quickBooksLinked: boolean;
  /** Opens the disconnect dialog for Xero. */
  onDisconnect: () => void;
}) {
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
        {view !== "loading" && <StatusBadge connected={Boolean(state.connection)} label="Disconnected" />}
      </header>

      {view === "loading" && <LoadingStatus service="Xero" />}

      {view === "connected" && state.connection && (
        <>
          <LinkedAccount label="Organisation" name={state.connection.tenant_name} id={state.connection.tenant_id} />
          <LinkedActions
            syncing={state.syncing}
            synced={Boolean(state.result)}
            disconnecting={state.disconnecting}
            onSync={() => void link.sync()}
            onDisconnect={onDisconnect}
          />
          {state.result && (
            <SyncResults tiles={syncTiles(state.result)} total={syncTotal(state.result)} errors={state.result.errors} />
          )}
          {state.syncError && <SyncFailure message={state.syncError} />}
          <WhatGetsSynced kinds={whatGetsSynced} />
        </>
      )}

      {view === "waiting" && <WaitingForApproval service="Xero" error={state.error} onCancel={link.cancel} />}

      {view === "idle" && (
        <NotLinked
          intro="Connect your Xero account to automatically import contacts, invoices, employees, and payroll data."
          otherLinked={quickBooksLinked}
          notice="Only one accounting integration can be active at a time. Disconnect QuickBooks above to connect Xero."
          connectLabel="Connect to Xero"
          connectClass="accounting-connect--xero"
          onConnect={() => void link.connect()}
          error={state.error}
        />
      )}
    </article>
  );
}
