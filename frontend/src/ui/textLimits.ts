// The length a person writes: the limits the back end holds every text the
// owner types to (a name, a title, a number or an address line is a line;
// notes and descriptions are a few paragraphs), so a form says so at the
// field before a save is refused. The figures are the back end's own, from
// the generated declarations.

import { TEXT_LIMITS } from "../ipc/commands.generated";

/** The most characters of a line: a name, a title, a number, an e-mail address. */
export const LINE_CHARS = TEXT_LIMITS.line;
/** The most characters of notes and descriptions. */
export const NOTE_CHARS = TEXT_LIMITS.note;

/** Characters as the back end counts them: one per code point, so an emoji is one. */
export function textChars(text: string): number {
  let chars = 0;
  for (const _ of text) chars += 1;
  return chars;
}

/** Why `text` cannot be saved under `label`, or null when it fits. */
export function tooLongText(label: string, text: string, limit: number = LINE_CHARS): string | null {
  // No text has more characters than UTF-16 units: the count is needed only past the limit.
  if (text.length <= limit || textChars(text) <= limit) return null;
  return `${label} must be at most ${limit} characters.`;
}

export type LimitedField = readonly [label: string, text: string, limit?: number];

/** A form's texts held to their limits: the reason for each field by its label, and all of them in the form's order. */
export function textLimits(fields: readonly LimitedField[]) {
  const reasons = new Map<string, string>();
  for (const [label, text, limit] of fields) {
    const reason = tooLongText(label, text, limit);
    if (reason !== null) reasons.set(label, reason);
  }
  return {
    /** The reason for the field `label`, or null. */
    of: (label: string): string | null => reasons.get(label) ?? null,
    /** Every reason, in the form's order, for the form's check beside its main button. */
    problems: [...reasons.values()],
  };
}
