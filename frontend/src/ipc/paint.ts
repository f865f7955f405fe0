// Tells the window host that the page has put its first real screen on
// glass, so a picture of the window taken then is never blank. The host
// listens on its own one-way channel; a plain browser has none and nothing
// is sent.

/** The message the host waits for before it takes its start-up picture. */
export const FIRST_PAINT_MESSAGE = "first-paint";
/** The host's one-way channel for paint reports. */
export const PAINT_CHANNEL = "vantrelPaint";

let reported = false;

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

// Resolves once `root` shows text: a route that only redirects renders
// nothing on its first pass, and that empty frame is no screen.
function contentIn(root: HTMLElement): Promise<void> {
  const shows = () => (root.textContent ?? "").trim() !== "";
  if (shows()) return Promise.resolve();
  return new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (!shows()) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(root, { childList: true, subtree: true, characterData: true });
  });
}

/**
 * Reports the first paint once per page: after the root shows text, the
 * typefaces are in and two animation frames have passed (the first runs
 * before the frame is drawn, the second after it has been).
 */
export async function reportFirstPaint(root: HTMLElement | null = document.getElementById("root")): Promise<void> {
  if (reported) return;
  reported = true;
  if (root) await contentIn(root);
  await document.fonts?.ready;
  await nextFrame();
  await nextFrame();
  const channel = window.webkit?.messageHandlers?.[PAINT_CHANNEL];
  try {
    await channel?.postMessage(FIRST_PAINT_MESSAGE);
  } catch {
    // A host without the channel has nothing to wait for.
  }
}

/** Test hook: forget that this page has reported. */
export function resetFirstPaintForTests(): void {
  reported = false;
}
