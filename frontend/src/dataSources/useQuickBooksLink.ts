// The QuickBooks card's state and actions: the stored connection read when the
// page opens, the sign-in in the browser and its outcome events, the full sync
// (started by itself right after a connection), and disconnecting.
import { useCallback, useReducer, useRef } from "react";
import { call } from "../ipc/commands";
import { useDataStatus } from "../session/stores";
import type { DisconnectChoice } from "./DisconnectDialog";
import { initialQboCardState, qboCardReducer } from "./quickBooks";
import { disconnectAccount, runSync, useConsentSignIn, useStoredConnection } from "./useAccountingLink";

export function useQuickBooksLink({ onConnected, onDataCleared }: {
  /** The back end drops the other accounting link when it stores this one. */
  onConnected: () => void;
  /** "Disconnect & Delete Data" emptied the imports and records. */
  onDataCleared: () => void;
}) {
  const [state, dispatch] = useReducer(qboCardReducer, initialQboCardState);
  const refreshProfile = useDataStatus((s) => s.refresh);
  // The page's callbacks as last rendered; they do not restart the listeners.
  const callbacks = useRef({ onConnected, onDataCleared });
  callbacks.current = { onConnected, onDataCleared };
  useStoredConnection(() => call("get_qbo_connection_status"), (connection) => dispatch({ type: "status-loaded", connection }));

  const sync = useCallback(async (fresh: boolean) => {
    dispatch({ type: "sync-start", fresh });
    await runSync(
      () => call("qbo_sync_now"),
      (result) => {
        dispatch({ type: "synced", result });
        void refreshProfile();
      },
      (message) => dispatch({ type: "sync-failed", message }),
    );
  }, [refreshProfile]);

  const signIn = useConsentSignIn({
    waiting: state.phase === "waiting",
    successEvent: "qbo-auth-success",
    errorEvent: "qbo-auth-error",
    onSuccess: (connection) => {
      dispatch({ type: "auth-success", connection });
      callbacks.current.onConnected();
      void sync(false);
    },
    onError: (message) => dispatch({ type: "auth-error", message }),
  });

  const connect = async () => {
    dispatch({ type: "connect-start" });
    const failed = (message: string) => dispatch({ type: "connect-failed", message });
    await signIn(() => call("start_qbo_auth"), {
      startFailed: failed,
      wait: () => dispatch({ type: "waiting" }),
      openFailed: failed,
    });
  };

  const disconnect = async (choice: DisconnectChoice) => {
    dispatch({ type: "disconnect-start" });
    await disconnectAccount(() => call("disconnect_qbo"), choice, {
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
    /** The other accounting service was linked on this page. */
    forget: useCallback(() => dispatch({ type: "forget" }), []),
  };
}

export type QuickBooksLink = ReturnType<typeof useQuickBooksLink>;
