import { act, lazy, Suspense, type ComponentType } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "../test/render";
// The layout's commands, answered here: the update check finds nothing.
const { call } = vi.hoisted(() => ({ call: vi.fn() }));
vi.mock("../ipc/commands", () => ({ call }));
const checks = () => call.mock.calls.filter(([name]) => name === "plugin:updater|check").length;

import { ScreenShown, ScreenShownContext, updateCheckDelayMs, useUpdateCheck } from "./useUpdateCheck";

/** The layout's part: the hook, and a screen whose code arrives when `arrive` is called. */
function harness() {
  let arrive: () => void = () => {};
  const Screen = lazy(
    () => new Promise<{ default: ComponentType }>((resolve) => {
      arrive = () => resolve({ default: () => <h1>Dashboard</h1> });
    }),
  );
  function Layout() {
    const update = useUpdateCheck();
    return (
      <ScreenShownContext.Provider value={update.screenShown}>
        {update.available && <p>banner</p>}
        <Suspense fallback={null}>
          <Screen />
          <ScreenShown />
        </Suspense>
      </ScreenShownContext.Provider>
    );
  }
  return { Layout, arrive: () => arrive() };
}

describe("update check", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("counts its five seconds from the first screen on show, not from the frame", async () => {
    call.mockReset().mockResolvedValue(null);
    const { Layout, arrive } = harness();
    const view = await render(<Layout />);
    // The screen's code takes longer than the whole delay to arrive: no check yet.
    await act(async () => vi.advanceTimersByTime(updateCheckDelayMs * 2));
    expect(checks()).toBe(0);

    await act(async () => arrive());
    expect(view.container.textContent).toBe("Dashboard");
    await act(async () => vi.advanceTimersByTime(updateCheckDelayMs - 1));
    expect(checks()).toBe(0);
    await act(async () => vi.advanceTimersByTime(1));
    expect(checks()).toBe(1);
    view.unmount();
  });

  it("makes no check when the layout goes before its first screen is on show", async () => {
    call.mockReset().mockResolvedValue(null);
    const { Layout } = harness();
    const view = await render(<Layout />);
    view.unmount();
    await act(async () => vi.advanceTimersByTime(updateCheckDelayMs * 2));
    expect(checks()).toBe(0);
  });
});
