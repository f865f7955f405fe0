import { CheckCircle2 } from "lucide-react";
import { useEffect, useReducer, useRef } from "react";
import { listenTo } from "../ipc/events";
import { call } from "../ipc/commands";
import { rejectionText } from "../ipc/rejection";
import type { QboConnectionInfo, XeroConnectionInfo } from "../ipc/commands.generated";
import { Spinner } from "../ui/Spinner";
import {
  authEvents,
  countsFromSync,
  dataSourceReducer,
  initialDataSourceState,
  serviceName,
  type Provider,
} from "./dataSource";

type AuthPayload = Partial<XeroConnectionInfo & QboConnectionInfo>;

export function DataSourceStep({ onFinish, onBack }: { onFinish: () => void; onBack: () => void }) {
  const [state, dispatch] = useReducer(dataSourceReducer, initialDataSourceState);
  const { provider, status, error, connectedName, counts } = state;
  const name = serviceName(provider);
  // Called once the chosen service's events are subscribed: the browser opens only then, so
  // that a quick approval cannot come back before anyone listens.
  const listening = useRef<(() => void) | null>(null);

  // On entry: a service linked earlier shows as connected at once.
  useEffect(() => {
    let live = true;
    void (async () => {
      const xero = await call("get_xero_connection_status").catch(() => null);
      if (xero) {
        if (live) dispatch({ type: "already-connected", provider: "xero", name: xero.tenant_name });
        return;
      }
      const qbo = await call("get_qbo_connection_status").catch(() => null);
      if (qbo && live) dispatch({ type: "already-connected", provider: "quickbooks", name: qbo.company_name });
    })();
    return () => {
      live = false;
    };
  }, []);

  // Listen to the chosen service's two events only while waiting for it.
  useEffect(() => {
    if (status !== "waiting" || provider === null) return;
    const events = authEvents[provider];
    let active = true;
    const onSuccess = async (payload: AuthPayload) => {
      if (!active) return;
      const connected = provider === "xero" ? payload.tenant_name : payload.company_name;
      dispatch({ type: "auth-success", name: connected ?? "" });
      try {
        const result = provider === "xero"
          ? await call("xero_sync_now")
          : await call("qbo_sync_now");
        dispatch({ type: "synced", counts: countsFromSync(provider, result) });
      } catch {
        dispatch({ type: "synced", counts: null });
      }
    };
    const subscriptions = [
      listenTo(events.success, (e) => void onSuccess(e.payload)),
      listenTo(events.error, (e) => {
        if (active) dispatch({ type: "auth-error", message: String(e.payload) });
      }),
    ];
    void Promise.allSettled(subscriptions).then(() => {
      listening.current?.();
      listening.current = null;
    });
    return () => {
      active = false;
      for (const s of subscriptions) void s.then((unlisten) => unlisten()).catch(() => {});
    };
  }, [status, provider]);

  const connect = async (chosen: Provider) => {
    dispatch({ type: "start", provider: chosen });
    let authUrl: string;
    try {
      const answer = chosen === "xero" ? await call("start_xero_auth") : await call("start_qbo_auth");
      authUrl = answer.auth_url;
    } catch (reason) {
      dispatch({ type: "start-failed", message: rejectionText(reason) });
      return;
    }
    const heard = new Promise<void>((resolve) => {
      listening.current = resolve;
    });
    dispatch({ type: "waiting" });
    await heard;
    try {
      await call("plugin:opener|open_url", { url: authUrl });
    } catch (reason) {
      dispatch({ type: "open-failed", message: rejectionText(reason) });
    }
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
            <button type="button" className="choice-card service-card service-card--xero" onClick={() => void connect("xero")}>
              <span className="service-card__logo service-card__logo--xero" aria-hidden="true">xero</span>
              <span className="service-card__name">Xero</span>
              <span className="service-card__action">Connect to Xero</span>
            </button>
            <button type="button" className="choice-card service-card service-card--qbo" onClick={() => void connect("quickbooks")}>
              <img className="service-card__logo" src="/quickbooks.svg" alt="" width={44} height={44} />
              <span className="service-card__name">QuickBooks</span>
              <span className="service-card__action">Connect to QBO</span>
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
            <button type="button" className="btn btn--primary btn--block btn--large" onClick={onFinish}>Continue</button>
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
