import { afterEach, describe, expect, it, vi } from "vitest";
import { FIRST_PAINT_MESSAGE, PAINT_CHANNEL, reportFirstPaint, resetFirstPaintForTests } from "./paint";

afterEach(() => {
  resetFirstPaintForTests();
  delete window.webkit;
  vi.unstubAllGlobals();
});

// Frames run only when the test says so, to show the report waits for two.
function manualFrames() {
  const pending: FrameRequestCallback[] = [];
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => {
    pending.push(cb);
    return pending.length;
  });
  return async () => {
    const due = pending.splice(0);
    due.forEach((cb) => cb(0));
    await new Promise((r) => setTimeout(r, 0));
  };
}

describe("reportFirstPaint", () => {
  it("posts once, only after two animation frames", async () => {
    const postMessage = vi.fn(async () => undefined);
    window.webkit = { messageHandlers: { [PAINT_CHANNEL]: { postMessage } } };
    const frame = manualFrames();

    const root = document.createElement("div");
    root.textContent = "Welcome back";
    const done = reportFirstPaint(root);
    void reportFirstPaint(root);
    await new Promise((r) => setTimeout(r, 0));
    await frame();
    expect(postMessage).not.toHaveBeenCalled();
    await frame();
    await done;
    expect(postMessage).toHaveBeenCalledTimes(1);
    expect(postMessage).toHaveBeenCalledWith(FIRST_PAINT_MESSAGE);
  });

  it("waits for the root to show text before counting frames", async () => {
    const postMessage = vi.fn(async () => undefined);
    window.webkit = { messageHandlers: { [PAINT_CHANNEL]: { postMessage } } };
    const frame = manualFrames();
    const root = document.createElement("div");
    root.appendChild(document.createElement("div")); // a redirect's empty first pass

    const done = reportFirstPaint(root);
    await frame();
    await frame();
    expect(postMessage).not.toHaveBeenCalled();

    root.firstElementChild!.textContent = "Welcome back";
    await new Promise((r) => setTimeout(r, 0));
    await frame();
    await frame();
    await done;
    expect(postMessage).toHaveBeenCalledWith(FIRST_PAINT_MESSAGE);
  });

  it("does nothing without the host's channel", async () => {
    const frame = manualFrames();
    const done = reportFirstPaint(null);
    await new Promise((r) => setTimeout(r, 0));
    await frame();
    await frame();
    await expect(done).resolves.toBeUndefined();
  });
});
