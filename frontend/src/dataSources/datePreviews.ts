// The dates the mapping preview shows: what will be stored from a cell, and a
// workbook's date cells as the sheet shows them.
import { serialDayDate } from "../lib/calendar";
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
