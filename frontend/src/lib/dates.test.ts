import { describe, expect, it } from "vitest";
import { monthKeyOf, monthSpanOf } from "./dates";

describe("monthKeyOf", () => {
  it.each([
    ["2024-03-01", "2024-03"],
    ["2024-12-31", "2024-12"],
    ["2024-13-01", null],
    ["not a date", null],
    ["", null],
  ])("%s → %s", (text, key) => expect(monthKeyOf(text)).toBe(key));

  it("keeps a bare first-of-month date in its month west of UTC", () => {
    const saved = process.env.TZ;
    process.env.TZ = "America/Los_Angeles"; // Node re-reads the zone on assignment
    try {
      expect(new Date("2024-03-01").getMonth() + 1).toBe(2); // the old reading's month
      expect(monthKeyOf("2024-03-01")).toBe("2024-03");
      expect(monthKeyOf("2024-03-01T00:00:00Z")).toBe("2024-02"); // an instant keeps local time
    } finally {
      process.env.TZ = saved;
    }
  });

  it("takes a timestamp's month on the local clock", () => {
    const text = "2024-03-15T10:00:00Z";
    const d = new Date(text);
    expect(monthKeyOf(text)).toBe(`${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}`);
  });
});

describe("monthSpanOf", () => {
  it.each([
    [[], 0],
    [["garbage"], 0],
    [["2024-01-01"], 1],
    [["2024-03-01", "2024-01-01"], 2],
    [["2024-01-01", "2024-01-16"], 1], // half a month rounds up to 1 anyway
    [["2024-01-01", "2024-02-15"], 2], // 45 days = 1.5 months, halves upward
    [["2024-01-01", "bad", "2024-01-31T00:00:00Z"], 1],
  ])("%j → %i", (dates, span) => expect(monthSpanOf(dates)).toBe(span));
});
