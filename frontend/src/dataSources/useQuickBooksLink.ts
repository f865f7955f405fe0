// The QuickBooks card's state and actions: the stored connection read when the
// page opens, the sign-in in the browser and its outcome events, the full sync
// (started by itself right after a connection), and disconnecting.
import { useCallback, useEffect, useReducer, useRef } from "react";
import type { QboSyncResult } from "../ipc/commands.generated";
import { listenTo } from "../ipc/events";
import { CommandClient } from "../lib/commandClient";
import { DesktopCommands } from "../lib/desktopCommands";
import { rejectionText } from "../onboarding/dataSource";
import { useDataStatus } from "../session/stores";
import { disconnectService, type DisconnectChoice } from "./DisconnectDialog";
import { initialQboCardState, qboCardReducer } from "./quickBooks";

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
  // Called once the outcome events are subscribed: the consent page opens only then, so that a
  // quick approval cannot come back before anyone listens.
  const listening = useRef<(() => void) | null>(null);

  useEffect(() => {
    let live = true;
    CommandClient.getQboConnectionStatus()
      .then((connection) => live && dispatch({ type: "status-loaded", connection }))
      .catch(() => live && dispatch({ type: "status-loaded", connection: null }));
    return () => {
      live = false;
    };
  }, []);

  const sync = useCallback(async (fresh: boolean) => {
    dispatch({ type: "sync-start", fresh });
    try {
      const result = await CommandClient.qboSyncNow<QboSyncResult>();
      dispatch({ type: "synced", result });
      void refreshProfile();
    } catch (reason) {
      dispatch({ type: "sync-failed", message: rejectionText(reason) });
    }
  }, [refreshProfile]);

  // The outcome events count only while the card waits for them.
  const waiting = state.phase === "waiting";
  useEffect(() => {
    if (!waiting) return;
    let active = true;
    const subscriptions = [
      listenTo("qbo-auth-success", ({ payload }) => {
        if (!active) return;
        active = false;
        dispatch({ type: "auth-success", connection: payload });
        callbacks.current.onConnected();
        void sync(false);
      }),
      listenTo("qbo-auth-error", ({ payload }) => {
        if (active) dispatch({ type: "auth-error", message: String(payload) });
      }),
    ];
    void Promise.allSettled(subscriptions).then(() => {
      listening.current?.();
      listening.current = null;
    });
    return () => {
      active = false;
      for (const s of subscriptions) void s.then((unlisten) => unlisten()).catch(() => undefined);
    };
  }, [waiting, sync]);

  const connect = async () => {
    dispatch({ type: "connect-start" });
    let authUrl: string;
    try {
      authUrl = (await CommandClient.startQboAuth()).auth_url;
    } catch (reason) {
      dispatch({ type: "connect-failed", message: rejectionText(reason) });
      return;
    }
    const heard = new Promise<void>((resolve) => {
      listening.current = resolve;
    });
    dispatch({ type: "waiting" });
    await heard;
    try {
      await DesktopCommands.openUrl(authUrl);
    } catch (reason) {
      dispatch({ type: "connect-failed", message: rejectionText(reason) });
    }
  };

  const disconnect = async (choice: DisconnectChoice) => {
    dispatch({ type: "disconnect-start" });
    const outcome = await disconnectService(CommandClient.disconnectQbo, choice);
    if (!outcome.unlinked) {
      dispatch({ type: "disconnect-failed" });
      return;
    }
    dispatch({ type: "disconnected" });
    if (outcome.cleared) {
      callbacks.current.onDataCleared();
      void refreshProfile();
    }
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
