// The page's one calendar: reading and writing the dates records carry
// ("YYYY-MM-DD", or a timestamp that begins with one), month keys ("YYYY-MM"),
// adding days and months and the weeks a month is shown in. On the page a day
// is a local Date at midnight, so no time zone can move it. A day the calendar
// does not have is no date ("2025-02-31" is refused, never read as 3 March), as
// the back end refuses it. Months count from 0 everywhere, as Date counts them
// (a month key's text is the one place that writes them from 1). How a date is
// written for the owner is format.ts's part.

const pad2 = (n: number) => String(n).padStart(2, "0");
const year4 = (y: number) => String(y).padStart(4, "0");

/** The local midnight of a day; a month or day out of range rolls on as Date rolls it. */
function localDay(year: number, monthIndex: number, day: number): Date {
  const d = new Date(2000, 0, 1);
  // Set the year outright: Date's constructor reads years below 100 as 19xx.
  d.setFullYear(year, monthIndex, day);
  return d;
}

/** How many days a month of a year has. */
export function daysInMonth(year: number, month: number): number {
  return localDay(year, month + 1, 0).getDate();
}

/** The local day of that year, month and day, or null when the calendar has no such day. */
export function calendarDay(year: number, month: number, day: number): Date | null {
  if (!Number.isInteger(month) || month < 0 || month > 11 || day < 1 || day > daysInMonth(year, month)) return null;
  return localDay(year, month, day);
}

/** The day `days` days after (before, when negative) a day. */
export function addDays(day: Date, days: number): Date {
  return localDay(day.getFullYear(), day.getMonth(), day.getDate() + days);
}

/** Whole calendar days from one local day to another: negative when `to` comes first. */
export function daysBetween(from: Date, to: Date): number {
  const utc = (d: Date) => {
    const at = new Date(0);
    at.setUTCFullYear(d.getFullYear(), d.getMonth(), d.getDate());
    return at.getTime();
  };
  return Math.round((utc(to) - utc(from)) / 86_400_000);
}

// ---- reading ---------------------------------------------------------------

const isoDate = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;

/**
 * A stored "YYYY-MM-DD" date (a one-digit month or day is read too) as a local
 * day. Null when absent, in another form, or naming a day the calendar lacks.
 */
export function readIsoDate(text: string | null | undefined): Date | null {
  const m = text ? isoDate.exec(text) : null;
  return m ? calendarDay(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : null;
}

// The blanks a workbook's cell is trimmed of, as the back end trims its cells (Unicode's white
// space, no more: a byte-order mark is no blank).
const cellBlanks = /^[\t-\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t-\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g;
const serialNumber = /^(\d{1,8})(\.\d+)?$/;

/**
 * The day of a workbook's serial day number ("46027" is 5 January 2026; a fraction is the time
 * of day, whatever its digits), or null when the text is no such number. The whole days are read
 * from the digits, so a long fraction never rounds into the next day.
 */
export function serialDayDate(text: string): Date | null {
  const m = serialNumber.exec(text.replace(cellBlanks, ""));
  if (!m) return null;
  const days = Number(m[1]);
  // Day 1 is 1 January 1900 and day 2958465 is 31 December 9999. The spreadsheet counts a
  // 29 February 1900 (day 60) that never was; from day 61 on it counts from 30 December 1899.
  if (days < 1 || days > 2958465 || days === 60) return null;
  return localDay(1899, 11, (days < 60 ? 31 : 30) + days);
}

const recordDate = /^(\d{4})-(\d{2})-(\d{2})([^]*)$/;
const timeOfDay = /^[T ]\d{2}:\d{2}/;

/**
 * A record's date: a bare date ("2025-06-05"), or a timestamp (RFC 3339, or
 * the database's "2025-06-05 10:00:00") with the day its text names and the
 * instant it marks. Null when the text is neither, or its day is not real.
 */
function readRecordDate(text: string): { day: Date; instant: number | null } | null {
  const m = recordDate.exec(text);
  if (!m) return null;
  const day = calendarDay(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  if (!day) return null;
  if (m[4] === "") return { day, instant: null };
  if (!timeOfDay.test(m[4])) return null;
  const instant = Date.parse(text);
  return Number.isNaN(instant) ? null : { day, instant };
}

/**
 * The calendar day a record's date names, taken as written: reading
 * "2025-06-05" (or a timestamp on that day) as an instant would move it a day
 * back west of UTC. Null when it does not read.
 */
export function readRecordDay(text: string): Date | null {
  return readRecordDate(text)?.day ?? null;
}

/** Milliseconds since the epoch of a record's date (a bare date at UTC midnight), or null when it does not read. */
export function recordTimeMs(text: string): number | null {
  const read = readRecordDate(text);
  if (!read) return null;
  if (read.instant !== null) return read.instant;
  const d = new Date(0);
  d.setUTCFullYear(read.day.getFullYear(), read.day.getMonth(), read.day.getDate());
  return d.getTime();
}

// ---- writing ---------------------------------------------------------------

/** A local day as stored: "YYYY-MM-DD", the year in four digits. */
export function isoDateOf(day: Date): string {
  return `${year4(day.getFullYear())}-${pad2(day.getMonth() + 1)}-${pad2(day.getDate())}`;
}

/** The UTC day of a moment as "YYYY-MM-DD". */
export function utcIsoDateOf(at: Date): string {
  return `${year4(at.getUTCFullYear())}-${pad2(at.getUTCMonth() + 1)}-${pad2(at.getUTCDate())}`;
}

// ---- months ----------------------------------------------------------------

/**
 * What becomes of a day the target month lacks (the 31st, 29 February):
 * - "clampToMonthEnd": the month's last day, so the move stays in the month
 *   (the date field's Page Up and Page Down);
 * - "rollIntoNextMonth": the days left over carry into the next month, so
 *   29 February 2024 plus 12 months is 1 March 2025 (a document's validity).
 */
export type MonthRule = "clampToMonthEnd" | "rollIntoNextMonth";

/** The same day of the month `months` months later (earlier when negative), under `rule`. */
export function addMonths(day: Date, months: number, rule: MonthRule): Date {
  const { year, month } = monthAfter(day.getFullYear(), day.getMonth(), months);
  const date = rule === "clampToMonthEnd" ? Math.min(day.getDate(), daysInMonth(year, month)) : day.getDate();
  return localDay(year, month, date);
}

/** The month `by` months after (before, when negative) a month. */
export function monthAfter(year: number, month: number, by: number): { year: number; month: number } {
  const index = year * 12 + month + by;
  const y = Math.floor(index / 12);
  return { year: y, month: index - y * 12 };
}

/** The key of a month: "YYYY-MM", the month written from 1. */
export function monthKey(year: number, month: number): string {
  return `${year4(year)}-${pad2(month + 1)}`;
}

/**
 * The month key of a record's date. A bare date names its month outright, so
 * it is taken from the text; reading it as UTC midnight on the local clock
 * would move the 1st into the previous month west of UTC. A timestamp keeps
 * its instant and takes the month on the local clock. Null when it does not
 * read, or names a day the calendar lacks.
 */
export function monthKeyOf(text: string): string | null {
  const read = readRecordDate(text);
  if (!read) return null;
  const day = read.instant === null ? read.day : new Date(read.instant);
  return monthKey(day.getFullYear(), day.getMonth());
}

/** The year and month of a month key ("2025-06"), or null when the text is no month key. */
export function readMonthKey(key: string): { year: number; month: number } | null {
  const m = /^(\d{4})-(0[1-9]|1[0-2])$/.exec(key);
  return m ? { year: Number(m[1]), month: Number(m[2]) - 1 } : null;
}

/** Key of the calendar month to date on the local clock. */
export function currentMonthKey(now: Date = new Date()): string {
  return monthKey(now.getFullYear(), now.getMonth());
}

/** Key of the calendar month before the current one, on every day of the month. */
export function previousMonthKey(now: Date = new Date()): string {
  const before = monthAfter(now.getFullYear(), now.getMonth(), -1);
  return monthKey(before.year, before.month);
}

const monthMs = 1000 * 60 * 60 * 24 * 30;

/** Whole 30-day months between the earliest and latest readable dates; 0 without any, at least 1 with one. */
export function monthSpanOf(dates: readonly string[]): number {
  const values = dates.map(recordTimeMs).filter((v): v is number => v !== null);
  if (values.length === 0) return 0;
  const span = (Math.max(...values) - Math.min(...values)) / monthMs;
  return Math.max(1, Math.round(span));
}

// ---- the weeks of a month --------------------------------------------------

/**
 * The weeks a month is shown in, Monday first: whole weeks of local
 * days, the neighbouring months' days included (a caller that shows only the
 * month's own leaves out the days of another month).
 */
export function monthGrid(year: number, month: number): Date[][] {
  const lead = (localDay(year, month, 1).getDay() + 6) % 7;
  const count = Math.ceil((lead + daysInMonth(year, month)) / 7) * 7;
  const weeks: Date[][] = [];
  for (let i = 0; i < count; i += 7) {
    weeks.push(Array.from({ length: 7 }, (_, d) => localDay(year, month, 1 - lead + i + d)));
  }
  return weeks;
}
