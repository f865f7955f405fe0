// Tiny rendering helper for component tests (jsdom, React's own act).
import { act, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { getCurrentTest } from "vitest/suite";
import { mounted } from "./mounted";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Rendered {
  container: HTMLElement;
  root: Root;
  unmount: () => void;
}

export async function render(element: ReactElement): Promise<Rendered> {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  // Taken off the page by its own test or, failing that, after the case (test/setup.ts).
  const unmount = () => {
    if (!mounted.delete(unmount)) return;
    act(() => root.unmount());
    container.remove();
  };
  mounted.add(unmount);
  await act(async () => root.render(element));
  return { container, root, unmount };
}

export async function settle(ms = 0) {
  await act(async () => {
    await new Promise((r) => setTimeout(r, ms));
  });
}

/**
 * What is left of the running case's own time limit, less a margin: a signal
 * that never comes fails with what `check` last said, not with the limit.
 */
function timeLeftInCase(): number {
  const test = getCurrentTest();
  const started = test?.result?.startTime ?? Date.now();
  return Math.max(500, (test?.timeout ?? 5_000) - (Date.now() - started) - 500);
}

/**
 * Waits until `check` passes: what the screen shows, not a guess at how long
 * it takes. Between looks React's pending work (answers, lazy screens,
 * effects) runs inside act; each look ends before the next or the give-up, so
 * no act is left open for a later case to run into. Not for use while timers
 * are faked.
 */
export async function waitForScreen<T>(check: () => T, timeout = timeLeftInCase()): Promise<T> {
  const end = Date.now() + timeout;
  for (;;) {
    await settle(5);
    try {
      return check();
    } catch (failure) {
      if (Date.now() >= end) throw failure;
    }
  }
}
