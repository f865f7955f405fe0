// The sign-in through a service's consent page in the browser, for any accounting
// service its provider description names (accountingLink.ts): the start command's
// address opened only once the outcome events are subscribed, and those events
// heard only while waiting. The Data Sources cards and onboarding's data-source
// step both sign in through it.
import { useEffect, useRef } from "react";
import { call } from "../ipc/commands";
import { listenTo } from "../ipc/events";
import { rejectionText } from "../ipc/rejection";
import type { CommandAnswering, EventCarrying } from "./accountingLink";

/** Calls an argument-less command whose answer the provider's type has already checked. */
export const ask = <T,>(name: CommandAnswering<T>): Promise<T> =>
  (call as (command: string) => Promise<unknown>)(name) as Promise<T>;

/**
 * The outcome events are heard only while `waiting`; a success that comes later (after Cancel)
 * is not taken up. Returns the sign-in, which opens the consent page only once both events are
 * subscribed, so that a quick approval cannot come back before anyone listens.
 */
export function useConsentSignIn<C>({
  waiting, events, onSuccess, onError,
}: {
  waiting: boolean;
  /** The service's outcome events (its provider description's). */
  events: { success: EventCarrying<C>; error: EventCarrying<string> };
  /** Called at most once per wait. */
  onSuccess: (payload: C) => void;
  onError: (message: string) => void;
}) {
  // The handlers as last rendered; a new one does not restart the listeners.
  const handlers = useRef({ onSuccess, onError });
  handlers.current = { onSuccess, onError };
  const listening = useRef<(() => void) | null>(null);

  const { success: successEvent, error: errorEvent } = events;
  useEffect(() => {
    if (!waiting) return;
    let active = true;
    const subscriptions = [
      listenTo(successEvent, ({ payload }) => {
        if (!active) return;
        active = false;
        handlers.current.onSuccess(payload as C);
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
