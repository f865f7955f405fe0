// The import screen's rules that do not need the screen: file types, the
// mapping's role choices and its refusal, confidence display, the tabs'
// filters and figures, the analyst note and the error texts. Pure functions.
import { formatMoney } from "../figures/figures";
import { formatCount, formatPercent, formatShortDate, shortDateOf } from "../lib/format";
import { IMPORT_EXTENSIONS, IMPORT_MAPPING_RULES } from "../ipc/commands.generated";
import type { ColumnDetection, Customer, ImportResult, Transaction } from "../ipc/commands.generated";
import { wordsList, type ContextWords } from "../assistants/contextWords";

/** The native dialog's options for choosing one file to import: the kinds the back end reads. */
export const importDialogOptions = {
  multiple: false,
  filters: [{ name: "Spreadsheets", extensions: [...IMPORT_EXTENSIONS] }],
};

/** The upload card's line on what it takes: "Supports CSV and Excel files (.csv, .xlsx, .xls, .txt)". */
export const IMPORT_HINT = `Supports CSV and Excel files (${IMPORT_EXTENSIONS.map((e) => `.${e}`).join(", ")})`;

/** The text after the last "." of a file name, lower-cased; a name without "." gives the whole name. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
}

/** The refusal of a file by its name, or null when its type is accepted. */
export function unsupportedFileText(name: string): string | null {
  const ext = extensionOf(name);
  if ((IMPORT_EXTENSIONS as readonly string[]).includes(ext)) return null;
  return `Unsupported file type: .${ext || "???"}. Use CSV or Excel files.`;
}

export const NO_DROP_PATH_TEXT =
  "Drag and drop needs the file's location on disk, which only the desktop app can read. Please use the Browse button instead.";


/**
 * The mapping's rules are the back end's own (`normalize_import` refuses by them), declared once
 * there and generated here: the page only applies them, so it refuses what the command refuses,
 * with the command's words, before anything is sent.
 */
const RULES = IMPORT_MAPPING_RULES;

export const ROLE_CHOICES: readonly { value: string; label: string }[] = RULES.roles;

/** The label of a mapped role; a role without a label reads "Ignore". */
export function roleLabel(role: string | undefined): string {
  const label = (value: string | undefined) => ROLE_CHOICES.find((c) => c.value === value)?.label;
  return label(role) ?? label(RULES.ignoreRole)!;
}

/** The template with its `{name}` filled in (a function, so "$" in a column name stays as it is). */
function fill(template: string, name: string, value: string): string {
  return template.replace(`{${name}}`, () => value);
}

/** The columns mapped to a role, in column order; entries for names that are not columns count for nothing. */
function columnsOf(columns: readonly string[], mapping: Record<string, string>, role: string): string[] {
  return columns.filter((c) => mapping[c] === role);
}

/** What the mapping still lacks, or null: a row is imported only with its date and its amount. */
export function missingRolesText(columns: readonly string[], mapping: Record<string, string>): string | null {
  const missing = RULES.requiredRoles.filter((r) => columnsOf(columns, mapping, r.role).length === 0);
  if (missing.length === 0) return null;
  return fill(RULES.texts.missingRoles, "needed", missing.map((r) => r.phrase).join(" and "));
}

/** Which way money moves in a column whose header names it (Debit, Withdrawals, Money in, ...), or null. */
export type MoneyDirection = "out" | "in";

/** Whether the header has one of the words, or one of the two-word names, among its words. */
function headerNames(header: string, names: { readonly words: readonly string[]; readonly pairs: readonly (readonly string[])[] }): boolean {
  // Words are runs of letters and digits (any non-ASCII letter counts), as the back end reads them.
  const words = header.toLowerCase().split(/[^a-z0-9\u0080-\uffff]+/).filter((w) => w !== "");
  return words.some((w, i) => names.words.includes(w) || names.pairs.some(([a, b]) => w === a && words[i + 1] === b));
}

/** "out" or "in" when the header names one direction only; banks head their two amount columns so. */
export function moneyDirection(header: string): MoneyDirection | null {
  const out = headerNames(header, RULES.moneyOut);
  const into = headerNames(header, RULES.moneyIn);
  return out === into ? null : out ? "out" : "in";
}

/** The roles normalisation reads a column for ("ignore" and unknown texts leave the column out). */
const USED_ROLES = ROLE_CHOICES.map((c) => c.value).filter((r) => r !== RULES.ignoreRole);

/** One role and the columns it is on, in column order, with a problem text when it may not be there. */
export interface RoleColumns {
  role: string;
  label: string;
  columns: { name: string; direction: MoneyDirection | null }[];
  problem: string | null;
}

/** Two amount columns are one amount when one names money going out and the other money coming in. */
function isMoneyPair(columns: readonly string[]): boolean {
  if (columns.length !== 2) return false;
  const [a, b] = columns.map(moneyDirection);
  return (a === "out" && b === "in") || (a === "in" && b === "out");
}

/**
 * Which column each used role is on, in the role list's order. A role on
 * several columns is a problem the owner fixes here, except Amount on a
 * money-out and money-in pair (Debit and Credit), which banks write so.
 */
export function roleColumns(columns: readonly string[], mapping: Record<string, string>): RoleColumns[] {
  const found: RoleColumns[] = [];
  for (const role of USED_ROLES) {
    const names = columnsOf(columns, mapping, role);
    if (names.length === 0) continue;
    const label = roleLabel(role);
    const pair = role === RULES.pairRole && isMoneyPair(names);
    let problem: string | null = null;
    if (names.length > 1 && !pair) {
      const text = role === RULES.pairRole ? RULES.texts.severalAmountColumns : RULES.texts.severalColumns;
      problem = fill(fill(text, "role", label), "columns", names.map((n) => `"${n}"`).join(", "));
    }
    found.push({
      role, label, problem,
      columns: names.map((name) => ({ name, direction: pair ? moneyDirection(name) : null })),
    });
  }
  return found;
}

/** Why the mapping cannot be sent yet, everything that must change, or null: the command's own refusal. */
export function mappingRefusal(columns: readonly string[], mapping: Record<string, string>): string | null {
  const missing = missingRolesText(columns, mapping);
  const problems = roleColumns(columns, mapping).flatMap((r) => (r.problem ? [r.problem] : []));
  const all = missing ? [missing, ...problems] : problems;
  return all.length > 0 ? all.join(" ") : null;
}

/** "85%": the confidence times 100 to the nearest whole number, halves upward. */
export function confidenceText(confidence: number): string {
  return formatPercent(confidence, 0);
}

export const REMEMBERED_TEXT = "Remembered";

/**
 * What the Confidence column says of a proposal: "Remembered" for the role the
 * owner chose before for the same columns (Ignore included), else the percentage.
 */
export function proposalText(d: Pick<ColumnDetection, "confidence" | "remembered">): string {
  return d.remembered ? REMEMBERED_TEXT : confidenceText(d.confidence);
}

export function proposalTone(d: Pick<ColumnDetection, "confidence" | "remembered">): ConfidenceTone {
  return d.remembered ? "green" : confidenceTone(d.confidence);
}

/**
 * The column normalisation reads a role from: the last one mapped to it, in
 * column order (-1 for none).
 */
export function columnOfRole(columns: readonly string[], mapping: Record<string, string>, role: string): number {
  for (let i = columns.length - 1; i >= 0; i--) if (mapping[columns[i]!] === role) return i;
  return -1;
}

/** A file without a header row gets its columns numbered by the back end: Column 1, Column 2, ... */
export function hasNumberedColumns(columns: readonly string[]): boolean {
  return columns.length > 0 && columns.every((c, i) => c === `${RULES.numberedColumnPrefix}${i + 1}`);
}

export const NUMBERED_COLUMNS_NOTE =
  "This file has no header row, so its columns are numbered and its first row is imported as data.";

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

export type ConfidenceTone = "green" | "yellow" | "grey";

export function confidenceTone(confidence: number): ConfidenceTone {
  if (confidence >= 0.8) return "green";
  if (confidence >= 0.5) return "yellow";
  return "grey";
}

export { formatCount };

/** An upload time as the local calendar date (31/03/2026), as every screen writes a date. */
export function uploadDateText(uploadDate: string): string {
  return formatShortDate(uploadDate);
}

const rows = (n: number) => `${formatCount(n)} row${n === 1 ? "" : "s"}`;

/** Cells of an example row shown, and the length a cell is cut to. */
const EXAMPLE_CELLS = 5;
const EXAMPLE_CELL_LENGTH = 40;

/** A cell that holds a figure: an amount however banks write it. */
const FIGURE = /^[-+(]?\s*[$£€]?\s*[-+]?\d[\d,]*(\.\d+)?\s*[$£€]?\)?(\s*(dr|cr))?$/i;

/** How the cells of an example row are read: the columns that matter to its reason, the workbook's date columns. */
export interface ExampleColumns {
  /** Columns always shown when filled (those mapped as Amount, for a row without an amount). */
  keep?: readonly number[];
  dateColumns?: readonly number[];
}

/**
 * A row left out, as the owner would find it in the file: its filled cells, trimmed, in column
 * order, joined by " · "; long cells are cut short with "…". A wide row shows its first cell,
 * the cells of the columns that matter and its figures before its other cells, and "…" for the
 * cells left out.
 */
export function exampleRowText(cells: readonly string[], columns: ExampleColumns = {}): string {
  const filled = cells
    .map((c, i) => ({ i, text: sheetCellText(c.trim(), i, columns.dateColumns) }))
    .filter((c) => c.text !== "");
  if (filled.length === 0) return "an empty row";
  const cut = (c: string) => {
    const chars = Array.from(c);
    return chars.length > EXAMPLE_CELL_LENGTH ? `${chars.slice(0, EXAMPLE_CELL_LENGTH - 1).join("")}…` : c;
  };
  const rank = (c: { i: number; text: string }, at: number) =>
    at === 0 || columns.keep?.includes(c.i) ? 0 : FIGURE.test(c.text) ? 1 : 2;
  const chosen = filled
    .map((c, at) => ({ ...c, rank: rank(c, at), at }))
    .sort((a, b) => a.rank - b.rank || a.at - b.at)
    .slice(0, EXAMPLE_CELLS)
    .sort((a, b) => a.at - b.at);
  const shown = chosen.map((c) => cut(c.text));
  if (filled.length > EXAMPLE_CELLS) shown.push("…");
  return `“${shown.join(" · ")}”`;
}

/** Rows normalisation left out, for whichever reason. */
export function rowsLeftOut(result: Pick<ImportResult, "undated_rows" | "no_amount_rows" | "multiple_amount_rows" |
  "failed_payment_rows" | "zero_amount_rows" | "document_line_rows">): number {
  return result.undated_rows + result.no_amount_rows + result.multiple_amount_rows + result.failed_payment_rows +
    result.zero_amount_rows + result.document_line_rows;
}

/** What the summary knows of the import beside the result: its columns, the mapping sent and its workbook date columns. */
export interface OutcomeContext {
  columns: readonly string[];
  mapping: Record<string, string>;
  dateColumns?: readonly number[];
}

const listed = (names: readonly string[]) => names.map((n) => `"${n}"`).join(", ");

/** "the column mapped as Amount ("Total")", or the columns, in column order. */
function amountColumnsText(names: readonly string[]): string {
  if (names.length === 0) return "the Amount column";
  return names.length === 1
    ? `the column mapped as Amount (${listed(names)})`
    : `the columns mapped as Amount (${listed(names)})`;
}

/**
 * The summary after normalising: a success only when no row was left out, and each reason said
 * with example rows. Rows left out are often meant to be (a workbook's subtotals and TOTAL, a
 * bank's balance lines, notes, payments that failed, a document's repeated lines), so the advice
 * is for the rows that are transactions. Where a column no role reads holds the figures of the
 * rows without an amount, it is named: the money is there.
 */
export function importOutcome(result: ImportResult, context: OutcomeContext = { columns: [], mapping: {} }):
  { complete: boolean; title: string; notes: string[]; closing: string } {
  const notes: string[] = [];
  const was = (n: number) => `${rows(n)} ${n === 1 ? "was" : "were"} not imported`;
  const amountIndexes = context.columns.flatMap((c, i) => (context.mapping[c] === "amount" ? [i] : []));
  const amountNames = amountIndexes.map((i) => context.columns[i]!);
  const examples = (list: readonly (readonly string[])[], keep: readonly number[] = []) =>
    list.length > 0
      ? ` (for example ${list.map((r) => exampleRowText(r, { keep, dateColumns: context.dateColumns })).join(", ")})`
      : "";
  const ifTransactions = (n: number) => (n === 1 ? "If it is a transaction" : "If some are transactions");
  if (result.undated_rows > 0) {
    const n = result.undated_rows;
    notes.push(`${was(n)} because the Date column holds no date there${examples(result.undated_example_rows)}. ` +
      `That is right for totals, balances and notes. ${ifTransactions(n)}, check which column is mapped to Date, ` +
      `or add ${n === 1 ? "its date" : "their dates"} in the file and import it again.`);
  }
  if (result.no_amount_rows > 0) {
    const n = result.no_amount_rows;
    const amounts = amountColumnsText(amountNames);
    notes.push(`${was(n)} because ${amounts} ${amountNames.length > 1 ? "hold" : "holds"} no amount ` +
      `${n === 1 ? "on it" : "on them"}${examples(result.no_amount_example_rows, amountIndexes)}. That is right ` +
      `for headings, totals and notes. ${ifTransactions(n)}, check that ${amounts} ` +
      `${amountNames.length > 1 ? "are the ones" : "is the one"} holding the amounts, or fill in ` +
      `${n === 1 ? "its amount" : "their amounts"} in the file and import it again.`);
  }
  if (result.multiple_amount_rows > 0) {
    const n = result.multiple_amount_rows;
    const one = n === 1;
    notes.push(`${was(n)} because more than one of ${one ? "its" : "their"} Amount columns is filled in, so ` +
      `${one ? "its amount is" : "their amounts are"} unclear${examples(result.multiple_amount_example_rows)}. ` +
      `That is right for ${one ? "a totals row that fills" : "totals rows that fill"} both columns. ` +
      `${ifTransactions(n)}, keep one amount on ${one ? "it" : "each"} in the file and import it again.`);
  }
  if (result.failed_payment_rows > 0) {
    const n = result.failed_payment_rows;
    const one = n === 1;
    const column = columnsOf(context.columns, context.mapping, "payment_status")[0];
    const status = column === undefined ? (one ? "its payment status" : "their payment status")
      : `the column mapped as Payment Status ("${column}")`;
    notes.push(`${was(n)} because ${one ? "its payment" : "their payments"} did not happen: ${status} says ` +
      `${one ? "it" : "they"} failed, ${one ? "was" : "were"} declined, voided or cancelled` +
      `${examples(result.failed_payment_example_rows)}. No money moved, so there is nothing to store.`);
  }
  if (result.zero_amount_rows > 0) {
    const n = result.zero_amount_rows;
    const one = n === 1;
    const amounts = amountColumnsText(amountNames);
    notes.push(`${was(n)} because ${amounts} ${amountNames.length > 1 ? "hold" : "holds"} 0 on ` +
      `${one ? "it" : "them"}, so ${one ? "it moves" : "they move"} no money` +
      `${examples(result.zero_amount_example_rows, amountIndexes)}. That is right for notes and lines of no ` +
      `charge. ${ifTransactions(n)}, check that ${amounts} ${amountNames.length > 1 ? "are the ones" : "is the one"} ` +
      "holding the amounts.");
  }
  if (result.document_line_rows > 0) {
    const n = result.document_line_rows;
    const one = n === 1;
    const column = result.document_column ? `"${result.document_column}"` : "its document number";
    notes.push(`${was(n)} because ${one ? "it is a line" : "they are lines"} of a document already counted: ` +
      `${one ? "it repeats" : "each repeats"} the number in ${column}, the date and the amount of the row stored ` +
      `for that document${examples(result.document_line_example_rows)}. So each document's amount counts once.`);
  }
  if (result.figure_column) {
    const n = result.figure_rows;
    const amounts = amountNames.length > 0 ? amountNames.map((c) => `"${c}"`).join(" or ") : "the Amount column";
    notes.push(`${rows(n)} ${n === 1 ? "has" : "have"} no amount in ${amounts} but a figure in ` +
      `"${result.figure_column}": check which column is mapped as Amount.`);
  }
  const complete = notes.length === 0;
  const leftOut = rowsLeftOut(result) > 0;
  return {
    complete,
    title: complete ? "Data Normalized Successfully" : "Data Normalized — Some Rows Not Imported",
    notes,
    closing: !leftOut
      ? "Your data has been mapped and stored. Switch to the Transactions or Customers tab to view it. The column mapping has been saved for future uploads."
      : "The other rows have been mapped and stored. Switch to the Transactions or Customers tab to view them. The column mapping has been saved for future uploads.",
  };
}

/** How many of the transactions came from one import. */
export function transactionsOfImport(list: readonly Pick<Transaction, "import_id">[], importId: string): number {
  let n = 0;
  for (const t of list) if (t.import_id === importId) n++;
  return n;
}

/**
 * The question before an uploaded file goes, with what goes with it; the
 * count is null when it could not be read. Customers stay, as the back end
 * keeps them.
 */
export function deleteImportQuestion(filename: string, transactions: number | null) {
  const what = transactions === null
    ? "The file and any transactions imported from it will be deleted."
    : transactions === 0
      ? "The file will be deleted. No transactions were imported from it."
      : `The file and the ${formatCount(transactions)} transaction${transactions === 1 ? "" : "s"} imported from it ` +
        "will be deleted.";
  return {
    title: `Delete "${filename}"?`,
    message: `${what} Customers added from it are kept. This cannot be undone.`,
    confirmLabel: "Delete",
  };
}

/** The Transactions tab lists at most this many, the newest first. */
export const LISTED_TRANSACTIONS = 500;

/** Said under the list when it holds fewer than match: "Showing the newest 500 of 600". */
export function listLimitText(matching: number): string | null {
  return matching > LISTED_TRANSACTIONS
    ? `Showing the newest ${formatCount(LISTED_TRANSACTIONS)} of ${formatCount(matching)}`
    : null;
}


/**
 * The note under the upload card: what each question to the analyst is sent,
 * as the chat's header says it; null while there is no record to send.
 */
export function analystNote(aiName: string, words: ContextWords | null): string | null {
  if (!words) return null;
  return `Sent to ${aiName} with each question: ${wordsList(words)}. ` +
    "No need to copy-paste — your analyst stays up to date automatically.";
}

export type TypeFilter = "all" | "income" | "expense";

export function matchTransaction(t: Transaction, type: TypeFilter, search: string): boolean {
  if (type !== "all" && t.type !== type) return false;
  if (search === "") return true;
  const needle = search.toLowerCase();
  return (t.description ?? "").toLowerCase().includes(needle) ||
    (t.category ?? "").toLowerCase().includes(needle) ||
    String(t.amount).includes(search);
}

export function matchCustomer(c: Customer, search: string): boolean {
  if (search === "") return true;
  const needle = search.toLowerCase();
  return [c.name, c.email, c.company].some((v) => (v ?? "").toLowerCase().includes(needle));
}

export function transactionFigures(list: readonly Transaction[]) {
  let income = 0;
  let expenses = 0;
  for (const t of list) {
    if (t.type === "income") income += t.amount;
    else if (t.type === "expense") expenses += t.amount;
  }
  return { count: list.length, income, expenses };
}

export function customerFigures(list: readonly Customer[]) {
  const revenue = list.reduce((sum, c) => sum + c.lifetime_value, 0);
  return { count: list.length, revenue, average: list.length > 0 ? revenue / list.length : 0 };
}

/** "$1,200.00" for income, "-$500.00" otherwise: the type says the direction, whatever the stored sign. */
export function signedAmountText(t: Pick<Transaction, "type" | "amount">): string {
  return formatMoney(t.type === "income" ? Math.abs(t.amount) : -Math.abs(t.amount));
}

export type StatusTone = "green" | "red" | "yellow";

export function paymentStatusTone(status: string): StatusTone {
  const s = status.toLowerCase();
  if (s === "paid") return "green";
  if (s === "overdue") return "red";
  return "yellow";
}

/** The first character of each blank-separated word, joined, cut to 2, upper case. */
export function initialsOf(name: string): string {
  return name.split(" ").filter((w) => w !== "").map((w) => Array.from(w)[0]).join("").slice(0, 2).toUpperCase();
}

/** A drop the page can act on: the file's name, and its path when the host gave one. */
export interface DroppedEntry {
  name: string;
  path?: unknown;
}

export type DropOutcome = { kind: "none" } | { kind: "error"; text: string } | { kind: "import"; path: string };

/** What a drop on the zone leads to. */
export function dropOutcome(entry: DroppedEntry | undefined): DropOutcome {
  if (!entry) return { kind: "none" };
  const refusal = unsupportedFileText(entry.name);
  if (refusal) return { kind: "error", text: refusal };
  if (typeof entry.path === "string" && entry.path !== "") return { kind: "import", path: entry.path };
  return { kind: "error", text: NO_DROP_PATH_TEXT };
}
