// Onboarding's data-source step: a service's card signs in through the same
// consent flow as the Data Sources cards, driven by the same provider
// descriptions (../dataSources/accountingLink.ts); the step keeps its own states
// and texts (dataSource.ts).
import { CheckCircle2 } from "lucide-react";
import { useEffect, useReducer, type Dispatch } from "react";
import type { QboSyncResult, XeroSyncResult } from "../ipc/commands.generated";
import { quickBooksProvider, xeroProvider, type AccountingProvider } from "../dataSources/accountingLink";
import { ask, useConsentSignIn } from "../dataSources/consentSignIn";
import { Spinner } from "../ui/Spinner";
import {
  countsFromSync,
  dataSourceReducer,
  initialDataSourceState,
  serviceName,
  type DataSourceAction,
  type Provider,
  type SyncCounts,
} from "./dataSource";

/** The name of the account a service is linked to, or null when it is not (or cannot say). */
async function linkedName<C, R>(provider: AccountingProvider<C, R>): Promise<string | null> {
  const connection = await ask<C | null>(provider.commands.status).catch(() => null);
  return connection ? provider.card.account(connection).name : null;
}

/**
 * Connecting one service from the step: its consent sign-in, heard while the step waits for it,
 * then the first sync, whose counts the step shows (none when the sync fails).
 */
function useServiceConnect<C, R>(
  provider: AccountingProvider<C, R>,
  waiting: boolean,
  counts: (result: R) => SyncCounts,
  dispatch: Dispatch<DataSourceAction>,
) {
  const signIn = useConsentSignIn<C>({
    waiting,
    events: provider.events,
    onSuccess: (connection) => {
      dispatch({ type: "auth-success", name: provider.card.account(connection).name });
      void ask<R>(provider.commands.sync).then(
        (result) => dispatch({ type: "synced", counts: counts(result) }),
        () => dispatch({ type: "synced", counts: null }),
      );
    },
    onError: (message) => dispatch({ type: "auth-error", message }),
  });
  return () => signIn(() => ask<{ auth_url: string }>(provider.commands.start), {
    startFailed: (message) => dispatch({ type: "start-failed", message }),
    wait: () => dispatch({ type: "waiting" }),
    openFailed: (message) => dispatch({ type: "open-failed", message }),
  });
}

export function DataSourceStep({ onFinish, onBack }: { onFinish: () => void; onBack: () => void }) {
  const [state, dispatch] = useReducer(dataSourceReducer, initialDataSourceState);
  const { provider, status, error, connectedName, counts } = state;
  const name = serviceName(provider);
  const waitingFor = status === "waiting" ? provider : null;
  const connectTo: Record<Provider, () => Promise<void>> = {
    xero: useServiceConnect(xeroProvider, waitingFor === "xero", (r: XeroSyncResult) => countsFromSync("xero", r), dispatch),
    quickbooks: useServiceConnect(
      quickBooksProvider, waitingFor === "quickbooks", (r: QboSyncResult) => countsFromSync("quickbooks", r), dispatch,
    ),
  };

  // On entry: a service linked earlier shows as connected at once.
  useEffect(() => {
    let live = true;
    void (async () => {
      const xero = await linkedName(xeroProvider);
      if (xero !== null) {
        if (live) dispatch({ type: "already-connected", provider: "xero", name: xero });
        return;
      }
      const qbo = await linkedName(quickBooksProvider);
      if (qbo !== null && live) dispatch({ type: "already-connected", provider: "quickbooks", name: qbo });
    })();
    return () => {
      live = false;
    };
  }, []);

  const connect = async (chosen: Provider) => {
    dispatch({ type: "start", provider: chosen });
    await connectTo[chosen]();
  };

  return (
    <div className="wizard-panel">
      <h1 className="wizard-panel__title">Connect your accounting software</h1>
      <p className="wizard-panel__text">
        Vantrel syncs with your accounting software to automatically import your financial data, so your dashboard is always up to date.
      </p>

      {status === "idle" && (
        <>
          <div className="service-cards">
            {/* The step opens on its first choice, as every step of the wizard does. */}
            <button type="button" className="choice-card service-card service-card--xero" autoFocus onClick={() => void connect("xero")}>
              <span className="service-card__logo service-card__logo--xero" aria-hidden="true">xero</span>
              <span className="service-card__name">Xero</span>
              <span className="service-card__action">Connect to Xero</span>
            </button>
            <button type="button" className="choice-card service-card service-card--qbo" onClick={() => void connect("quickbooks")}>
              <img className="service-card__logo" src="/quickbooks.svg" alt="" width={44} height={44} />
              <span className="service-card__name">QuickBooks</span>
              <span className="service-card__action">Connect to QuickBooks</span>
            </button>
          </div>
          {error && <p className="wizard-error" role="alert">{error}</p>}
        </>
      )}

      {status === "waiting" && (
        <div className="service-status">
          <Spinner size={28} />
          <p className="service-status__title">Waiting for {name} authorisation...</p>
          <p className="wizard-panel__text">
            A browser window has opened for you to sign in to {name}. Once you approve access, Vantrel will connect automatically.
          </p>
          <button type="button" className="link-button" onClick={() => dispatch({ type: "cancel" })}>Cancel</button>
          {error && <p className="wizard-error" role="alert">{error}</p>}
        </div>
      )}

      {status === "syncing" && (
        <div className="service-status">
          <Spinner size={28} />
          <p className="service-status__title">Syncing your data from {name}...</p>
          <p className="wizard-panel__text">Importing contacts, invoices, and bills so your dashboard is ready.</p>
        </div>
      )}

      {status === "connected" && (
        <>
          <div className="service-connected">
            <CheckCircle2 size={28} className="service-connected__icon" aria-hidden="true" />
            <p className="service-connected__title">Connected to {name}</p>
            {connectedName && <p className="service-connected__name">{connectedName}</p>}
            {counts && (
              <dl className="service-connected__counts">
                {([
                  ["Contacts", counts.contacts],
                  ["Invoices", counts.invoices],
                  ["Bills", counts.bills],
                  ["Bank Accounts", counts.bank_accounts],
                ] as const).map(([caption, n]) => (
                  <div key={caption} className="service-connected__count">
                    <dd>{n}</dd>
                    <dt>{caption}</dt>
                  </div>
                ))}
              </dl>
            )}
          </div>
          <div className="wizard-panel__buttons">
            <button type="button" className="btn btn--primary btn--block btn--large" autoFocus onClick={onFinish}>Continue</button>
          </div>
          <button type="button" className="link-button" onClick={onBack}>Back</button>
        </>
      )}

      {status !== "connected" && (
        <div className="wizard-panel__buttons">
          <button type="button" className="btn btn--secondary btn--large" onClick={onBack}>Back</button>
          <button type="button" className="btn btn--ghost btn--large" onClick={onFinish}>Skip for now</button>
        </div>
      )}

      <p className="wizard-panel__footnote">You can connect or change this anytime in Settings → Data Sources.</p>
    </div>
  );
}
