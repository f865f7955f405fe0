// The names the screens give stored keys: a stored value ("credit_card",
// "paid", "trades") never reaches the screen as it is stored.

export interface Choice {
  readonly value: string;
  readonly label: string;
}

/** The trades a business is in, as the records store them. */
export const INDUSTRIES: readonly Choice[] = [
  { value: "hospitality", label: "Hospitality / Food & Beverage" },
  { value: "trades", label: "Trades / Construction" },
  { value: "professional_services", label: "Professional Services" },
  { value: "retail", label: "Retail" },
  { value: "other", label: "Other / General" },
];

const spelling = (value: string) => value.trim().toLowerCase().replace(/[\s_-]+/g, "-");

/**
 * A stored key as the screens name it: the label of its choice (matched
 * whatever its case or its "_", "-" or blank between words, so "full_time"
 * is the "Full-time" of "full-time"), else its words capitalised
 * ("plumbing_services" reads "Plumbing Services"); "-" when absent.
 */
export function valueLabel(value: string | null | undefined, choices: readonly Choice[] = []): string {
  if (!value || !value.trim()) return "-";
  const key = spelling(value);
  const choice = choices.find((c) => spelling(c.value) === key);
  if (choice) return choice.label;
  return value
    .trim()
    .split(/[\s_]+/)
    .map((word) => word[0].toUpperCase() + word.slice(1))
    .join(" ");
}
