import { describe, expect, it } from "vitest";
import {
  baseAnnually, chartName, hiddenAnnualCost, markupText, perHour, superannuationRateText, toCents, type TrueCostBreakdown,
} from "./trueCost";

describe("true-cost texts", () => {
  it.each([
    ["Ann Lee", "Ann Lee"],
    ["Twelve Chars", "Twelve Chars"],
    ["Alexandra Smithers", "Alexandra"],
    ["Bartholomewson", "Bartholomewson"],
  ])("chart names %j as %j", (name, shown) => {
    expect(chartName(name)).toBe(shown);
  });

  it.each([
    [1.005, 1.01],
    [31.994, 31.99],
    [31.995, 32],
    [0, 0],
  ])("%d to the cent is %d", (n, cents) => {
    expect(toCents(n)).toBe(cents);
  });

  // Lines and the table carry two decimals with no grouping; cards use the grouped money format.
  it.each([
    [perHour(1234.5), "$1,234.50/hr"],
    [perHour(30), "$30.00/hr"],
    [markupText(38.25), "+38.3%"],
    [markupText(0), "+0.0%"],
  ])("%s", (text, expected) => {
    expect(text).toBe(expected);
  });

  it.each([
    ["part_time", 20, 20800, 26000, 5200],
    ["full_time", 30, 59280, 80000, 20720],
    ["casual", 30, 59280, 70000, 10720],
  ])("a %s at $%d a year: base %d, hidden %d", (type, rate, base, annual, hidden) => {
    const b = { employment_type: type, base_hourly_rate: rate, annual_cost: annual } as TrueCostBreakdown;
    expect(baseAnnually(b)).toBe(base);
    expect(hiddenAnnualCost(b)).toBe(hidden);
  });

  // The rate the engine used for the calculation date, not a fixed one.
  it.each([
    [[11.5], "11.5%"],
    [[12, 12], "12%"],
    [[], null],
  ])("super rates %j read %j", (rates, text) => {
    const employees = rates.map((r) => ({ superannuation_rate: r }) as TrueCostBreakdown);
    expect(superannuationRateText({ employees })).toBe(text);
  });
});
