// What the Xero and QuickBooks links do alike: read the stored connection when
// the page opens, sign in through the consent page in the browser, sync, and
// disconnect.
import { useEffect, useRef } from "react";
import type { EventName, EventPayloads } from "../ipc/commands.generated";
import { listenTo } from "../ipc/events";
import { call } from "../ipc/commands";
import { rejectionText } from "../onboarding/dataSource";
import { disconnectService, type DisconnectChoice } from "./DisconnectDialog";

/** Reads the stored connection once; a failed read counts as no connection. */
export function useStoredConnection<C>(read: () => Promise<C | null>, loaded: (connection: C | null) => void) {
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

/**
 * The outcome events are heard only while `waiting`; a success that comes later (after Cancel)
 * is not taken up. Returns the sign-in, which opens the consent page only once both events are
 * subscribed, so that a quick approval cannot come back before anyone listens.
 */
export function useConsentSignIn<S extends EventName, E extends EventName>({
  waiting, successEvent, errorEvent, onSuccess, onError,
}: {
  waiting: boolean;
  successEvent: S;
  errorEvent: E;
  /** Called at most once per wait. */
  onSuccess: (payload: EventPayloads[S]) => void;
  onError: (message: string) => void;
}) {
  // The handlers as last rendered; a new one does not restart the listeners.
  const handlers = useRef({ onSuccess, onError });
  handlers.current = { onSuccess, onError };
  const listening = useRef<(() => void) | null>(null);

  useEffect(() => {
    if (!waiting) return;
    let active = true;
    const subscriptions = [
      listenTo(successEvent, ({ payload }) => {
        if (!active) return;
        active = false;
        handlers.current.onSuccess(payload);
      }),
      listenTo(errorEvent, ({ payload }) => {
        if (active) handlers.current.onError(String(payload));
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
  }, [waiting, successEvent, errorEvent]);

  return async (startAuth: () => Promise<{ auth_url: string }>, steps: {
    startFailed: (message: string) => void;
    /** Puts the card into its waiting state, which subscribes the outcome events. */
    wait: () => void;
    openFailed: (message: string) => void;
  }) => {
    let authUrl: string;
    try {
      authUrl = (await startAuth()).auth_url;
    } catch (reason) {
      steps.startFailed(rejectionText(reason));
      return;
    }
    const heard = new Promise<void>((resolve) => {
      listening.current = resolve;
    });
    steps.wait();
    await heard;
    try {
      await call("plugin:opener|open_url", { url: authUrl });
    } catch (reason) {
      steps.openFailed(rejectionText(reason));
    }
  };
}

/** Runs one sync; its result or failure goes to the card. */
export async function runSync<R>(syncNow: () => Promise<R>, synced: (result: R) => void, failed: (message: string) => void) {
  try {
    synced(await syncNow());
  } catch (reason) {
    failed(rejectionText(reason));
  }
}

/** Unlinks, and clears the records too if the user chose so. A failed unlink clears nothing. */
export async function disconnectAccount(unlink: () => Promise<unknown>, choice: DisconnectChoice, steps: {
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
