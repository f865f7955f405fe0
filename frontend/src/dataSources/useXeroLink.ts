// The Xero card's actions: the stored link read when the page opens, the
// authorisation (start, open the consent page, hear the outcome events only
// while waiting), the sync, and the disconnection.
import { useCallback, useEffect, useReducer, useRef } from "react";
import { listenTo } from "../ipc/events";
import { CommandClient } from "../lib/commandClient";
import { DesktopCommands } from "../lib/desktopCommands";
import type { XeroSyncResult } from "../lib/types";
import { rejectionText } from "../onboarding/dataSource";
import { useDataStatus } from "../session/stores";
import { disconnectService, type DisconnectChoice } from "./DisconnectDialog";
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
  // Called once the outcome events are subscribed: the consent page opens only then, so that
  // a quick approval cannot come back before anyone listens.
  const listening = useRef<(() => void) | null>(null);

  useEffect(() => {
    let live = true;
    CommandClient.getXeroConnectionStatus()
      .catch(() => null)
      .then((connection) => {
        if (live) dispatch({ type: "status-loaded", connection });
      });
    return () => {
      live = false;
    };
  }, []);

  const sync = useCallback(async () => {
    dispatch({ type: "sync-started" });
    try {
      const result = await CommandClient.xeroSyncNow<XeroSyncResult>();
      dispatch({ type: "synced", result });
      void refreshProfile();
    } catch (reason) {
      dispatch({ type: "sync-failed", message: rejectionText(reason) });
    }
  }, [refreshProfile]);

  // Subscribed only while waiting; a success that comes later (after Cancel) is not taken up.
  useEffect(() => {
    if (state.phase !== "waiting") return;
    let active = true;
    const subscriptions = [
      listenTo("xero-auth-success", (e) => {
        if (!active) return;
        active = false;
        dispatch({ type: "auth-success", connection: e.payload });
        callbacks.current.onLinked();
        void sync();
      }),
      listenTo("xero-auth-error", (e) => {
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
  }, [state.phase, sync]);

  const connect = async () => {
    dispatch({ type: "start" });
    let authUrl: string;
    try {
      authUrl = (await CommandClient.startXeroAuth()).auth_url;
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
      await DesktopCommands.openUrl(authUrl);
    } catch (reason) {
      dispatch({ type: "open-failed", message: rejectionText(reason) });
    }
  };

  // Failures are not shown: a failed unlink leaves the card as it was.
  const disconnect = async (choice: DisconnectChoice) => {
    dispatch({ type: "disconnect-started" });
    const done = await disconnectService(CommandClient.disconnectXero, choice);
    dispatch({ type: done.unlinked ? "disconnected" : "disconnect-ended" });
    if (done.cleared) {
      callbacks.current.onDataCleared();
      void refreshProfile();
    }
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
