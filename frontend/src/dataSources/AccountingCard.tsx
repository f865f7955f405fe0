// An accounting service's card on the Connections tab: the link's status and
// account, Sync Now with its results, the waiting box while the user approves
// access in the browser, and the connect button. The provider hands in its
// texts and records.
import { linkCardView, linkStatusLabel, type AccountingProvider } from "./accountingLink";
import type { AccountingLink } from "./useAccountingLink";
import {
  LinkedAccount, LinkedActions, LoadingStatus, NotLinked, StatusBadge, SyncFailure, SyncResults, WaitingForApproval,
  WhatGetsSynced,
} from "./accountingParts";
import "./accounting.css";

export function AccountingCard<C, R extends { errors: string[] }>({ provider, link, otherLinked, onDisconnect }: {
  provider: AccountingProvider<C, R>;
  link: AccountingLink<C, R>;
  /** Only one accounting service is linked at a time. */
  otherLinked: boolean;
  /** Opens the disconnect dialog for this service. */
  onDisconnect: () => void;
}) {
  const { state } = link;
  const { card, service } = provider;
  const view = linkCardView(state);
  const status = linkStatusLabel(state, card.crossWhileLoading);
  return (
    <article className="card accounting-card" aria-label={card.title} data-testid={card.testId}>
      <header className="accounting-card__head">
        {"image" in card.logo
          ? <img className="accounting-card__logo" src={card.logo.image} alt="" width={40} height={40} />
          : <span className={`accounting-card__logo ${card.logo.className}`} aria-hidden="true">{card.logo.text}</span>}
        <div className="accounting-card__titles">
          <h2 className="accounting-card__title">{card.title}</h2>
          <p className="accounting-card__subtitle">{card.subtitle}</p>
        </div>
        {status !== null && <StatusBadge connected={status === "Connected"} label={status} />}
      </header>

      {view === "loading" && <LoadingStatus service={service} />}

      {view === "connected" && state.connection !== null && (
        <>
          <LinkedAccount {...card.account(state.connection)} />
          <LinkedActions
            syncing={state.syncing}
            synced={state.syncResult !== null}
            disconnecting={state.disconnecting}
            disconnectClass={card.disconnectClass}
            onSync={() => void link.syncNow()}
            onDisconnect={onDisconnect}
          />
          {state.syncResult !== null && (
            <SyncResults tiles={card.tiles(state.syncResult)} total={card.total(state.syncResult)} errors={state.syncResult.errors} />
          )}
          {state.syncError && <SyncFailure message={state.syncError} />}
          <WhatGetsSynced kinds={card.whatGetsSynced} />
        </>
      )}

      {view === "waiting" && <WaitingForApproval service={service} error={state.connectError} onCancel={link.cancel} />}

      {view === "idle" && (
        <NotLinked
          intro={card.intro}
          otherLinked={otherLinked}
          notice={card.otherLinkedNotice}
          connectLabel={card.connectLabel}
          connectClass={card.connectClass}
          onConnect={() => void link.connect()}
          error={state.connectError}
        />
      )}
    </article>
  );
}
