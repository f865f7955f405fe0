// One model download driven from the settings card: the three download events
// and the command's own answer, folded into one outcome. A failure can arrive
// both as the error event and as the command's rejection; the first one wins
// and the other is dropped, so it is reported once.
import type { EventPayloads } from "../ipc/commands.generated";
import type { EventCallback } from "../ipc/core";
import { type PullProgress } from "./aiSettings";
import { rejectionText } from "../ipc/rejection";

type Unlisten = () => Promise<void> | void;
type DownloadEvent = "ollama-pull-progress" | "ollama-pull-done" | "ollama-pull-error";

export interface DownloadDeps {
  /** `listenTo` of the event table, narrowed to the download's events. */
  listenTo: <E extends DownloadEvent>(event: E, handler: EventCallback<EventPayloads[E]>) => Promise<Unlisten>;
  pull: (model: string) => Promise<unknown>;
}

export interface DownloadHandlers {
  onProgress: (progress: PullProgress) => void;
  onDone: () => void;
  onError: (text: string) => void;
}

export const downloadFailedText = "Failed to download model";

export async function startModelDownload(model: string, deps: DownloadDeps, handlers: DownloadHandlers): Promise<void> {
  let finished = false;
  const subscriptions: Promise<Unlisten>[] = [];
  const unsubscribeAll = () => {
    for (const s of subscriptions) void s.then((off) => off()).catch(() => {});
  };
  const finish = (outcome: () => void) => {
    if (finished) return;
    finished = true;
    unsubscribeAll();
    outcome();
  };

  subscriptions.push(
    deps.listenTo("ollama-pull-progress", (e) => {
      if (!finished) handlers.onProgress(e.payload);
    }),
    deps.listenTo("ollama-pull-done", () => finish(handlers.onDone)),
    deps.listenTo("ollama-pull-error", (e) => finish(() => handlers.onError(rejectionText(e.payload, downloadFailedText)))),
  );
  // Listening before the call starts, so no early progress line is missed.
  let listening = true;
  try {
    await Promise.all(subscriptions);
  } catch {
    listening = false;
  }
  try {
    await deps.pull(model);
    // Without the events, the command's answer is the only end the card sees.
    if (!listening) finish(handlers.onDone);
  } catch (reason) {
    finish(() => handlers.onError(rejectionText(reason, downloadFailedText)));
  }
}
