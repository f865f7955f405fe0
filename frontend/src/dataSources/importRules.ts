// The import screen's rules that do not need the screen: file types, the
// mapping's role choices and its refusal, confidence display, the tabs'
// filters and figures, the analyst note and the error texts. Pure functions.
import { formatMoney, formatShortDate } from "../figures/figures";
import { formatCount, formatPercent } from "../lib/format";
import { IMPORT_EXTENSIONS } from "../ipc/commands.generated";
import type { ColumnDetection, Customer, ImportResult, Transaction } from "../ipc/commands.generated";

/** The native dialog's options for choosing one file to import: the kinds the back end reads. */
export const importDialogOptions = {
  multiple: false,
  filters: [{ name: "Spreadsheets", extensions: [...IMPORT_EXTENSIONS] }],
};

/** The upload card's line on what it takes: "Supports CSV and Excel files (.csv, .xlsx, .xls)". */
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


export const ROLE_CHOICES: readonly { value: string; label: string }[] = [
  { value: "date", label: "Date" },
  { value: "customer", label: "Customer" },
  { value: "service", label: "Service / Job" },
  { value: "amount", label: "Amount" },
  { value: "category", label: "Category" },
  { value: "payment_status", label: "Payment Status" },
  { value: "ignore", label: "Ignore" },
];

/** The label of a mapped role; a role without a label reads "Ignore". */
export function roleLabel(role: string | undefined): string {
  return ROLE_CHOICES.find((c) => c.value === role)?.label ?? "Ignore";
}

/**
 * What the mapping still lacks, or null: normalisation reads a row only with both its date and its
 * amount, so both must be mapped.
 */
export function missingRolesText(mapping: Record<string, string>): string | null {
  const roles = Object.values(mapping);
  const date = roles.includes("date");
  const amount = roles.includes("amount");
  if (date && amount) return null;
  const needed = !date && !amount ? "a Date column and an Amount column" : !date ? "a Date column" : "an Amount column";
  return `Please map ${needed} before confirming.`;
}

/** Which way money moves in a column whose header names it (Debit, Withdrawals, Money in, ...), or null. */
export type MoneyDirection = "out" | "in";

const MONEY_OUT = { words: ["debit", "debits", "withdrawal", "withdrawals"], pairs: ["money out", "paid out"] };
const MONEY_IN = { words: ["credit", "credits", "deposit", "deposits"], pairs: ["money in", "paid in"] };

/** Whether the header has one of the words, or one of the two-word names, among its words. */
function headerNames(header: string, names: { words: string[]; pairs: string[] }): boolean {
  // Words are runs of letters and digits (any non-ASCII letter counts), as the back end reads them.
  const words = header.toLowerCase().split(/[^a-z0-9\u0080-\uffff]+/).filter((w) => w !== "");
  return words.some((w, i) => names.words.includes(w) || names.pairs.includes(`${w} ${words[i + 1]}`));
}

/** "out" or "in" when the header names one direction only; banks head their two amount columns so. */
export function moneyDirection(header: string): MoneyDirection | null {
  const out = headerNames(header, MONEY_OUT);
  const into = headerNames(header, MONEY_IN);
  return out === into ? null : out ? "out" : "in";
}

/** The roles normalisation reads a column for ("ignore" and unknown texts leave the column out). */
const USED_ROLES = ROLE_CHOICES.map((c) => c.value).filter((r) => r !== "ignore");

/** One role and the columns it is on, in column order, with a problem text when it may not be there. */
export interface RoleColumns {
  role: string;
  label: string;
  columns: { name: string; direction: MoneyDirection | null }[];
  problem: string | null;
}

const listed = (names: readonly string[]) => names.map((n) => `"${n}"`).join(", ");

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
    const names = columns.filter((c) => mapping[c] === role);
    if (names.length === 0) continue;
    const label = roleLabel(role);
    let problem: string | null = null;
    const pair = role === "amount" && isMoneyPair(names);
    if (names.length > 1 && !pair) {
      // The back end refuses these with the same words; here the owner sees it before confirming.
      problem = `${label} is mapped to several columns (${listed(names)}). ` + (role === "amount"
        ? "Only a bank's money out and money in columns (such as Debit and Credit) may both be Amount: map the " +
          "column that holds the amounts, or that pair, and set the others to Ignore."
        : "Map it to one of them and set the others to Ignore.");
    }
    found.push({
      role, label, problem,
      columns: names.map((name) => ({ name, direction: pair ? moneyDirection(name) : null })),
    });
  }
  return found;
}

/** Why the mapping cannot be sent yet, everything that must change, or null when it can be sent. */
export function mappingRefusal(columns: readonly string[], mapping: Record<string, string>): string | null {
  const missing = missingRolesText(mapping);
  const problems = roleColumns(columns, mapping).flatMap((r) => (r.problem ? [r.problem] : []));
  const all = missing ? [missing, ...problems] : problems;
  return all.length > 0 ? all.join(" ") : null;
}

/** "85%": the confidence times 100 to the nearest whole number, halves upward. */
export function confidenceText(confidence: number): string {
  return formatPercent(confidence, 0);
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
  return columns.length > 0 && columns.every((c, i) => c === `Column ${i + 1}`);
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

/**
 * A row left out, as the owner would find it in the file: its filled cells, trimmed, in column
 * order, joined by " · "; long cells and wide rows are cut short with "…".
 */
export function exampleRowText(cells: readonly string[]): string {
  const filled = cells.map((c) => c.trim()).filter((c) => c !== "");
  if (filled.length === 0) return "an empty row";
  const cut = (c: string) => {
    const chars = Array.from(c);
    return chars.length > EXAMPLE_CELL_LENGTH ? `${chars.slice(0, EXAMPLE_CELL_LENGTH - 1).join("")}…` : c;
  };
  const shown = filled.slice(0, EXAMPLE_CELLS).map(cut);
  if (filled.length > EXAMPLE_CELLS) shown.push("…");
  return `“${shown.join(" · ")}”`;
}

/** Rows normalisation left out, for whichever reason. */
export function rowsLeftOut(result: Pick<ImportResult, "undated_rows" | "no_amount_rows" | "multiple_amount_rows">): number {
  return result.undated_rows + result.no_amount_rows + result.multiple_amount_rows;
}

/**
 * The summary after normalising: a success only when no row was left out, and each reason said
 * with example rows. Rows left out are often meant to be (a workbook's subtotals and TOTAL, a
 * bank's balance lines, notes), so the advice is for the rows that are transactions.
 */
export function importOutcome(result: ImportResult): { complete: boolean; title: string; notes: string[]; closing: string } {
  const notes: string[] = [];
  const was = (n: number) => `${rows(n)} ${n === 1 ? "was" : "were"} not imported`;
  const examples = (list: readonly (readonly string[])[]) =>
    list.length > 0 ? ` (for example ${list.map(exampleRowText).join(", ")})` : "";
  const ifTransactions = (n: number) => (n === 1 ? "If it is a transaction" : "If some are transactions");
  if (result.undated_rows > 0) {
    const n = result.undated_rows;
    notes.push(`${was(n)} because the Date column holds no date there${examples(result.undated_example_rows)}. ` +
      `That is right for totals, balances and notes. ${ifTransactions(n)}, check which column is mapped to Date, ` +
      `or add ${n === 1 ? "its date" : "their dates"} in the file and import it again.`);
  }
  if (result.no_amount_rows > 0) {
    const n = result.no_amount_rows;
    notes.push(`${was(n)} because ${n === 1 ? "it has" : "they have"} no amount` +
      `${examples(result.no_amount_example_rows)}. That is right for headings, totals and notes. ` +
      `${ifTransactions(n)}, check which column is mapped to Amount, or fill in ` +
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
  const complete = notes.length === 0;
  return {
    complete,
    title: complete ? "Data Normalized Successfully" : "Data Normalized — Some Rows Not Imported",
    notes,
    closing: complete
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


/** The note under the upload card, or null while there are no transactions. */
export function analystNote(aiName: string, transactionCount: number, customerCount: number): string | null {
  if (transactionCount <= 0) return null;
  const plural = (n: number, word: string) => `${formatCount(n)} ${word}${n === 1 ? "" : "s"}`;
  const customers = customerCount > 0 ? ` and ${plural(customerCount, "customer")}` : "";
  return `${aiName} now has access to ${plural(transactionCount, "transaction")}${customers}. ` +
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
