// An accounting link's actions, for either service: the stored connection
// read when the page opens, the sign-in through the consent page in the
// browser (consentSignIn.ts, its outcome events heard only while waiting), the
// sync, and the disconnection.
import { useCallback, useEffect, useMemo, useReducer, useRef } from "react";
import { rejectionText } from "../ipc/rejection";
import { useDataStatus } from "../session/stores";
import { initialLinkCardState, linkCardReducer, type AccountingProvider, type LinkCardState } from "./accountingLink";
import { ask, useConsentSignIn } from "./consentSignIn";
import { disconnectService, type DisconnectChoice } from "./DisconnectDialog";

export interface AccountingLink<C, R> {
  state: LinkCardState<C, R>;
  connect: () => Promise<void>;
  cancel: () => void;
  syncNow: () => Promise<void>;
  disconnect: (choice: DisconnectChoice) => Promise<void>;
  /** The other accounting service was linked on this page. */
  forget: () => void;
}

export function useAccountingLink<C, R>(provider: AccountingProvider<C, R>, { onLinked, onDataCleared }: {
  /** This service was linked here: the back end has dropped the other one's link. */
  onLinked: () => void;
  /** "Disconnect & Delete Data" emptied the imports and records. */
  onDataCleared: () => void;
}): AccountingLink<C, R> {
  const reducer = useMemo(() => linkCardReducer<C, R>(provider), [provider]);
  const [state, dispatch] = useReducer(reducer, initialLinkCardState<C, R>());
  const refreshProfile = useDataStatus((s) => s.refresh);
  // The page's callbacks as last rendered; a new one does not restart the listeners.
  const callbacks = useRef({ onLinked, onDataCleared });
  callbacks.current = { onLinked, onDataCleared };
  const { commands, events } = provider;
  useStoredConnection(() => ask<C | null>(commands.status), (connection) => dispatch({ type: "status-loaded", connection }));

  const sync = useCallback(async (fresh: boolean) => {
    dispatch({ type: "sync-start", fresh });
    await runSync(
      () => ask<R>(commands.sync),
      (result) => {
        dispatch({ type: "synced", result });
        void refreshProfile();
      },
      (message) => dispatch({ type: "sync-failed", message }),
    );
  }, [refreshProfile, commands.sync]);

  const signIn = useConsentSignIn<C>({
    waiting: state.phase === "waiting",
    events,
    onSuccess: (connection) => {
      dispatch({ type: "auth-success", connection });
      callbacks.current.onLinked();
      void sync(!provider.syncOutlivesLink);
    },
    onError: (message) => dispatch({ type: "auth-error", message }),
  });

  const connect = async () => {
    dispatch({ type: "connect-start" });
    const failed = (message: string) => dispatch({ type: "connect-failed", message });
    await signIn(() => ask<{ auth_url: string }>(commands.start), {
      startFailed: failed,
      wait: () => dispatch({ type: "waiting" }),
      openFailed: failed,
    });
  };

  // Failures are not shown: a failed unlink leaves the card as it was.
  const disconnect = async (choice: DisconnectChoice) => {
    dispatch({ type: "disconnect-start" });
    await disconnectAccount(() => ask<null>(commands.disconnect), choice, {
      unlinked: () => dispatch({ type: "disconnected" }),
      failed: () => dispatch({ type: "disconnect-failed" }),
      cleared: () => {
        callbacks.current.onDataCleared();
        void refreshProfile();
      },
    });
  };

  return {
    state,
    connect,
    cancel: () => dispatch({ type: "cancel" }),
    syncNow: () => sync(true),
    disconnect,
    forget: useCallback(() => dispatch({ type: "forget" }), []),
  };
}

/** Reads the stored connection once; a failed read counts as no connection. */
function useStoredConnection<C>(read: () => Promise<C | null>, loaded: (connection: C | null) => void) {
  const steps = useRef({ read, loaded });
  useEffect(() => {
    let live = true;
    steps.current.read()
      .catch(() => null)
      .then((connection) => {
        if (live) steps.current.loaded(connection);
      });
    return () => {
      live = false;
    };
  }, []);
}

/** Runs one sync; its result or failure goes to the card. */
async function runSync<R>(syncNow: () => Promise<R>, synced: (result: R) => void, failed: (message: string) => void) {
  try {
    synced(await syncNow());
  } catch (reason) {
    failed(rejectionText(reason));
  }
}

/** Unlinks, and clears the records too if the user chose so. A failed unlink clears nothing. */
async function disconnectAccount(unlink: () => Promise<unknown>, choice: DisconnectChoice, steps: {
  unlinked: () => void;
  failed: () => void;
  cleared: () => void;
}) {
  const done = await disconnectService(unlink, choice);
  if (!done.unlinked) {
    steps.failed();
    return;
  }
  steps.unlinked();
  if (done.cleared) steps.cleared();
}
