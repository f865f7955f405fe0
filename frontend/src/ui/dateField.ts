// What the date field reads from its text and shows for a stored value.
// Records carry dates as YYYY-MM-DD text; only the field itself shows
// DD/MM/YYYY. All of it works on local calendar days, so no time zone can move
// a day.

import { calendarDay, daysInMonth, readIsoDate } from "../lib/calendar";
import { formatMonthYear, shortDateOf } from "../lib/format";

const typedIso = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;
const typedDayFirst = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/;

/** The years a date may fall in, as the back end takes them: a slip of the keys (0001, 9999) is caught here. */
export const EARLIEST_YEAR = 1900;
export const LATEST_YEAR = 2100;

/** Why a day outside EARLIEST_YEAR to LATEST_YEAR is refused, `text` being the date as typed or shown. */
export const outOfRangeReason = (text: string) => `${text} is out of range: a year is ${EARLIEST_YEAR} to ${LATEST_YEAR}.`;

/** What a typed date reads as: the day, or why it is none. Empty text is neither. */
export type TypedDate = { date: Date } | { reason: string } | null;

/**
 * A date as the owner types it: day first (7/3/2024, 7.3.2024, 07-03-2024) or
 * year first (2024-3-7). A day the calendar does not have is refused with the
 * reason, never moved to another date.
 */
export function readTypedDate(text: string): TypedDate {
  const t = text.trim();
  if (!t) return null;
  let y: number, m: number, d: number;
  const iso = typedIso.exec(t);
  const dayFirst = iso ? null : typedDayFirst.exec(t);
  if (iso) [y, m, d] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
  else if (dayFirst) [d, m, y] = [Number(dayFirst[1]), Number(dayFirst[2]), Number(dayFirst[3])];
  else return { reason: "Type the date as DD/MM/YYYY." };
  if (m < 1 || m > 12) return { reason: `${t} is not a date: a month is 1 to 12.` };
  if (y < EARLIEST_YEAR || y > LATEST_YEAR) return { reason: outOfRangeReason(t) };
  const date = calendarDay(y, m - 1, d);
  if (!date) return { reason: `${t} is not a date: ${formatMonthYear(y, m - 1)} has ${daysInMonth(y, m - 1)} days.` };
  return { date };
}

/** The day the user typed, or null when the text is empty or names no day (see readTypedDate for why). */
export function parseTypedDate(text: string): Date | null {
  const read = readTypedDate(text);
  return read && "date" in read ? read.date : null;
}

/** The field's text for a stored value: DD/MM/YYYY, or empty when it does not read. */
export function displayOfIso(value: string): string {
  const date = readIsoDate(value);
  return date ? shortDateOf(date) : "";
}
