// How the page writes money, counts, percentages and dates: one function for
// each form, so that every screen writes an amount or a date the same way.
// Australian forms whatever the machine's own locale says.

const locale = "en-AU";

// The dollar sign for every amount, whatever the record's currency; the minus
// goes before it ("-$543.56"). A value that rounds to zero has no minus.
const moneyFormat = new Intl.NumberFormat(locale, { style: "currency", currency: "AUD", currencyDisplay: "narrowSymbol" });

/** An amount of money: "$1,234.50", "-$543.56". */
export function formatMoney(amount: number): string {
  return moneyFormat.format(Math.abs(amount) < 0.005 ? 0 : amount);
}

/** Money in whole thousands, for chart axes: 12500 gives "$13k", -2400 gives "-$2k". */
export function formatMoneyThousands(value: number): string {
  const thousands = Math.round(Math.abs(value) / 1000);
  return `${value < 0 && thousands !== 0 ? "-" : ""}$${thousands}k`;
}

/** A fraction as a percentage with one decimal: 0.2 gives "20.0%". */
export function formatPercent(fraction: number): string {
  return `${(fraction * 100).toFixed(1)}%`;
}

const countFormat = new Intl.NumberFormat(locale, { maximumFractionDigits: 0 });

/** A count with digit grouping: 12345 gives "12,345". */
export function formatCount(n: number): string {
  return countFormat.format(n);
}

const pad2 = (n: number) => String(n).padStart(2, "0");

export const monthAbbreviations = [
  "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
] as const;

export const monthNames = [
  "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December",
] as const;

/** A local calendar day in the short form, as the date field shows it: "05/06/2025". */
export function shortDateOf(date: Date): string {
  return `${pad2(date.getDate())}/${pad2(date.getMonth() + 1)}/${date.getFullYear()}`;
}

const bareDate = /^(\d{4})-(\d{2})-(\d{2})/;

/**
 * The calendar day a record's date names: a date ("2025-06-05", or the date
 * part of a timestamp) is taken as written, since reading it as an instant
 * would move it a day back west of UTC. Null when it does not read.
 */
function recordDay(text: string): Date | null {
  const bare = bareDate.exec(text);
  if (!bare) return null;
  const [y, m, d] = [Number(bare[1]), Number(bare[2]), Number(bare[3])];
  const date = new Date(y, m - 1, d);
  return date.getMonth() === m - 1 && date.getDate() === d ? date : null;
}

/** A record's date in the short form ("31/03/2026"), or "-" when absent or unreadable. */
export function formatShortDate(text: string | null | undefined): string {
  const day = text ? recordDay(text) : null;
  return day ? shortDateOf(day) : "-";
}

/** A record's date with its month named: "5 Jun 2025" (short) or "5 June 2025" (long); "-" when absent or unreadable. */
export function formatNamedDate(text: string | null | undefined, month: "short" | "long"): string {
  const day = text ? recordDay(text) : null;
  if (!day) return "-";
  const names = month === "short" ? monthAbbreviations : monthNames;
  return `${day.getDate()} ${names[day.getMonth()]} ${day.getFullYear()}`;
}

/** A month with its year, as a calendar heads it: "June 2025" (the month from 0). */
export function formatMonthYear(year: number, monthIndex: number): string {
  return `${monthNames[monthIndex]} ${year}`;
}

/** A month key in the short label form: "2024-03" gives "Mar 2024". */
export function monthLabel(key: string): string {
  const [year, month] = key.split("-");
  return `${monthAbbreviations[Number(month) - 1]} ${year}`;
}
