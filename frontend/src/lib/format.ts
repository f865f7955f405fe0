// How the page writes money, counts, percentages and dates: one function for
// each form, so that every screen writes an amount or a date the same way.
// Australian forms whatever the machine's own locale says. Reading dates, and
// the calendar's arithmetic, are calendar.ts's part.

import { readMonthKey, readRecordDay } from "./calendar";

const locale = "en-AU";

// The dollar sign for every amount, whatever the record's currency; the minus
// goes before it ("-$543.56"). A value that rounds to zero has no minus.
const moneyFormat = new Intl.NumberFormat(locale, { style: "currency", currency: "AUD", currencyDisplay: "narrowSymbol" });

/** An amount of money: "$1,234.50", "-$543.56". */
export function formatMoney(amount: number): string {
  return moneyFormat.format(Math.abs(amount) < 0.005 ? 0 : amount);
}

/** Money in whole thousands, for chart axes: 12500 gives "$13k", -2400 gives "-$2k", 1234567 "$1,235k". */
export function formatMoneyThousands(value: number): string {
  const thousands = Math.round(Math.abs(value) / 1000);
  return `${value < 0 && thousands !== 0 ? "-" : ""}$${countFormat.format(thousands)}k`;
}

/** A rate already held in percent, with `decimals` decimals: 1.47 gives "1.47%" with two. */
export function formatRate(percent: number, decimals = 1): string {
  const text = percent.toFixed(decimals);
  // Nothing reads as a negative nought.
  return `${Number(text) === 0 ? (0).toFixed(decimals) : text}%`;
}

/** A fraction as a percentage, with one decimal unless told: 0.2 gives "20.0%". */
export function formatPercent(fraction: number, decimals = 1): string {
  return formatRate(fraction * 100, decimals);
}

const countFormat = new Intl.NumberFormat(locale, { maximumFractionDigits: 0 });

/** A count with digit grouping, in whole units: 12345 gives "12,345", 1234.5 gives "1,235". */
export function formatCount(n: number): string {
  return countFormat.format(n);
}

const sizeFormat = new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 });

/** A size held in gigabytes, with one decimal and a blank before the unit: "23.5 GB". */
export function formatGigabytes(gb: number): string {
  return `${sizeFormat.format(gb)} GB`;
}

const pad2 = (n: number) => String(n).padStart(2, "0");

export const monthAbbreviations = [
  "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
] as const;

/** A local calendar day in the short form, as the date field shows it: "05/06/2025". */
export function shortDateOf(date: Date): string {
  return `${pad2(date.getDate())}/${pad2(date.getMonth() + 1)}/${date.getFullYear()}`;
}

/** A record's date in the short form ("31/03/2026"); "-" when absent, the stored text itself when it is no date. */
export function formatShortDate(text: string | null | undefined): string {
  if (!text) return "-";
  const day = readRecordDay(text);
  return day ? shortDateOf(day) : text;
}

/** A record's date with its month named: "5 Jun 2025"; "-" when absent, the stored text itself when it is no date. */
export function formatNamedDate(text: string | null | undefined): string {
  if (!text) return "-";
  const day = readRecordDay(text);
  return day ? namedDateOf(day) : text;
}

/** A local calendar day with its month named: "5 Jun 2025". */
export function namedDateOf(day: Date): string {
  return `${day.getDate()} ${monthAbbreviations[day.getMonth()]} ${day.getFullYear()}`;
}

/** A local moment as a day and a time of day: "18 Dec 2026, 6:24 pm". */
export function formatDateTime(at: Date): string {
  const hours = at.getHours();
  const hour12 = hours % 12 === 0 ? 12 : hours % 12;
  return `${namedDateOf(at)}, ${hour12}:${pad2(at.getMinutes())} ${hours < 12 ? "am" : "pm"}`;
}

/** A month with its year, as a calendar heads it: "Jun 2025" (the month from 0). */
export function formatMonthYear(year: number, monthIndex: number): string {
  return `${monthAbbreviations[monthIndex]} ${year}`;
}

/** A month key in the short label form: "2024-03" gives "Mar 2024"; a text that is no month key stays as it is. */
export function monthLabel(key: string): string {
  const month = readMonthKey(key);
  return month ? formatMonthYear(month.year, month.month) : key;
}
