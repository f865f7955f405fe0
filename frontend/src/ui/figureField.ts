// What a figure field (an amount, a rate, hours) reads from its text, and why
// it refuses what it cannot take. Typed as digits: "1250.50", "1,250.50" or
// "$1,250.50"; not "1e6", which the browser's number field would take as a
// million.

/** What a field takes: how many decimals, whether 0 will do, and the most it holds. */
export interface FigureRule {
  decimals: number;
  /** Why more decimals are refused, after the figure ("has more than 2 decimals: ..."). */
  decimalsNote: string;
  /** A pay rate must be more than 0; an amount may be 0. */
  aboveZero?: boolean;
  max: number;
  /** The most, in words, after "is more than" ("$2,000 an hour, the most a pay rate can be"). */
  maxText: string;
  /** A figure as it should be typed, for the refusal of one that is none. */
  example: string;
}

/** What a typed figure reads as: the value, or why it is none. Empty text is neither. */
export type TypedFigure = { value: number } | { reason: string } | null;

const digits = /^\$?(\d{1,3}(?:,\d{3})+|\d*)(?:\.(\d*))?$/;

export function readFigure(text: string, rule: FigureRule): TypedFigure {
  const t = text.trim();
  if (!t) return null;
  const negative = /^-\$?\d/.test(t) || /^\$-\d/.test(t);
  const m = digits.exec(negative ? t.replace("-", "") : t);
  if (!m || (m[1] === "" && !m[2])) return { reason: `${t} is not a figure: type digits, such as ${rule.example}.` };
  const value = Number(`${m[1].replaceAll(",", "") || "0"}.${m[2] || "0"}`) * (negative ? -1 : 1);
  if (rule.aboveZero && !(value > 0)) return { reason: `${t} is not above 0: type more than 0.` };
  if (value < 0) return { reason: `${t} is below 0: type 0 or more.` };
  if ((m[2] ?? "").replace(/0+$/, "").length > rule.decimals) return { reason: `${t} has more than ${rule.decimals} decimals: ${rule.decimalsNote}.` };
  if (value > rule.max) return { reason: `${t} is more than ${rule.maxText}.` };
  return { value };
}

/** Why the field refuses its text, or null when it is empty or reads. */
export function figureReason(text: string, rule: FigureRule): string | null {
  const read = readFigure(text, rule);
  return read && "reason" in read ? read.reason : null;
}

/** The figure the text reads as, or null (empty, or refused). */
export function figureValue(text: string, rule: FigureRule): number | null {
  const read = readFigure(text, rule);
  return read && "value" in read ? read.value : null;
}

/** Money in whole cents, from 0 up to `max`. */
export function moneyRule(max: number, maxText: string): FigureRule {
  return { decimals: 2, decimalsNote: "pay is in whole cents", max, maxText, example: "1250.50" };
}
