// What the component tests have put on the page and not yet taken off: one
// unmount each. Apart from the rendering helper, so that the per-file set-up
// can clear the page without loading React into tests that never render.
export const mounted = new Set<() => void>();

/** Unmounts whatever is still on the page. */
export function cleanup() {
  for (const unmount of [...mounted]) unmount();
}
