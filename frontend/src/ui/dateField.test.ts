import { describe, expect, it } from "vitest";
import { isoDateOf } from "../lib/calendar";
import { displayOfIso, parseTypedDate, readTypedDate } from "./dateField";

// How the field reads what the owner types and shows a stored value; the calendar's own reading
// of stored dates is calendar.ts's.
describe("the date field's conversions", () => {
  it.each([
    ["7/3/2024", "2024-03-07"],
    ["7.3.2024", "2024-03-07"],
    ["07-03-2024", "2024-03-07"],
    ["7/3.2024", "2024-03-07"],
    ["2024-3-7", "2024-03-07"],
    ["  07/03/2024  ", "2024-03-07"],
    ["29/02/2024", "2024-02-29"],
    ["01/01/1900", "1900-01-01"],
    ["2100-12-31", "2100-12-31"],
    ["31/04/2024", null],
    ["01/01/0001", null],
    ["", null],
  ])("typed %j hands on %s", (text, iso) => {
    const d = parseTypedDate(text);
    expect(d ? isoDateOf(d) : null).toBe(iso);
  });

  it.each([
    ["31/02/2026", "31/02/2026 is not a date: Feb 2026 has 28 days."],
    ["99/01/2026", "99/01/2026 is not a date: Jan 2026 has 31 days."],
    ["29/02/2023", "29/02/2023 is not a date: Feb 2023 has 28 days."],
    ["31/04/2024", "31/04/2024 is not a date: Apr 2024 has 30 days."],
    ["0/5/2024", "0/5/2024 is not a date: May 2024 has 31 days."],
    ["2024-12-32", "2024-12-32 is not a date: Dec 2024 has 31 days."],
    ["01/13/2024", "01/13/2024 is not a date: a month is 1 to 12."],
    ["31/04/2027", "31/04/2027 is not a date: Apr 2027 has 30 days."],
    ["01/01/0001", "01/01/0001 is out of range: a year is 1900 to 2100."],
    ["31/12/1899", "31/12/1899 is out of range: a year is 1900 to 2100."],
    ["9999-12-31", "9999-12-31 is out of range: a year is 1900 to 2100."],
    ["1/1/2101", "1/1/2101 is out of range: a year is 1900 to 2100."],
    ["7/3/24", "Type the date as DD/MM/YYYY."],
    ["2024/03/07", "Type the date as DD/MM/YYYY."],
    ["abc", "Type the date as DD/MM/YYYY."],
  ])("typed %j is refused: %s", (text, reason) => {
    expect(readTypedDate(text)).toEqual({ reason });
  });

  it("reads nothing from empty text", () => {
    expect(readTypedDate("   ")).toBeNull();
  });

  it.each([
    ["2024-03-07", "07/03/2024"],
    ["2024-02-30", ""],
    ["", ""],
    ["soon", ""],
  ])("stored %j shows %j", (value, shown) => {
    expect(displayOfIso(value)).toBe(shown);
  });
});
