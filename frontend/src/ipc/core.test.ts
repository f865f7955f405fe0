import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, listen, setTransportForTests } from "./core";

afterEach(() => setTransportForTests(null));

describe("invoke", () => {
  it("drops undefined properties and passes the command through", async () => {
    const seen: unknown[] = [];
    setTransportForTests(async (cmd, args) => {
      seen.push([cmd, args]);
      return null;
    });
    await invoke("get_transactions", { limit: undefined, other: 1 });
    expect(seen).toEqual([["get_transactions", { other: 1 }]]);
  });

  it("sends an empty object when no arguments are given", async () => {
    const seen: unknown[] = [];
    setTransportForTests(async (_cmd, args) => {
      seen.push(args);
      return null;
    });
    await invoke("get_business");
    expect(seen).toEqual([{}]);
  });

  it("rejects with the plain error text", async () => {
    setTransportForTests(async () => {
      throw "Command no_such not found";
    });
    await expect(invoke("no_such")).rejects.toBe("Command no_such not found");
  });
});

describe("listen", () => {
  it("delivers events to the handler until unlisten", async () => {
    const calls: [string, unknown][] = [];
    let handlerId = 0;
    setTransportForTests(async (cmd, args) => {
      calls.push([cmd, args]);
      if (cmd === "plugin:event|listen") {
        handlerId = (args as { handler: number }).handler;
        return 7;
      }
      return null;
    });
    const handler = vi.fn();
    const unlisten = await listen("deep-link-received", handler);
    expect(calls[0]).toEqual([
      "plugin:event|listen",
      { event: "deep-link-received", target: { kind: "Any" }, handler: handlerId },
    ]);
    window.__VANTREL_IPC__!.runCallback(handlerId, { event: "deep-link-received", id: 7, payload: "vantrel://x" });
    expect(handler).toHaveBeenCalledWith({ event: "deep-link-received", id: 7, payload: "vantrel://x" });

    await unlisten();
    expect(calls[1]).toEqual(["plugin:event|unlisten", { event: "deep-link-received", eventId: 7 }]);
    window.__VANTREL_IPC__!.runCallback(handlerId, { event: "deep-link-received", id: 7, payload: "again" });
    expect(handler).toHaveBeenCalledTimes(1);
  });
});
