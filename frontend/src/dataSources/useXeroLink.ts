// The Xero card's actions: the stored link read when the page opens, the
// authorisation (start, open the consent page, hear the outcome events only
// while waiting), the sync, and the disconnection.
import { useCallback, useReducer, useRef } from "react";
import { call } from "../ipc/commands";
import { useDataStatus } from "../session/stores";
import type { DisconnectChoice } from "./DisconnectDialog";
import { disconnectAccount, runSync, useConsentSignIn, useStoredConnection } from "./useAccountingLink";
import { initialXeroCardState, xeroCardReducer } from "./xeroLink";

export function useXeroLink({ onLinked, onDataCleared }: {
  /** Xero was linked here: the back end has dropped any QuickBooks link. */
  onLinked: () => void;
  /** The records were cleared along with the link. */
  onDataCleared: () => void;
}) {
  const [state, dispatch] = useReducer(xeroCardReducer, initialXeroCardState);
  const refreshProfile = useDataStatus((s) => s.refresh);
  // The page's callbacks as last rendered; a new one does not restart the listeners.
  const callbacks = useRef({ onLinked, onDataCleared });
  callbacks.current = { onLinked, onDataCleared };
  useStoredConnection(() => call("get_xero_connection_status"), (connection) => dispatch({ type: "status-loaded", connection }));

  const sync = useCallback(async () => {
    dispatch({ type: "sync-started" });
    await runSync(
      () => call("xero_sync_now"),
      (result) => {
        dispatch({ type: "synced", result });
        void refreshProfile();
      },
      (message) => dispatch({ type: "sync-failed", message }),
    );
  }, [refreshProfile]);

  const signIn = useConsentSignIn({
    waiting: state.phase === "waiting",
    successEvent: "xero-auth-success",
    errorEvent: "xero-auth-error",
    onSuccess: (connection) => {
      dispatch({ type: "auth-success", connection });
      callbacks.current.onLinked();
      void sync();
    },
    onError: (message) => dispatch({ type: "auth-error", message }),
  });

  const connect = async () => {
    dispatch({ type: "start" });
    await signIn(() => call("start_xero_auth"), {
      startFailed: (message) => dispatch({ type: "start-failed", message }),
      wait: () => dispatch({ type: "waiting" }),
      openFailed: (message) => dispatch({ type: "open-failed", message }),
    });
  };

  // Failures are not shown: a failed unlink leaves the card as it was.
  const disconnect = async (choice: DisconnectChoice) => {
    dispatch({ type: "disconnect-started" });
    await disconnectAccount(() => call("disconnect_xero"), choice, {
      unlinked: () => dispatch({ type: "disconnected" }),
      failed: () => dispatch({ type: "disconnect-ended" }),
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
    sync,
    disconnect,
    /** The other service was linked on this page. */
    forget: useCallback(() => dispatch({ type: "forget" }), []),
  };
}

export type XeroLink = ReturnType<typeof useXeroLink>;
