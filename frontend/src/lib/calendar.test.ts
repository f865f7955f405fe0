import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import {
  addDays, addMonths, calendarDay, currentMonthKey, daysBetween, daysInMonth, isoDateOf, monthAfter, monthGrid, monthKey,
  monthKeyOf, monthSpanOf, previousMonthKey, readIsoDate, readMonthKey, readRecordDay, recordTimeMs, serialDayDate,
  utcIsoDateOf, type MonthRule,
} from "./calendar";

/** A local day as "y-m-d" without padding, or null: what a reading gave, whatever Date would print. */
const ymd = (d: Date | null) => (d ? `${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()}` : null);
const day = (y: number, m: number, d: number) => {
  const date = new Date(2000, 0, 1);
  date.setFullYear(y, m - 1, d);
  return date;
};
const utcMs = (y: number, m: number, d: number, h = 0, min = 0) => new Date(0).setUTCFullYear(y, m - 1, d) + (h * 60 + min) * 60000;

/** Runs `check` with the process in another time zone (Node re-reads TZ on assignment). */
function inZone(zone: string, check: () => void) {
  const saved = process.env.TZ;
  process.env.TZ = zone;
  try {
    check();
  } finally {
    process.env.TZ = saved;
  }
}

describe("reading a stored date", () => {
  it.each([
    ["2024-03-07", "2024-3-7"],
    ["2024-3-7", "2024-3-7"],
    ["2024-02-29", "2024-2-29"],
    ["0099-01-31", "99-1-31"],
    // A day or month the calendar lacks is no date; it never carries into another one.
    ["2025-02-31", null],
    ["2023-02-29", null],
    ["2024-13-01", null],
    ["2024-00-07", null],
    ["2024-03-0", null],
    ["2024-03", null],
    ["2024-03-07T00:00", null],
    ["", null],
    [null, null],
  ])("%j reads as %s", (text, read) => expect(ymd(readIsoDate(text))).toBe(read));
});

// A record's date: a bare date, or a timestamp (the application's RFC 3339, the database's own
// "date time" text). Its day is the one its text names; its instant is the timestamp's.
describe("reading a record's date", () => {
  it.each([
    // [text, day, month key, milliseconds (UTC), or null where the zone decides]
    ["2024-03-01", "2024-3-1", "2024-03", utcMs(2024, 3, 1)],
    ["2024-12-31", "2024-12-31", "2024-12", utcMs(2024, 12, 31)],
    ["0099-06-01", "99-6-1", "0099-06", utcMs(99, 6, 1)],
    ["2026-03-31T23:30:00Z", "2026-3-31", null, utcMs(2026, 3, 31, 23, 30)],
    ["2025-09-30T10:00:00+10:00", "2025-9-30", null, utcMs(2025, 9, 30)],
    ["2026-01-01 00:10:00", "2026-1-1", null, null],
    // Named days only: no roll into March, no reading of other forms, no trailing text.
    ["2025-02-31", null, null, null],
    ["2025-02-31T10:00:00Z", null, null, null],
    ["2025-02-29 08:00:00", null, null, null],
    ["2024-13-01", null, null, null],
    ["31/03/2026", null, null, null],
    ["5/3/2024", null, null, null],
    ["March 5, 2024", null, null, null],
    ["2024-03-07abc", null, null, null],
    ["2024-3-7", null, null, null],
    ["not a date", null, null, null],
    ["", null, null, null],
  ])("%j: day %s, month %s", (text, read, key, ms) => {
    expect(ymd(readRecordDay(text))).toBe(read);
    if (read === null) {
      expect(monthKeyOf(text)).toBeNull();
      expect(recordTimeMs(text)).toBeNull();
    } else {
      if (key !== null) expect(monthKeyOf(text)).toBe(key);
      if (ms !== null) expect(recordTimeMs(text)).toBe(ms);
    }
  });

  it("keeps a bare first-of-month date in its month west of UTC; an instant keeps local time", () => {
    inZone("America/Los_Angeles", () => {
      expect(new Date("2024-03-01").getMonth() + 1).toBe(2); // what reading it as an instant gives
      expect(monthKeyOf("2024-03-01")).toBe("2024-03");
      expect(ymd(readRecordDay("2024-03-01T00:00:00Z"))).toBe("2024-3-1");
      expect(monthKeyOf("2024-03-01T00:00:00Z")).toBe("2024-02");
    });
  });

  it("takes a timestamp's month on the local clock", () => {
    inZone("Australia/Sydney", () => expect(monthKeyOf("2024-03-31T14:00:00Z")).toBe("2024-04"));
  });
});

describe("months between a record list's dates", () => {
  it.each([
    [[], 0],
    [["garbage"], 0],
    [["2024-01-01"], 1],
    [["2024-03-01", "2024-01-01"], 2],
    [["2024-01-01", "2024-01-16"], 1], // half a month rounds up to 1 anyway
    [["2024-01-01", "2024-02-15"], 2], // 45 days = 1.5 months, halves upward
    [["2024-01-01", "bad", "2024-01-31T00:00:00Z"], 1],
    // A day the calendar lacks is left out, not read as the 3rd of the next month.
    [["2025-01-01", "2025-02-31"], 1],
    [["2025-01-01", "2025-02-31T00:00:00Z", "2025-01-20"], 1],
  ])("%j → %i", (dates, span) => expect(monthSpanOf(dates)).toBe(span));
});

describe("writing a date", () => {
  it.each([
    ["a local day", () => isoDateOf(day(2024, 3, 7)), "2024-03-07"],
    ["a local day late in the evening", () => isoDateOf(new Date(2025, 11, 31, 23, 59)), "2025-12-31"],
    ["a year below 1000", () => isoDateOf(day(99, 1, 31)), "0099-01-31"],
    ["the UTC day of a moment", () => utcIsoDateOf(new Date(Date.UTC(2025, 0, 31, 23, 59))), "2025-01-31"],
  ])("%s", (_what, write, text) => expect(write()).toBe(text));

  it("writes the local day, or the UTC day, of a moment between them", () => {
    inZone("Australia/Sydney", () => {
      const at = new Date(Date.UTC(2025, 0, 31, 14)); // 1 am on 1 February in Sydney
      expect(isoDateOf(at)).toBe("2025-02-01");
      expect(utcIsoDateOf(at)).toBe("2025-01-31");
    });
  });

  it("writes the day it read", () => {
    for (const text of ["2024-02-29", "2025-12-31", "0001-01-01", "9999-12-31"]) {
      expect(isoDateOf(readIsoDate(text)!)).toBe(text);
    }
  });
});

describe("adding months", () => {
  it.each<[string, number, MonthRule, string]>([
    // The same day where the month has it, under either rule.
    ["2025-06-05", 60, "rollIntoNextMonth", "2030-06-05"],
    ["2025-06-05", 60, "clampToMonthEnd", "2030-06-05"],
    ["2025-01-15", -1, "clampToMonthEnd", "2024-12-15"],
    ["2025-12-15", 1, "rollIntoNextMonth", "2026-01-15"],
    ["2025-03-10", -14, "rollIntoNextMonth", "2024-01-10"],
    // A day the target month lacks: the validity of a document rolls on ...
    ["2024-02-29", 12, "rollIntoNextMonth", "2025-03-01"],
    ["2025-01-31", 1, "rollIntoNextMonth", "2025-03-03"],
    ["2024-01-31", 1, "rollIntoNextMonth", "2024-03-02"],
    ["2025-05-31", -1, "rollIntoNextMonth", "2025-05-01"],
    // ... the date field's Page Up and Page Down stay in the month.
    ["2024-02-29", 12, "clampToMonthEnd", "2025-02-28"],
    ["2025-01-31", 1, "clampToMonthEnd", "2025-02-28"],
    ["2024-01-31", 1, "clampToMonthEnd", "2024-02-29"],
    ["2025-03-31", -1, "clampToMonthEnd", "2025-02-28"],
    ["2025-05-31", -1, "clampToMonthEnd", "2025-04-30"],
    ["0100-03-31", -1, "clampToMonthEnd", "0100-02-28"],
  ])("%s plus %i months, %s: %s", (from, months, rule, want) => {
    expect(isoDateOf(addMonths(readIsoDate(from)!, months, rule))).toBe(want);
  });

  it.each([
    [2025, 11, 1, { year: 2026, month: 0 }],
    [2025, 0, -1, { year: 2024, month: 11 }],
    [2025, 5, -18, { year: 2023, month: 11 }],
    [2025, 5, 0, { year: 2025, month: 5 }],
    [2025, 5, 25, { year: 2027, month: 6 }],
  ])("%i-%i moved by %i", (year, month, by, want) => expect(monthAfter(year, month, by)).toEqual(want));
});

describe("month keys", () => {
  it.each([
    [2025, 0, "2025-01"],
    [2025, 11, "2025-12"],
    [99, 5, "0099-06"],
  ])("%i, month %i is %s", (year, month, key) => expect(monthKey(year, month)).toBe(key));

  it.each([
    // [local date, current, previous]
    [new Date(2026, 0, 1), "2026-01", "2025-12"],
    [new Date(2026, 0, 31, 23, 59), "2026-01", "2025-12"],
    [new Date(2025, 11, 31), "2025-12", "2025-11"],
    [new Date(2026, 2, 29), "2026-03", "2026-02"],
    [new Date(2026, 2, 31), "2026-03", "2026-02"],
    [new Date(2026, 4, 31), "2026-05", "2026-04"],
  ])("on %s this month is %s and last month %s", (now, current, previous) => {
    expect(currentMonthKey(now)).toBe(current);
    expect(previousMonthKey(now)).toBe(previous);
  });
});

describe("the weeks of a month", () => {
  it.each([
    // [year, month from 0, weeks, first shown day, last shown day]: whole weeks, Monday first
    [2025, 5, 6, "2025-05-26", "2025-07-06"], // June 2025 starts on a Sunday
    [2025, 8, 5, "2025-09-01", "2025-10-05"], // September 2025 on a Monday
    [2025, 1, 5, "2025-01-27", "2025-03-02"], // February 2025 on a Saturday
    [2021, 1, 4, "2021-02-01", "2021-02-28"], // February 2021: exactly four weeks
    [2024, 11, 6, "2024-11-25", "2025-01-05"], // December 2024 into the next year
  ])("%i-%i", (year, month, count, first, last) => {
    const weeks = monthGrid(year, month);
    expect(weeks).toHaveLength(count);
    for (const week of weeks) {
      expect(week).toHaveLength(7);
      expect(week[0].getDay()).toBe(1);
    }
    const days = weeks.flat();
    expect(isoDateOf(days[0])).toBe(first);
    expect(isoDateOf(days[days.length - 1])).toBe(last);
    // Every day once, one after the other, the month's own all there.
    const own = days.filter((d) => d.getMonth() === month).map((d) => d.getDate());
    expect(own).toEqual(Array.from({ length: own.length }, (_, i) => i + 1));
    expect(new Set(days.map(isoDateOf)).size).toBe(days.length);
  });
});

describe("days and months, months from 0", () => {
  it.each([
    [2024, 1, 29], [2025, 1, 28], [1900, 1, 28], [2000, 1, 29], [2025, 0, 31], [2025, 3, 30], [2025, 11, 31],
  ])("%i, month %i has %i days", (year, month, days) => {
    expect(daysInMonth(year, month)).toBe(days);
    expect(ymd(calendarDay(year, month, days))).toBe(`${year}-${month + 1}-${days}`);
    expect(calendarDay(year, month, days + 1)).toBeNull();
  });

  it.each([[2025, -1, 1], [2025, 12, 1], [2025, 0, 0], [2025, 1.5, 1]])("%i, month %i, day %i is no day", (y, m, d) => {
    expect(calendarDay(y, m, d)).toBeNull();
  });

  it.each([
    ["2025-12-31", 1, "2026-01-01"], ["2024-03-01", -1, "2024-02-29"], ["0050-01-01", 7, "0050-01-08"],
    ["2025-06-05", 0, "2025-06-05"],
  ])("%s plus %i days is %s", (from, days, want) => {
    expect(isoDateOf(addDays(readIsoDate(from)!, days))).toBe(want);
  });

  it.each([
    ["2025-06-05", "2025-06-05", 0], ["2025-06-05", "2025-06-06", 1], ["2025-06-05", "2025-06-04", -1],
    ["2024-02-28", "2024-03-01", 2], ["2025-12-31", "2027-01-01", 366],
  ])("from %s to %s is %i days", (from, to, days) => {
    expect(daysBetween(readIsoDate(from)!, readIsoDate(to)!)).toBe(days);
    // A change of clocks between the two days moves no day.
    inZone("Australia/Sydney", () => expect(daysBetween(readIsoDate(from)!, readIsoDate(to)!)).toBe(days));
  });

  it.each([
    ["2025-06", { year: 2025, month: 5 }], ["0099-01", { year: 99, month: 0 }], ["2025-12", { year: 2025, month: 11 }],
    ["2025-13", null], ["2025-00", null], ["2025-6", null], ["2025-06-01", null], ["", null],
  ])("month key %j reads %j", (key, month) => {
    expect(readMonthKey(key)).toEqual(month);
    if (month) expect(monthKey(month.year, month.month)).toBe(key);
  });
});

// The back end's normalisation test reads the same table: a workbook's date cell shows on the page
// as the day the import stores for it.
describe("a workbook's serial day numbers", () => {
  const table = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/fixtures/imports/serial_days.json"), "utf8")) as
    { cell: string; date: string | null }[];
  it.each(table.map((row) => [row.cell, row.date] as const))("%j reads %j", (cell, date) => {
    const day = serialDayDate(cell);
    expect(day ? isoDateOf(day) : null).toBe(date);
  });
});
