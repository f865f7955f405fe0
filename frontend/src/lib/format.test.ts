import { describe, expect, it } from "vitest";
import {
  formatCount, formatDateTime, formatGigabytes, formatMoney, formatMoneyThousands, formatMonthYear, formatNamedDate, formatPercent,
  formatRate, formatShortDate, monthLabel, shortDateOf,
} from "./format";

// Every written form of a value, one row each: what goes in and the text every screen shows.
describe("the one written form of each value", () => {
  it.each([
    ["money", () => formatMoney(0), "$0.00"],
    ["money", () => formatMoney(1234.5), "$1,234.50"],
    ["money, negative", () => formatMoney(-273680.73), "-$273,680.73"],
    ["money, rounded", () => formatMoney(1234.5678), "$1,234.57"],
    ["money, half a cent", () => formatMoney(0.005), "$0.01"],
    ["money, no negative nought", () => formatMoney(-0.004), "$0.00"],
    ["money, no negative nought", () => formatMoney(-0), "$0.00"],
    ["money on an axis", () => formatMoneyThousands(12500), "$13k"],
    ["money on an axis", () => formatMoneyThousands(-2500), "-$3k"],
    ["money on an axis, under half a thousand", () => formatMoneyThousands(-400), "$0k"],
    ["money on an axis, grouped", () => formatMoneyThousands(271_186_240_000_000), "$271,186,240,000k"],
    ["count", () => formatCount(0), "0"],
    ["count", () => formatCount(1234567), "1,234,567"],
    ["count, whole units", () => formatCount(1234.5), "1,235"],
    ["fraction as percent", () => formatPercent(0.1234), "12.3%"],
    ["fraction as percent", () => formatPercent(2), "200.0%"],
    ["fraction as percent", () => formatPercent(-0.05), "-5.0%"],
    ["fraction as whole percent", () => formatPercent(0.856, 0), "86%"],
    ["percent, no negative nought", () => formatPercent(-0.00001), "0.0%"],
    ["rate held in percent", () => formatRate(1.47, 2), "1.47%"],
    ["rate held in percent", () => formatRate(25, 0), "25%"],
    ["rate held in percent", () => formatRate(42.25), "42.3%"],
    ["size", () => formatGigabytes(23.456), "23.5 GB"],
    ["size", () => formatGigabytes(1024), "1,024.0 GB"],
    ["short date", () => formatShortDate("2026-03-31"), "31/03/2026"],
    ["short date of a timestamp, by the day its text names", () => formatShortDate("2026-03-31T23:30:00Z"), "31/03/2026"],
    ["short date of a column default", () => formatShortDate("2026-01-01 00:10:00"), "01/01/2026"],
    ["short date, absent", () => formatShortDate(null), "-"],
    ["short date, empty", () => formatShortDate(""), "-"],
    ["short date, stored text that is no date", () => formatShortDate("soon"), "soon"],
    ["short date, a day the calendar lacks", () => formatShortDate("2026-02-30"), "2026-02-30"],
    ["named date", () => formatNamedDate("2026-12-09"), "9 Dec 2026"],
    ["named date of a timestamp", () => formatNamedDate("2025-09-30T10:00:00Z"), "30 Sep 2025"],
    ["named date, absent", () => formatNamedDate(undefined), "-"],
    ["named date, stored text that is no date", () => formatNamedDate("31/12/2026"), "31/12/2026"],
    ["day of the calendar", () => shortDateOf(new Date(2030, 6, 1)), "01/07/2030"],
    ["month and year", () => formatMonthYear(2026, 11), "Dec 2026"],
    ["month key", () => monthLabel("2024-03"), "Mar 2024"],
    ["moment", () => formatDateTime(new Date(2026, 11, 18, 18, 24)), "18 Dec 2026, 6:24 pm"],
    ["moment at midnight", () => formatDateTime(new Date(2026, 0, 5, 0, 0)), "5 Jan 2026, 12:00 am"],
    ["moment at noon", () => formatDateTime(new Date(2026, 5, 1, 12, 5)), "1 Jun 2026, 12:05 pm"],
  ])("%s: %s", (_what, write, text) => {
    expect(write()).toBe(text);
  });
});
