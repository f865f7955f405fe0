// The dates the mapping preview shows: what will be stored from a cell, and a
// workbook's date cells as the sheet shows them.
import { formatShortDate, shortDateOf } from "../lib/format";
import type { ColumnDetection } from "../ipc/commands.generated";

/** A date cell of the mapping preview: what will be stored, and the cell's own text when that differs. */
export type DatePreview = { kind: "date"; stored: string; from: string | null } | { kind: "none"; from: string | null };

/**
 * The preview of one cell of the column mapped to Date, from the date the
 * back end reads in it (the column's own day/month order decided there).
 */
export function datePreview(detection: Pick<ColumnDetection, "sample_dates"> | undefined, row: number,
  cell: string | undefined): DatePreview {
  const text = (cell ?? "").trim();
  const stored = detection?.sample_dates[row] ?? null;
  if (stored === null) return { kind: "none", from: text === "" ? null : text };
  return { kind: "date", stored, from: text === stored ? null : text };
}

/**
 * The calendar day of a workbook's serial day number ("46027" is 5 January 2026; a fraction is the
 * time of day), or null when the text is no such number.
 */
export function serialDayDate(text: string): Date | null {
  const t = text.trim();
  if (!/^\d{1,7}(\.\d+)?$/.test(t)) return null;
  const days = Math.floor(Number(t));
  // The spreadsheet counts a 29 February 1900 that never was; from day 61 on it counts from 30 December 1899.
  if (days < 1 || days > 2958465 || days === 60) return null;
  const day = new Date(Date.UTC(1899, 11, days < 60 ? 31 : 30) + days * 86_400_000);
  return new Date(day.getUTCFullYear(), day.getUTCMonth(), day.getUTCDate());
}

/**
 * A cell of the file as the owner sees it in the sheet: a workbook's date cell (its column among
 * `dateColumns`) in the short form every screen writes ("05/01/2026"), not its serial number.
 */
export function sheetCellText(text: string, column: number, dateColumns: readonly number[] = []): string {
  if (!dateColumns.includes(column)) return text;
  const day = serialDayDate(text);
  return day ? shortDateOf(day) : text;
}

/** A date cell of the mapping preview as shown: the date stored, in the short form, and the sheet's text when that differs. */
export function datePreviewText(preview: DatePreview, column: number, dateColumns: readonly number[] = []):
  { stored: string | null; from: string | null } {
  const stored = preview.kind === "date" ? formatShortDate(preview.stored) : null;
  const from = preview.from === null ? null : sheetCellText(preview.from, column, dateColumns);
  return { stored, from: from === stored ? null : from };
}

export const NO_DATE_TEXT = "Not a date";
export const NO_DATE_NOTE = "Rows whose Date cell holds no date are not imported.";

/** An upload time as the local calendar date (31/03/2026), as every screen writes a date. */
export function uploadDateText(uploadDate: string): string {
  return formatShortDate(uploadDate);
}
