// The date field's four conversions. Records carry dates as YYYY-MM-DD text;
// only the field itself shows DD/MM/YYYY. All four work on local calendar
// dates, so no time zone can move a day.

import { parseIsoDate, readTypedDate, shortDateOf } from "../lib/format";

export { parseIsoDate, readTypedDate };

const pad2 = (n: number) => String(n).padStart(2, "0");

export function toIsoDate(date: Date): string {
  return `${String(date.getFullYear()).padStart(4, "0")}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/** DD/MM/YYYY: the short date form every screen writes. */
export const toDisplayDate = shortDateOf;

/** The day the user typed, or null when the text is empty or names no day (see readTypedDate for why). */
export function parseTypedDate(text: string): Date | null {
  const read = readTypedDate(text);
  return read && "date" in read ? read.date : null;
}

/** The field's text for a stored value: DD/MM/YYYY, or empty when it does not read. */
export function displayOfIso(value: string): string {
  const date = parseIsoDate(value);
  return date ? toDisplayDate(date) : "";
}
