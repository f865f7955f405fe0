import { describe, expect, it } from "vitest";
import { displayOfIso, parseIsoDate, parseTypedDate, toDisplayDate, toIsoDate } from "./dateField";

const typed = (text: string) => {
  const d = parseTypedDate(text);
  return d ? toIsoDate(d) : null;
};

describe("parseTypedDate", () => {
  it.each([
    ["7/3/2024", "2024-03-07"],
    ["7.3.2024", "2024-03-07"],
    ["07-03-2024", "2024-03-07"],
    ["7/3.2024", "2024-03-07"],
    ["2024-3-7", "2024-03-07"],
    ["2024-03-07", "2024-03-07"],
    ["  07/03/2024  ", "2024-03-07"],
    ["31/04/2024", "2024-05-01"],
    ["0/5/2024", "2024-04-30"],
    ["29/02/2024", "2024-02-29"],
    ["29/02/2023", "2023-03-01"],
  ])("%j reads as %s", (text, iso) => {
    expect(typed(text)).toBe(iso);
  });

  it.each(["", "   ", "2024-12-32", "01/13/2024", "0/1/2024", "7/3/24", "2024/03/07", "7 3 2024", "123/3/2024", "07/03/2024x", "abc"])(
    "%j is refused",
    (text) => {
      expect(parseTypedDate(text)).toBeNull();
    },
  );
});

describe("parseIsoDate", () => {
  it.each([
    ["2024-03-07", "07/03/2024"],
    ["2024-02-30", "01/03/2024"],
    ["2024-13-01", "01/01/2025"],
  ])("%s displays as %s", (iso, shown) => {
    expect(toDisplayDate(parseIsoDate(iso)!)).toBe(shown);
  });

  it.each([null, undefined, "", "2024-03", "2024-00-07", "2024-03-0", "x-03-07", "2024-03-07T00:00"])("%j gives none", (text) => {
    expect(parseIsoDate(text)).toBeNull();
  });

  it("shows nothing for a value that does not read", () => {
    expect(displayOfIso("")).toBe("");
    expect(displayOfIso("soon")).toBe("");
  });
});
