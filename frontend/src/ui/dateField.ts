// The date field's four conversions. Records carry dates as YYYY-MM-DD text;
// only the field itself shows DD/MM/YYYY. All four work on local calendar
// dates, so no time zone can move a day.

import { shortDateOf } from "../lib/format";

const pad2 = (n: number) => String(n).padStart(2, "0");

/** A local date from YYYY-MM-DD text; a day or month past its range carries over. */
export function parseIsoDate(text: string | null | undefined): Date | null {
  if (!text) return null;
  const [y, m, d] = text.split("-").map(Number);
  if (!y || !m || !d) return null;
  return new Date(y, m - 1, d);
}

export function toIsoDate(date: Date): string {
  return `${String(date.getFullYear()).padStart(4, "0")}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/** DD/MM/YYYY: the short date form every screen writes. */
export const toDisplayDate = shortDateOf;

const isoTyped = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;
const dayFirstTyped = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/;

/**
 * A local date from what the user typed: year first with hyphens, or day
 * first with "/", "-" or ".". Overflow carries within the typed year
 * (31/04/2024 is 1 May); one that leaves the year is refused.
 */
export function parseTypedDate(text: string): Date | null {
  const t = text.trim();
  if (!t) return null;
  let y: number, m: number, d: number;
  const iso = isoTyped.exec(t);
  const dayFirst = iso ? null : dayFirstTyped.exec(t);
  if (iso) [y, m, d] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
  else if (dayFirst) [d, m, y] = [Number(dayFirst[1]), Number(dayFirst[2]), Number(dayFirst[3])];
  else return null;
  const date = new Date(y, m - 1, d);
  // Years below 100 would be read as 19xx; set the year outright.
  if (y < 100) date.setFullYear(y, m - 1, d);
  return date.getFullYear() === y ? date : null;
}

/** The field's text for a stored value: DD/MM/YYYY, or empty when it does not read. */
export function displayOfIso(value: string): string {
  const date = parseIsoDate(value);
  return date ? toDisplayDate(date) : "";
}
