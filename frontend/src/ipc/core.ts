// The page's two bridges to the back end: `invoke` for commands and `listen`
// for events. In the app window the host injects a script-message channel;
// in a plain browser (the test host on 127.0.0.1) the same calls travel as
// HTTP POSTs and events arrive as Server-Sent Events.
import { rejectionText } from "./rejection";

export type EventCallback<T> = (event: { event: string; id: number; payload: T }) => void;
export type UnlistenFn = () => Promise<void>;

interface WebKitChannel {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, WebKitChannel | undefined> };
    __VANTREL_IPC__?: IpcRuntime;
  }
}

interface IpcRuntime {
  /** Called by the host for every event delivered to a registered handler. */
  runCallback(handler: number, event: { event: string; id: number; payload: unknown }): void;
}

type Transport = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

const callbacks = new Map<number, EventCallback<unknown>>();
let nextCallback = 1;

function runtime(): IpcRuntime {
  if (!window.__VANTREL_IPC__) {
    window.__VANTREL_IPC__ = {
      runCallback(handler, event) {
        callbacks.get(handler)?.(event);
      },
    };
  }
  return window.__VANTREL_IPC__;
}

function webkitTransport(channel: WebKitChannel): Transport {
  return async (cmd, args) => {
    let reply: unknown;
    try {
      reply = await channel.postMessage({ cmd, args });
    } catch (reason) {
      // The host answers failures as an Error whose message is the command's text.
      throw rejectionText(reason);
    }
    return typeof reply === "string" ? JSON.parse(reply) : null;
  };
}

function httpTransport(): Transport {
  // One id per loaded page, so a reload never receives the old page's events.
  const page = globalThis.crypto?.randomUUID?.() ?? `${Date.now()}-${Math.random()}`;
  let events: EventSource | null = null;
  const ensureEvents = () => {
    if (events) return;
    events = new EventSource(`/ipc/events?page=${encodeURIComponent(page)}`);
    events.onmessage = (message) => {
      const data = JSON.parse(message.data) as { handler: number; event: string; id: number; payload: unknown };
      runtime().runCallback(data.handler, { event: data.event, id: data.id, payload: data.payload });
    };
  };
  return async (cmd, args) => {
    if (cmd === "plugin:event|listen") ensureEvents();
    const response = await fetch("/ipc/invoke", {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Vantrel-Page": page },
      credentials: "same-origin",
      body: JSON.stringify({ cmd, args }),
    });
    const body = await response.text();
    if (!response.ok) throw (JSON.parse(body) as { error: string }).error;
    return body.length ? JSON.parse(body) : null;
  };
}

let transport: Transport | null = null;

function currentTransport(): Transport {
  if (!transport) {
    const channel = window.webkit?.messageHandlers?.vantrel;
    transport = channel ? webkitTransport(channel) : httpTransport();
  }
  return transport;
}

/** Test seam: replaces the transport (unit tests run without a back end). */
export function setTransportForTests(next: Transport | null): void {
  transport = next;
}

/**
 * Calls a back-end command. Resolves with the command's value decoded from
 * JSON (null when it has none); rejects with the command's error text as a
 * plain string. Properties whose value is undefined are left out.
 */
export function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
  _options?: unknown,
): Promise<T> {
  return currentTransport()(cmd, JSON.parse(JSON.stringify(args ?? {}))) as Promise<T>;
}

/**
 * Subscribes to a back-end event. Resolves with a function that removes the
 * subscription (locally first, so no handler call follows it).
 */
export async function listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  runtime();
  const id = nextCallback++;
  callbacks.set(id, handler as EventCallback<unknown>);
  let eventId: number;
  try {
    eventId = await invoke<number>("plugin:event|listen", { event, target: { kind: "Any" }, handler: id });
  } catch (reason) {
    callbacks.delete(id);
    throw reason;
  }
  return async () => {
    callbacks.delete(id);
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}

/**
 * A page-side channel for commands that report progress (the updater's
 * download): registers the handler like an event callback and returns the
 * argument value that names it to the host. The handler may be omitted when
 * nobody watches the progress; the channel still has to exist.
 */
export function createChannel(handler: (message: unknown) => void = () => {}): string {
  runtime();
  const id = nextCallback++;
  callbacks.set(id, (event) => handler(event.payload));
  return `__CHANNEL__:${id}`;
}
