import { describe, expect, it } from "vitest";
import { displayOfIso, parseTypedDate, toIsoDate } from "./dateField";

// How the field reads and writes its text; the rules of reading a date are the format module's.
describe("the date field's conversions", () => {
  it.each([
    ["7/3/2024", "2024-03-07"],
    ["2024-3-7", "2024-03-07"],
    ["31/04/2024", null],
    ["", null],
  ])("typed %j hands on %s", (text, iso) => {
    const d = parseTypedDate(text);
    expect(d ? toIsoDate(d) : null).toBe(iso);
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
