import { describe, expect, it } from "vitest";
import {
  formatCount, formatMoney, formatMoneyThousands, formatMonthYear, formatNamedDate, formatPercent, formatShortDate, monthLabel, shortDateOf,
} from "./format";

describe("money", () => {
  it.each([
    [0, "$0.00"],
    [1234.5, "$1,234.50"],
    [-543.56, "-$543.56"],
    [-169.24, "-$169.24"],
    [1234.5678, "$1,234.57"],
    [0.005, "$0.01"],
    [1_000_000, "$1,000,000.00"],
    // Nothing reads as a negative nought.
    [-0, "$0.00"],
    [-0.004, "$0.00"],
  ])("%d reads %s", (amount, text) => {
    expect(formatMoney(amount)).toBe(text);
  });

  it.each([
    [12500, "$13k"],
    [999, "$1k"],
    [0, "$0k"],
    [-2400, "-$2k"],
    [-2500, "-$3k"],
    [-400, "$0k"],
  ])("%d on an axis reads %s", (value, text) => {
    expect(formatMoneyThousands(value)).toBe(text);
  });
});

describe("counts and percentages", () => {
  it.each([[0, "0"], [999, "999"], [12345, "12,345"], [1234567, "1,234,567"]])("count %d reads %s", (n, text) => {
    expect(formatCount(n)).toBe(text);
  });
  it.each([[0.1234, "12.3%"], [2, "200.0%"], [-0.05, "-5.0%"]])("fraction %d reads %s", (f, text) => {
    expect(formatPercent(f)).toBe(text);
  });
});

describe("dates", () => {
  it.each([
    ["2026-03-31", "31/03/2026"],
    ["2025-06-05", "05/06/2025"],
    // A timestamp is written by the day its text names, whatever the machine's time zone.
    ["2026-03-31T23:30:00Z", "31/03/2026"],
    ["2026-01-01 00:10:00", "01/01/2026"],
    [null, "-"],
    [undefined, "-"],
    ["", "-"],
    ["soon", "-"],
    ["2026-02-30", "-"],
  ])("%j in the short form reads %s", (text, shown) => {
    expect(formatShortDate(text)).toBe(shown);
  });

  it.each([
    ["2025-06-05", "short", "5 Jun 2025"],
    ["2025-06-05", "long", "5 June 2025"],
    ["2025-09-30T10:00:00Z", "short", "30 Sep 2025"],
    ["2025-12-01", "long", "1 December 2025"],
    [null, "long", "-"],
    ["2025-13-01", "short", "-"],
  ] as const)("%j with the month %s reads %s", (text, month, shown) => {
    expect(formatNamedDate(text, month)).toBe(shown);
  });

  it("writes a day, a month and a month key", () => {
    expect(shortDateOf(new Date(2030, 6, 1))).toBe("01/07/2030");
    expect(formatMonthYear(2025, 5)).toBe("June 2025");
    expect(monthLabel("2024-03")).toBe("Mar 2024");
  });
});
