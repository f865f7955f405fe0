// Tiny rendering helper for component tests (jsdom, React's own act).
import { act, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { vi } from "vitest";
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
 * Waits until `check` passes: what the screen shows, not a guess at how long
 * it takes. Between looks React's pending work (answers, lazy screens,
 * effects) runs inside act. Not for use while timers are faked.
 */
export async function waitForScreen<T>(check: () => T, timeout = 15_000): Promise<T> {
  return vi.waitFor(
    async () => {
      await settle(5);
      return check();
    },
    { timeout, interval: 0 },
  );
}
