import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import type { Customer, ImportResult, Transaction } from "../ipc/commands.generated";
import { contextLine, contextWords } from "../assistants/contextWords";
import { rejectionText } from "../ipc/rejection";
import {
  analystNote, columnOfRole, confidenceText, confidenceTone, datePreview, deleteImportQuestion, dropOutcome,
  datePreviewText, exampleRowText, hasNumberedColumns, sheetCellText, IMPORT_HINT, importDialogOptions, importOutcome,
  initialsOf, listLimitText, mappingRefusal, matchCustomer, matchTransaction, moneyDirection, NO_DROP_PATH_TEXT,
  paymentStatusTone, proposalText, proposalTone, roleColumns, roleLabel, rowsLeftOut, signedAmountText,
  transactionsOfImport, unsupportedFileText,
} from "./importRules";

describe("file types", () => {
  // The kinds come from the back end's one table, through the generated declarations.
  it("the open dialog and the upload card offer the kinds the back end reads", () => {
    expect(importDialogOptions).toEqual({
      multiple: false, filters: [{ name: "Spreadsheets", extensions: ["csv", "xlsx", "xls", "txt"] }],
    });
    expect(IMPORT_HINT).toBe("Supports CSV and Excel files (.csv, .xlsx, .xls, .txt)");
  });


  it.each([
    ["ledger.csv", null],
    ["Ledger.XLSX", null],
    ["old.Xls", null],
    ["archive.tar.csv", null],
    ["Report", "Unsupported file type: .report. Use CSV or Excel files."],
    ["notes.", "Unsupported file type: .???. Use CSV or Excel files."],
    ["scan.pdf", "Unsupported file type: .pdf. Use CSV or Excel files."],
    ["data.csv.txt", null],
    ["data.txt.docx", "Unsupported file type: .docx. Use CSV or Excel files."],
  ])("%s", (name, text) => {
    expect(unsupportedFileText(name)).toBe(text);
  });

  it.each([
    [undefined, { kind: "none" }],
    [{ name: "a.csv", path: "/home/ann/a.csv" }, { kind: "import", path: "/home/ann/a.csv" }],
    [{ name: "a.csv" }, { kind: "error", text: NO_DROP_PATH_TEXT }],
    [{ name: "a.csv", path: "" }, { kind: "error", text: NO_DROP_PATH_TEXT }],
    [{ name: "a.csv", path: 7 }, { kind: "error", text: NO_DROP_PATH_TEXT }],
    // The type is checked before the path.
    [{ name: "Report", path: "/home/ann/Report" }, { kind: "error", text: "Unsupported file type: .report. Use CSV or Excel files." }],
  ])("drop of %j", (entry, outcome) => {
    expect(dropOutcome(entry)).toEqual(outcome);
  });
});

describe("mapping", () => {
  it.each([
    [1.0, "100%", "green"],
    [0.85, "85%", "green"],
    [0.8, "80%", "green"],
    [0.6, "60%", "yellow"],
    [0.5, "50%", "yellow"],
    [0.495, "50%", "grey"],
    [0.3, "30%", "grey"],
    [0.125, "13%", "grey"],
    [0, "0%", "grey"],
  ])("confidence %s shows %s in %s", (confidence, text, tone) => {
    expect(confidenceText(confidence)).toBe(text);
    expect(confidenceTone(confidence)).toBe(tone);
  });

  it.each([
    [{ confidence: 1.0, remembered: true }, "Remembered", "green"],
    [{ confidence: 1.0, remembered: false }, "100%", "green"],
    [{ confidence: 0.5, remembered: false }, "50%", "yellow"],
  ])("a proposal %o shows %s in %s", (d, text, tone) => {
    expect(proposalText(d)).toBe(text);
    expect(proposalTone(d)).toBe(tone);
  });

  it.each([
    ["service", "Service / Job"],
    ["payment_status", "Payment Status"],
    ["notes", "Ignore"],
    [undefined, "Ignore"],
  ])("role %s reads %s", (role, label) => {
    expect(roleLabel(role)).toBe(label);
  });
});

describe("roles on several columns", () => {
  it.each([
    ["Debit", "out"], ["Debit Amount", "out"], ["Withdrawals", "out"], ["withdrawal", "out"], ["Money Out", "out"],
    ["Paid out", "out"], ["Credit", "in"], ["Credit Amount", "in"], ["Deposits", "in"], ["Money in", "in"],
    ["PAID IN", "in"], ["debit_amount", "out"], ["Amount", null], ["Balance", null], ["Debit/Credit", null],
    ["Unpaid invoices", null], ["Paid invoice", null], ["Creditor", null], ["Money", null],
    // A cash book's sides, as the back end reads them (mapping_rules.hpp).
    ["Payments", "out"], ["Spent", "out"], ["Dr", "out"], ["Disbursements", "out"], ["Receipts", "in"],
    ["Received", "in"], ["CR", "in"], ["Payment", null], ["Drawings", null], ["Payments Received", null],
  ])("%s names money %s", (header, direction) => {
    expect(moneyDirection(header)).toBe(direction);
  });

  const columns = ["Date", "Description", "Debit Amount", "Credit Amount", "Balance", "Time Zone"];
  it("says which role is on which columns, in the role list's order, the money pair with its directions", () => {
    const mapping = { Date: "date", Description: "service", "Debit Amount": "amount", "Credit Amount": "amount", Balance: "ignore" };
    expect(roleColumns(columns, mapping)).toEqual([
      { role: "date", label: "Date", problem: null, columns: [{ name: "Date", direction: null }] },
      { role: "service", label: "Service / Job", problem: null, columns: [{ name: "Description", direction: null }] },
      { role: "amount", label: "Amount", problem: null, columns: [
        { name: "Debit Amount", direction: "out" }, { name: "Credit Amount", direction: "in" },
      ] },
    ]);
    expect(mappingRefusal(columns, mapping)).toBeNull();
  });

  // The back end's normalisation test reads the same table: the page refuses exactly what the command
  // refuses, with the same words.
  const table = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/fixtures/imports/mapping_refusals.json"), "utf8")) as
    { case: string; columns: string[]; mapping: Record<string, string>; refusal: string | null }[];
  it.each(table.map((row) => [row.case, row] as const))("%s", (_, row) => {
    expect(mappingRefusal(row.columns, row.mapping)).toBe(row.refusal);
  });

  it("marks each role that is a problem, and only those", () => {
    const roles = roleColumns(columns, { Date: "date", "Time Zone": "date", Balance: "amount" });
    expect(roles.map((r) => [r.role, r.problem !== null, r.columns.map((c) => c.name)])).toEqual([
      ["date", true, ["Date", "Time Zone"]],
      ["amount", false, ["Balance"]],
    ]);
  });
});

describe("preview of a file without a header row", () => {
  it.each([
    [["Column 1", "Column 2", "Column 3"], true],
    [["Column 1"], true],
    [["Column 2", "Column 1"], false],
    [["Date", "Column 2"], false],
    [[], false],
  ])("%j numbered: %s", (columns, numbered) => {
    expect(hasNumberedColumns(columns)).toBe(numbered);
  });
});

describe("dates in the mapping preview", () => {
  it.each([
    [["Date", "Amount"], { Date: "date", Amount: "amount" }, 0],
    // Normalisation reads the last column mapped to a role.
    [["Posted", "Value date", "Amount"], { Posted: "date", "Value date": "date" }, 1],
    [["Date"], { Date: "ignore" }, -1],
    [["Date"], {}, -1],
  ])("%j mapped %j reads dates from column %i", (columns, mapping, index) => {
    expect(columnOfRole(columns, mapping, "date")).toBe(index);
  });

  const detection = { sample_dates: ["2026-12-02", null, "2026-12-08", null] };
  it.each([
    [0, "02/12/2026", { kind: "date", stored: "2026-12-02", from: "02/12/2026" }],
    [2, "2026-12-08", { kind: "date", stored: "2026-12-08", from: null }],
    [1, "(995.50)", { kind: "none", from: "(995.50)" }],
    [3, "  ", { kind: "none", from: null }],
    [9, "02/12/2026", { kind: "none", from: "02/12/2026" }],
  ])("row %i holding %j", (row, cell, preview) => {
    expect(datePreview(detection, row, cell)).toEqual(preview);
  });
});

describe("import summary", () => {
  const result = (over: Partial<ImportResult>): ImportResult => ({
    transactions_created: 528, customers_created: 20, import_id: "i", undated_rows: 0, duplicate_rows: 0,
    undated_examples: [], no_amount_rows: 0, no_amount_examples: [], multiple_amount_rows: 0,
    undated_example_rows: [], no_amount_example_rows: [], multiple_amount_example_rows: [], zero_amount_columns: [],
    failed_payment_rows: 0, failed_payment_example_rows: [], zero_amount_rows: 0, zero_amount_example_rows: [],
    document_line_rows: 0, document_line_example_rows: [], document_column: null, figure_column: null, figure_rows: 0,
    ...over,
  });
  const sheet = { columns: ["Date", "Description", "Debit", "Credit", "Balance"], mapping: { Debit: "amount", Credit: "amount" } };
  it("is a success only when no row was left out", () => {
    expect(importOutcome(result({}))).toEqual({
      complete: true,
      title: "Data Normalized Successfully",
      notes: [],
      closing: "Your data has been mapped and stored. Switch to the Transactions or Customers tab to view it. The column mapping has been saved for future uploads.",
    });
    expect(rowsLeftOut(result({}))).toBe(0);
  });
  it("names the rows not imported and each reason, with example rows and advice that fits totals and notes", () => {
    // A hand-kept workbook: its subtotal and TOTAL lines have no date; a heading has no amount;
    // the totals under a debit and credit pair fill both.
    const left = result({
      undated_rows: 72, undated_examples: ["", "Subtotal"],
      undated_example_rows: [["", "Subtotal March", "", "1,200.00"], ["TOTAL", "", "", "14,400.00"]],
      no_amount_rows: 3, no_amount_examples: [],
      no_amount_example_rows: [["01/04/2026", "April", "", ""]],
      multiple_amount_rows: 1234,
      multiple_amount_example_rows: [["", "Totals", "5,000.00", "9,000.00"], ["02/04/2026", "Reversal", "95", "95"]],
    });
    const outcome = importOutcome(left, sheet);
    expect(outcome.complete).toBe(false);
    expect(outcome.title).toBe("Data Normalized — Some Rows Not Imported");
    expect(outcome.notes).toEqual([
      "72 rows were not imported because the Date column holds no date there (for example “Subtotal March · " +
        "1,200.00”, “TOTAL · 14,400.00”). That is right for totals, balances and notes. If some are transactions, " +
        "check which column is mapped to Date, or add their dates in the file and import it again.",
      "3 rows were not imported because the columns mapped as Amount (\"Debit\", \"Credit\") hold no amount on them " +
        "(for example “01/04/2026 · April”). That is right for headings, totals and notes. If some are transactions, " +
        "check that the columns mapped as Amount (\"Debit\", \"Credit\") are the ones holding the amounts, or fill in " +
        "their amounts in the file and import it again.",
      "1,234 rows were not imported because more than one of their Amount columns is filled in, so their amounts " +
        "are unclear (for example “Totals · 5,000.00 · 9,000.00”, “02/04/2026 · Reversal · 95 · 95”). That is right " +
        "for totals rows that fill both columns. If some are transactions, keep one amount on each in the file and " +
        "import it again.",
    ]);
    expect(outcome.closing).toMatch(/^The other rows have been mapped and stored\./);
    expect(rowsLeftOut(left)).toBe(72 + 3 + 1234);
  });
  it.each([
    [{ undated_rows: 1, undated_example_rows: [["Pending", "Card purchase Officeworks", "45.00", ""]] },
      "1 row was not imported because the Date column holds no date there (for example “Pending · Card purchase " +
      "Officeworks · 45.00”). That is right for totals, balances and notes. If it is a transaction, check which " +
      "column is mapped to Date, or add its date in the file and import it again."],
    [{ no_amount_rows: 1, no_amount_example_rows: [["11/03/2026", "Statement fee waived", "", "", "20066.95"]] },
      "1 row was not imported because the columns mapped as Amount (\"Debit\", \"Credit\") hold no amount on it (for " +
      "example “11/03/2026 · Statement fee waived · 20066.95”). That is right for headings, totals and notes. If it " +
      "is a transaction, check that the columns mapped as Amount (\"Debit\", \"Credit\") are the ones holding the " +
      "amounts, or fill in its amount in the file and import it again."],
    [{ multiple_amount_rows: 1, multiple_amount_example_rows: [["10/03/2026", "Reversal Telstra", "95.00", "95.00"]] },
      "1 row was not imported because more than one of its Amount columns is filled in, so its amount is unclear " +
      "(for example “10/03/2026 · Reversal Telstra · 95.00 · 95.00”). That is right for a totals row that fills " +
      "both columns. If it is a transaction, keep one amount on it in the file and import it again."],
  ])("one row left out (%j) reads singular", (over, note) => {
    expect(importOutcome(result(over), sheet).notes).toEqual([note]);
  });

  it("names the one Amount column, and shows a wide row's figures and amount cells before its other cells", () => {
    const wide = ["Catering", "Mon", "Tue", "Wed", "Thu", "Fri", "n/a", "1,230.00"];
    const outcome = importOutcome(result({ no_amount_rows: 1, no_amount_example_rows: [wide] }), {
      columns: ["Job", "A", "B", "C", "D", "E", "Total", "Balance"], mapping: { Total: "amount" },
    });
    expect(outcome.notes[0]).toMatch(/^1 row was not imported because the column mapped as Amount \("Total"\) holds no amount on it \(for example “Catering · Mon · Tue · n\/a · 1,230.00 · …”\)/);
  });

  it.each([
    // A card-payments export: the payments that failed are no money.
    [{ failed_payment_rows: 2, failed_payment_example_rows: [["2026-04-10 05:20:11", "230.00", "Failed", "Bondi Dental"]] },
      { columns: ["Created", "Amount", "Status", "Customer"], mapping: { Created: "date", Amount: "amount", Status: "payment_status" } },
      "2 rows were not imported because their payments did not happen: the column mapped as Payment Status " +
      "(\"Status\") says they failed, were declined, voided or cancelled (for example “2026-04-10 05:20:11 · 230.00 · " +
      "Failed · Bondi Dental”). No money moved, so there is nothing to store."],
    [{ failed_payment_rows: 1 }, { columns: [], mapping: {} },
      "1 row was not imported because its payment did not happen: its payment status says it failed, was declined, " +
      "voided or cancelled. No money moved, so there is nothing to store."],
    // Amounts of 0, a pair's 0 / 0 among them, move no money.
    [{ zero_amount_rows: 2, zero_amount_example_rows: [["01/04/2026", "Interest", "0.00", "0.00"]] }, sheet,
      "2 rows were not imported because the columns mapped as Amount (\"Debit\", \"Credit\") hold 0 on them, so " +
      "they move no money (for example “01/04/2026 · Interest · 0.00 · 0.00”). That is right for notes and lines of " +
      "no charge. If some are transactions, check that the columns mapped as Amount (\"Debit\", \"Credit\") are the " +
      "ones holding the amounts."],
    [{ zero_amount_rows: 1, zero_amount_example_rows: [["01/04/2026", "Free refill", "0"]] },
      { columns: ["Date", "Item", "Total"], mapping: { Total: "amount" } },
      "1 row was not imported because the column mapped as Amount (\"Total\") holds 0 on it, so it moves no money " +
      "(for example “01/04/2026 · Free refill · 0”). That is right for notes and lines of no charge. If it is a " +
      "transaction, check that the column mapped as Amount (\"Total\") is the one holding the amounts."],
    // A receipt's allocation lines repeat it: its money counts once.
    [{ document_line_rows: 2, document_column: "Reference",
      document_line_example_rows: [["02/04/2026", "RCT-2041", "Payment: INV-0041", "880.50"]] }, sheet,
      "2 rows were not imported because they are lines of a document already counted: each repeats the number in " +
      "\"Reference\", the date and the amount of the row stored for that document (for example “02/04/2026 · " +
      "RCT-2041 · Payment: INV-0041 · 880.50”). So each document's amount counts once."],
  ])("rows left out as no money (%j) say why", (over, context, note) => {
    const outcome = importOutcome(result(over), context);
    expect(outcome.complete).toBe(false);
    expect(outcome.title).toBe("Data Normalized — Some Rows Not Imported");
    expect(outcome.notes).toEqual([note]);
    expect(outcome.closing).toMatch(/^The other rows have been mapped and stored\./);
    // The figure "Rows not imported" counts them too: the count is the case's one number.
    expect(rowsLeftOut(result(over))).toBe(Object.values(over).find((v) => typeof v === "number"));
  });

  it.each([
    // A card reader's statement, only its outgoing column mapped: the incoming money is elsewhere.
    [{ zero_amount_rows: 3, figure_column: "Betrag eingehend", figure_rows: 3 }, ["Betrag ausgehend"],
      "3 rows have no amount in \"Betrag ausgehend\" but a figure in \"Betrag eingehend\": check which column is " +
      "mapped as Amount."],
    [{ no_amount_rows: 1, figure_column: "Credit", figure_rows: 1 }, ["Debit"],
      "1 row has no amount in \"Debit\" but a figure in \"Credit\": check which column is mapped as Amount."],
  ])("rows without an amount whose figure stands in another column (%j) name it", (over, amounts, note) => {
    const outcome = importOutcome(result(over), {
      columns: ["Date", ...amounts, over.figure_column], mapping: Object.fromEntries(amounts.map((a) => [a, "amount"])),
    });
    expect(outcome.complete).toBe(false);
    expect(outcome.notes.at(-1)).toBe(note);
  });

  it.each([
    // A workbook's date cells show as the sheet shows them, wherever a cell of the file is shown.
    ["46027", [0], "05/01/2026"],
    ["46027.75", [0], "05/01/2026"],
    ["45292", [0], "01/01/2024"],
    ["59", [0], "28/02/1900"],
    ["61", [0], "01/03/1900"],
    ["60", [0], "60"],
    ["46027", [1], "46027"],
    ["46027", [], "46027"],
    ["January 2026", [0], "January 2026"],
    ["-5", [0], "-5"],
  ])("sheet cell %s in date columns %j reads %s", (text, dateColumns, shown) => {
    expect(sheetCellText(text, 0, dateColumns)).toBe(shown);
  });

  it("shows the dates the preview will store in the short form, and the sheet's own text where it differs", () => {
    expect(datePreviewText({ kind: "date", stored: "2026-01-05", from: "46027" }, 0, [0])).toEqual({ stored: "05/01/2026", from: null });
    expect(datePreviewText({ kind: "date", stored: "2026-01-05", from: "2026-01-05 10:15 AEDT" }, 0, [])).toEqual(
      { stored: "05/01/2026", from: "2026-01-05 10:15 AEDT" });
    expect(datePreviewText({ kind: "date", stored: "2026-01-05", from: "05/01/2026" }, 0, [])).toEqual({ stored: "05/01/2026", from: null });
    expect(datePreviewText({ kind: "none", from: "TOTAL" }, 0, [0])).toEqual({ stored: null, from: "TOTAL" });
    expect(exampleRowText(["46027", "Tea", ""], { dateColumns: [0] })).toBe("“05/01/2026 · Tea”");
  });

  it.each([
    [["02/04/2026", " Coffee ", "", "4.50"], "“02/04/2026 · Coffee · 4.50”"],
    [["", " ", ""], "an empty row"],
    [[], "an empty row"],
    // Wide rows and long cells are cut short where the owner can still tell the row.
    [["a", "b", "c", "d", "e", "f", "g"], "“a · b · c · d · e · …”"],
    [["x".repeat(41)], `“${"x".repeat(39)}…”`],
    [["x".repeat(40)], `“${"x".repeat(40)}”`],
    [["é".repeat(45)], `“${"é".repeat(39)}…”`],
  ])("example row %j reads %s", (cells, text) => {
    expect(exampleRowText(cells)).toBe(text);
  });
});

describe("texts", () => {
  it.each([
    ["Import not found: x", "Import not found: x"],
    [new Error("boom"), "boom"],
    [new Error(""), "Failed to import file"],
    [{ code: 1 }, "Failed to import file"],
  ])("failure %j", (reason, text) => {
    expect(rejectionText(reason, "Failed to import file")).toBe(text);
  });

  // The note says in a sentence what the chat's header says for the same records.
  const coverage = (tx: number, txListed: number, cu: number, cuListed: number, first: string | null, last: string | null) => ({
    transactions_total: tx, transactions_listed: txListed, customers_total: cu, customers_listed: cuListed,
    first_date: first, last_date: last,
  });
  const after = " No need to copy-paste — your analyst stays up to date automatically.";
  it.each([
    ["no records", coverage(0, 0, 0, 0, null, null), null],
    ["more than listed", coverage(611, 200, 120, 100, "2025-01-02", "2025-12-28"),
      "Sent to Ada with each question: the 200 most recent of 611 transactions, the 100 largest of 120 customers and totals over 12 months." + after],
    ["one of each", coverage(1, 1, 1, 1, "2025-03-01", "2025-03-01"),
      "Sent to Ada with each question: 1 transaction, 1 customer and totals over 1 month." + after],
    ["thousands", coverage(1234, 200, 0, 0, "2024-01-01", "2024-02-01"),
      "Sent to Ada with each question: the 200 most recent of 1,234 transactions, no customers and totals over 1 month." + after],
    ["customers only", coverage(0, 0, 3, 3, null, null), "Sent to Ada with each question: no transactions and 3 customers." + after],
  ])("the analyst's note: %s", (_, c, text) => {
    const words = contextWords(c);
    expect(analystNote("Ada", words)).toBe(text);
    if (words) expect(text?.replace(/^Sent to Ada with each question: |\..*$/g, "").replace(/, | and /g, " | ")).toBe(contextLine(words));
  });

  it.each([
    ["Jane van der Berg", "JV"],
    ["acme", "A"],
    ["  Birch   & Co ", "B&"],
    ["Émile Zola", "ÉZ"],
  ])("initials of %s", (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });

  it.each([
    [{ type: "income", amount: 1200 }, "$1,200.00"],
    [{ type: "expense", amount: 500 }, "-$500.00"],
    [{ type: "expense", amount: -40.5 }, "-$40.50"],
  ])("amount %j", (t, text) => {
    expect(signedAmountText(t)).toBe(text);
  });

  it.each([["Paid", "green"], ["OVERDUE", "red"], ["Pending", "yellow"], ["Refunded", "yellow"]])("status %s", (s, tone) => {
    expect(paymentStatusTone(s)).toBe(tone);
  });
});

describe("deleting an upload", () => {
  it("counts the transactions of one import", () => {
    const list = [{ import_id: "a" }, { import_id: "b" }, { import_id: null }, { import_id: "a" }, {}];
    expect(transactionsOfImport(list, "a")).toBe(2);
    expect(transactionsOfImport(list, "c")).toBe(0);
  });

  it.each([
    [1234, "The file and the 1,234 transactions imported from it will be deleted."],
    [1, "The file and the 1 transaction imported from it will be deleted."],
    [0, "The file will be deleted. No transactions were imported from it."],
    [null, "The file and any transactions imported from it will be deleted."],
  ])("with %s transactions the question says %j", (count, what) => {
    expect(deleteImportQuestion("CBA export.csv", count)).toEqual({
      title: 'Delete "CBA export.csv"?',
      message: `${what} Customers added from it are kept. This cannot be undone.`,
      confirmLabel: "Delete",
    });
  });
});

describe("the Transactions tab's list", () => {
  it.each([[0, null], [500, null], [501, "Showing the newest 500 of 501"], [12345, "Showing the newest 500 of 12,345"]])(
    "%i matching: %j", (matching, text) => {
      expect(listLimitText(matching)).toBe(text);
    });
});

describe("filters", () => {
  const tx = (over: Partial<Transaction>): Transaction => ({
    id: "t", date: "2024-01-01", type: "income", amount: 1200.5, description: "Consulting", category: "Services",
    created_at: "", ...over,
  });
  it.each([
    [tx({}), "all", "", true],
    [tx({}), "expense", "", false],
    [tx({}), "income", "consult", true],
    [tx({}), "all", "SERVICES", true],
    [tx({}), "all", "1200.5", true],
    [tx({ description: null, category: null }), "all", "rent", false],
    [tx({ type: "expense", description: "Rent" }), "income", "rent", false],
  ] as const)("transaction %#", (t, type, search, listed) => {
    expect(matchTransaction(t, type, search)).toBe(listed);
  });

  const customer = (over: Partial<Customer>): Customer => ({
    id: "c", name: "Acme Pty Ltd", email: "ops@acme.example", company: null, lifetime_value: 0, transaction_count: 0,
    status: "active", created_at: "", updated_at: "", ...over,
  });
  it.each([
    [customer({}), "", true],
    [customer({}), "acme pty", true],
    [customer({}), "OPS@", true],
    [customer({ company: "Birch Holdings" }), "holdings", true],
    [customer({}), "birch", false],
  ])("customer %#", (c, search, listed) => {
    expect(matchCustomer(c, search)).toBe(listed);
  });
});
