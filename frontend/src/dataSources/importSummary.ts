// The sentences said of an import: the summary after normalising with its
// example rows, the question before an upload is deleted, and the analyst note.
import { formatCount } from "../lib/format";
import type { ImportResult, Transaction } from "../ipc/commands.generated";
import { wordsList, type ContextWords } from "../assistants/contextWords";
import { sheetCellText } from "./datePreviews";
import { columnsOf } from "./mappingCheck";

const rows = (n: number) => `${formatCount(n)} row${n === 1 ? "" : "s"}`;

/** Cells of an example row shown, and the length a cell is cut to. */
const EXAMPLE_CELLS = 5;
const EXAMPLE_CELL_LENGTH = 40;

/** A cell that holds a figure: an amount however banks write it. */
const FIGURE = /^[-+(]?\s*[$£€]?\s*[-+]?\d[\d,]*(\.\d+)?\s*[$£€]?\)?(\s*(dr|cr))?$/i;

/** How the cells of an example row are read: which columns tell the row, the workbook's date columns. */
export interface ExampleColumns {
  /**
   * Columns that identify a row (its document number, date, amount, payment status): shown
   * whenever filled, before any other cell.
   */
  identify?: readonly number[];
  /** Columns that say what the row is (its customer, its description): shown next, when there is room. */
  describe?: readonly number[];
  dateColumns?: readonly number[];
}

/**
 * A row left out, as the owner would find it in the file: its filled cells, trimmed, in column
 * order, joined by " · "; long cells are cut short with "…". A wide row shows the cells that
 * identify it, then those that describe it, then its figures and its other cells, and "…" for the
 * cells left out; a file's first columns are often its own account codes and ids, which tell the
 * owner nothing. Without identifying columns the row's first cell leads.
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
  const identifying = columns.identify ?? [];
  const rank = (c: { i: number; text: string }, at: number) =>
    identifying.includes(c.i) || (identifying.length === 0 && at === 0) ? 0
      : columns.describe?.includes(c.i) ? 1
        : FIGURE.test(c.text) ? 2 : 3;
  const chosen = filled
    .map((c, at) => ({ ...c, rank: rank(c, at), at }))
    .sort((a, b) => a.rank - b.rank || a.at - b.at)
    .slice(0, EXAMPLE_CELLS)
    .sort((a, b) => a.at - b.at);
  const shown = chosen.map((c) => cut(c.text));
  if (filled.length > EXAMPLE_CELLS) shown.push("…");
  return `“${shown.join(" · ")}”`;
}

/** The roles whose columns identify a row left out, and those that describe it. */
const IDENTIFYING_ROLES = ["date", "amount", "payment_status"];
const DESCRIBING_ROLES = ["customer", "service", "category"];

/** Rows normalisation left out, for whichever reason. */
export function rowsLeftOut(result: Pick<ImportResult, "undated_rows" | "no_amount_rows" | "multiple_amount_rows" |
  "failed_payment_rows" | "zero_amount_rows" | "document_line_rows" | "no_money_rows" | "refunded_rows">): number {
  return result.undated_rows + result.no_amount_rows + result.multiple_amount_rows + result.failed_payment_rows +
    result.zero_amount_rows + result.document_line_rows + result.no_money_rows + result.refunded_rows;
}

/**
 * What the summary knows of the import beside the result: its columns, the mapping sent, its
 * workbook date columns, and for a workbook the sheet read and how many later sheets hold rows.
 */
export interface OutcomeContext {
  columns: readonly string[];
  mapping: Record<string, string>;
  dateColumns?: readonly number[];
  sheet?: string | null;
  otherSheetsWithRows?: number;
}

/**
 * Which sheet of a workbook the rows came from; the rows of its later sheets are not read, so the
 * owner hears that they are there and how to bring them in.
 */
export function sheetNote(sheet: string | null | undefined, others = 0): string | null {
  if (sheet === null || sheet === undefined) return null;
  const named = sheet === "" ? "the workbook's first sheet" : `the sheet "${sheet}", the workbook's first`;
  if (others <= 0) return `Imported from ${named}; no other sheet of the workbook holds rows.`;
  const one = others === 1;
  return `Imported from ${named}. ${formatCount(others)} more sheet${one ? " holds" : "s hold"} rows, which were ` +
    `not imported: to import them, save ${one ? "that sheet" : "each of those sheets"} as a file of its own (or ` +
    "move it to the front of the workbook) and import it.";
}

/**
 * How the dates were read where none has a day or month above 12: their order in the file decided,
 * and a date that reads two ways shows which reading was taken.
 */
export function dateOrderNote(order: string | null | undefined, dateColumn: string | undefined): string | null {
  if (order !== "day_first" && order !== "month_first") return null;
  const column = dateColumn === undefined ? "the Date column" : `"${dateColumn}"`;
  const [read, example, other, rewrite] = order === "day_first"
    ? ["day first", "02/03/2026 is 2 March 2026", "month", "2026-02-03"]
    : ["month first", "02/03/2026 is 3 February 2026", "day", "2026-03-02"];
  return `No date in ${column} has a day or month above 12, so their order in the file decided how they were ` +
    `read: ${read} (${example}). If the file writes the ${other} first, write its dates as year, month, day ` +
    `(02/03/2026 as ${rewrite}) and import it again.`;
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
  { complete: boolean; title: string; notes: string[]; told: string[]; closing: string } {
  const notes: string[] = [];
  const was = (n: number) => `${rows(n)} ${n === 1 ? "was" : "were"} not imported`;
  const amountNames = columnsOf(context.columns, context.mapping, "amount");
  const indexesOf = (roles: readonly string[]) =>
    context.columns.flatMap((c, i) => (roles.includes(context.mapping[c] ?? "") ? [i] : []));
  // The document number the back end grouped the rows by identifies a row as much as its date, as
  // do the file's own mark of a row that moved no money and the refund beside a sale.
  const named = [result.document_column, result.no_money_column, result.refund_column]
    .map((c) => (c ? context.columns.indexOf(c) : -1))
    .filter((i) => i >= 0);
  const cellsShown: ExampleColumns = {
    identify: [...named, ...indexesOf(IDENTIFYING_ROLES)],
    describe: indexesOf(DESCRIBING_ROLES),
    dateColumns: context.dateColumns,
  };
  const examples = (list: readonly (readonly string[])[]) =>
    list.length > 0 ? ` (for example ${list.map((r) => exampleRowText(r, cellsShown)).join(", ")})` : "";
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
      `${n === 1 ? "on it" : "on them"}${examples(result.no_amount_example_rows)}. That is right ` +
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
      `${one ? "it" : "they"} failed, ${one ? "was" : "were"} declined, voided or cancelled, or ` +
      `${one ? "is" : "are"} not booked yet` +
      `${examples(result.failed_payment_example_rows)}. No money moved, so there is nothing to store.`);
  }
  if (result.no_money_rows > 0) {
    const n = result.no_money_rows;
    const one = n === 1;
    const marker = result.no_money_column ? `the column "${result.no_money_column}"` : "the file";
    notes.push(`${was(n)} because ${marker} marks ${one ? "it" : "them"} as moving no money` +
      `${examples(result.no_money_example_rows)}. That is right for memos, invoices sent and authorisations: no ` +
      "money moved, so there is nothing to store.");
  }
  if (result.refunded_rows > 0) {
    const n = result.refunded_rows;
    const one = n === 1;
    const column = columnsOf(context.columns, context.mapping, "payment_status")[0];
    const reasons = [
      ...(column === undefined ? [] : [`the column mapped as Payment Status ("${column}") says refunded`]),
      ...(result.refund_column ? [`the refund in "${result.refund_column}" is the whole amount`] : []),
    ];
    const why = reasons.length > 0 ? reasons.join(", or ") : `${one ? "its" : "their"} payment status says refunded`;
    notes.push(`${was(n)} because ${one ? "its sale was" : "their sales were"} refunded in full: ${why}` +
      `${examples(result.refunded_example_rows)}. The money went back, so there is nothing to store.`);
  }
  if (result.zero_amount_rows > 0) {
    const n = result.zero_amount_rows;
    const one = n === 1;
    const amounts = amountColumnsText(amountNames);
    notes.push(`${was(n)} because ${amounts} ${amountNames.length > 1 ? "hold" : "holds"} 0 on ` +
      `${one ? "it" : "them"}, so ${one ? "it moves" : "they move"} no money` +
      `${examples(result.zero_amount_example_rows)}. That is right for notes and lines of no ` +
      `charge. ${ifTransactions(n)}, check that ${amounts} ${amountNames.length > 1 ? "are the ones" : "is the one"} ` +
      "holding the amounts.");
  }
  if (result.document_line_rows > 0) {
    const n = result.document_line_rows;
    const one = n === 1;
    // Lines told by a column of document numbers repeat it; lines told by the file's structure
    // (a head row over its allocation or item lines, groups between empty rows) stand under their
    // document's first row. Either way a line's money may split the document's or be none.
    const how = result.document_column
      ? `${one ? "it repeats" : "each repeats"} the number in "${result.document_column}" and the date of the row ` +
        "stored for that document"
      : `${one ? "it stands" : "each stands"} under the first row of its document, which is stored with the ` +
        "document's amount";
    notes.push(`${was(n)} because ${one ? "it is a line" : "they are lines"} of a document already counted: ` +
      `${how}${examples(result.document_line_example_rows)}. So each document's amount counts once.`);
  }
  if (result.figure_column) {
    const n = result.figure_rows;
    const amounts = amountNames.length > 0 ? amountNames.map((c) => `"${c}"`).join(" or ") : "the Amount column";
    notes.push(`${rows(n)} ${n === 1 ? "has" : "have"} no amount in ${amounts} but a figure in ` +
      `"${result.figure_column}": check which column is mapped as Amount.`);
  }
  const complete = notes.length === 0;
  const leftOut = rowsLeftOut(result) > 0;
  // What was read and how: said whether or not rows were left out, and no reason for the warning.
  const told = [
    sheetNote(context.sheet, context.otherSheetsWithRows),
    dateOrderNote(result.date_order, columnsOf(context.columns, context.mapping, "date")[0]),
  ].filter((t): t is string => t !== null);
  return {
    complete,
    title: complete ? "Data Normalized Successfully" : "Data Normalized — Some Rows Not Imported",
    notes,
    told,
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

/**
 * The note under the upload card: what each question to the analyst is sent,
 * as the chat's header says it; null while there is no record to send.
 */
export function analystNote(aiName: string, words: ContextWords | null): string | null {
  if (!words) return null;
  return `Sent to ${aiName} with each question: ${wordsList(words)}. ` +
    "No need to copy-paste — your analyst stays up to date automatically.";
}
