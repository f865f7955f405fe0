export const productName = "Vantrel";

/** Window title as the shell shows it: the product name, optionally after a screen's title. */
export function windowTitle(screen?: string): string {
  const trimmed = screen?.trim();
  return trimmed ? `${trimmed} · ${productName}` : productName;
}
