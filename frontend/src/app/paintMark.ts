// A performance mark for the first frame that shows a screen, so that tools outside the page (the
// start-up benchmark) can tell when the user first sees it. Marks cost nothing until read.

/** Name of the mark `markPainted(screen)` leaves. */
export const paintMarkName = (screen: string) => `${screen}-painted`;

/**
 * Leaves the mark once per page, when the frame holding the screen has been drawn: a callback of
 * the next animation frame runs before that frame is drawn, one of the frame after it only once
 * the first has gone to the screen.
 */
export function markPainted(screen: string, perf: Performance = performance, frame = requestAnimationFrame): void {
  const name = paintMarkName(screen);
  const marked = () => perf.getEntriesByName(name, "mark").length > 0;
  if (marked()) return;
  frame(() => frame(() => {
    if (!marked()) perf.mark(name);
  }));
}
