// The download's events and the command's answer fold into one outcome.
import { describe, expect, it, vi } from "vitest";
import { startModelDownload, type DownloadDeps } from "./modelDownload";

type Handler = (e: { payload: unknown }) => void;

/** Fake event source and command: the test decides when each arrives. */
function fakeDeps(listenFails = false) {
  const handlers = new Map<string, Handler>();
  const unlistened: string[] = [];
  let settle!: { resolve: (v: unknown) => void; reject: (e: unknown) => void };
  const pulled: string[] = [];
  const deps: DownloadDeps = {
    listenTo: ((event: string, handler: Handler) => {
      if (listenFails) return Promise.reject(new Error("no events"));
      handlers.set(event, handler);
      return Promise.resolve(() => {
        unlistened.push(event);
      });
    }) as DownloadDeps["listenTo"],
    pull: (model) => {
      pulled.push(model);
      return new Promise((resolve, reject) => (settle = { resolve, reject }));
    },
  };
  const emit = (event: string, payload: unknown) => handlers.get(event)?.({ payload });
  return { deps, emit, unlistened, pulled, settle: () => settle };
}

function start(deps: DownloadDeps) {
  const seen: string[] = [];
  const running = startModelDownload("phi3:mini", deps, {
    onProgress: (p) => seen.push(`progress ${p.status} ${p.completed}/${p.total}`),
    onDone: () => seen.push("done"),
    onError: (text) => seen.push(`error ${text}`),
  });
  return { seen, running };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("startModelDownload", () => {
  it("listens before it asks for the model, relays progress and ends on the done event", async () => {
    const f = fakeDeps();
    const { seen, running } = start(f.deps);
    await flush();
    expect(f.pulled).toEqual(["phi3:mini"]);
    f.emit("ollama-pull-progress", { status: "pulling manifest", completed: null, total: null });
    f.emit("ollama-pull-progress", { status: "pulling abc", completed: 5, total: 10 });
    f.emit("ollama-pull-done", null);
    f.settle().resolve(null);
    await running;
    f.emit("ollama-pull-progress", { status: "late", completed: null, total: null });
    expect(seen).toEqual(["progress pulling manifest null/null", "progress pulling abc 5/10", "done"]);
    await flush();
    expect(f.unlistened.sort()).toEqual(["ollama-pull-done", "ollama-pull-error", "ollama-pull-progress"]);
  });

  it.each([
    ["event then rejection", ["event", "reject"], "Pull failed: file does not exist"],
    ["rejection then event", ["reject", "event"], "Pull failed: file does not exist"],
    ["rejection only", ["reject"], "Pull failed: file does not exist"],
  ])("reports a failure that arrives as %s once", async (_, order, text) => {
    const f = fakeDeps();
    const { seen, running } = start(f.deps);
    await flush();
    for (const step of order) {
      if (step === "event") f.emit("ollama-pull-error", text);
      else f.settle().reject(text);
      await flush();
    }
    await running;
    expect(seen).toEqual([`error ${text}`]);
    expect(f.unlistened).toHaveLength(3);
  });

  it("falls back to its own text for an empty failure", async () => {
    const f = fakeDeps();
    const { seen, running } = start(f.deps);
    await flush();
    f.settle().reject(undefined);
    await running;
    expect(seen).toEqual(["error Failed to download model"]);
  });

  it("ends on the command's answer when the events cannot be heard", async () => {
    const f = fakeDeps(true);
    const { seen, running } = start(f.deps);
    await flush();
    f.settle().resolve(null);
    await running;
    expect(seen).toEqual(["done"]);
  });

  it("waits for the done event when the answer comes first", async () => {
    const f = fakeDeps();
    const onDone = vi.fn();
    const running = startModelDownload("llama3:8b", f.deps, { onProgress: () => {}, onDone, onError: () => {} });
    await flush();
    f.settle().resolve(null);
    await running;
    expect(onDone).not.toHaveBeenCalled();
    f.emit("ollama-pull-done", null);
    expect(onDone).toHaveBeenCalledOnce();
  });
});
