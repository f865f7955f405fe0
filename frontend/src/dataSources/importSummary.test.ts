import { describe, expect, it } from "vitest";
import type { ImportResult } from "../ipc/commands.generated";
import { contextLine, contextWords } from "../assistants/contextWords";
import { rejectionText } from "../ipc/rejection";
import { analystNote, deleteImportQuestion, exampleRowText, importOutcome, rowsLeftOut, transactionsOfImport } from "./importSummary";

describe("import summary", () => {
  const result = (over: Partial<ImportResult>): ImportResult => ({
    transactions_created: 528, customers_created: 20, import_id: "i", undated_rows: 0, duplicate_rows: 0,
    undated_examples: [], no_amount_rows: 0, no_amount_examples: [], multiple_amount_rows: 0,
    undated_example_rows: [], no_amount_example_rows: [], multiple_amount_example_rows: [], zero_amount_columns: [],
    failed_payment_rows: 0, failed_payment_example_rows: [], zero_amount_rows: 0, zero_amount_example_rows: [],
    document_line_rows: 0, document_line_example_rows: [], document_column: null, figure_column: null, figure_rows: 0,
    no_money_rows: 0, no_money_example_rows: [], no_money_column: null, refunded_rows: 0, refunded_example_rows: [],
    refund_column: null, date_order: null,
    ...over,
  });
  const sheet = { columns: ["Date", "Description", "Debit", "Credit", "Balance"], mapping: { Debit: "amount", Credit: "amount" } };
  it("is a success only when no row was left out", () => {
    expect(importOutcome(result({}))).toEqual({
      complete: true,
      title: "Data Normalized Successfully",
      notes: [],
      told: [],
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

  // Wide exports lead with account codes and ids: an example shows the cells that tell the row
  // (its document number, date, amount and status), then who and what it was.
  const receipts = ["Deposit Account", "ID No.", "Date", "Customer", "Memo", "Allocation Account", "Amount", "Tax Code", "Tax Amount"];
  const payouts = ["Payout ID", "Transfer", "Seller", "Created", "Amount", "Fee", "Status", "Description", "Customer"];
  it.each([
    ["an allocation line, by the document number the back end names",
      { document_line_rows: 1, document_column: "ID No.",
        document_line_example_rows: [["", "RC-1001", "02/04/2026", "Bondi Dental", "Payment INV-0041", "4-1100", "800.00", "GST", "80.00"]] },
      { columns: receipts, mapping: { Date: "date", Customer: "customer", Memo: "service", Amount: "amount" } },
      "“RC-1001 · 02/04/2026 · Bondi Dental · Payment INV-0041 · 800.00 · …”"],
    ["a failed payment, by its date, amount and status",
      { failed_payment_rows: 1,
        failed_payment_example_rows: [["po_1Q8", "tr_77", "seller 7781", "2026-04-10 05:20", "230.00", "6.97", "Failed", "Cleaning", "Bondi Dental"]] },
      { columns: payouts, mapping: { Created: "date", Amount: "amount", Status: "payment_status", Description: "service", Customer: "customer" } },
      "“2026-04-10 05:20 · 230.00 · Failed · Cleaning · Bondi Dental · …”"],
    ["an undated row, by its amount and what it is, then its figures and other cells as room allows",
      { undated_rows: 1,
        undated_example_rows: [["1-1110", "CR-0001", "", "", "Opening balance", "1-1200", "18,240.00", "N-T", "0.00"]] },
      { columns: receipts, mapping: { Date: "date", Memo: "service", Amount: "amount" } },
      "“1-1110 · CR-0001 · Opening balance · 18,240.00 · 0.00 · …”"],
  ])("the example of %s shows the cells that identify it", (_, over, context, example) => {
    expect(importOutcome(result(over), context).notes[0]).toContain(`(for example ${example})`);
  });

  it.each([
    // A card-payments export: the payments that failed are no money.
    [{ failed_payment_rows: 2, failed_payment_example_rows: [["2026-04-10 05:20:11", "230.00", "Failed", "Bondi Dental"]] },
      { columns: ["Created", "Amount", "Status", "Customer"], mapping: { Created: "date", Amount: "amount", Status: "payment_status" } },
      "2 rows were not imported because their payments did not happen: the column mapped as Payment Status " +
      "(\"Status\") says they failed, were declined, voided or cancelled, or are not booked yet (for example " +
      "“2026-04-10 05:20:11 · 230.00 · " +
      "Failed · Bondi Dental”). No money moved, so there is nothing to store."],
    [{ failed_payment_rows: 1 }, { columns: [], mapping: {} },
      "1 row was not imported because its payment did not happen: its payment status says it failed, was declined, " +
      "voided or cancelled, or is not booked yet. No money moved, so there is nothing to store."],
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
    // Rows a balance-impact column marks as moving no money are said as such, not as failed payments.
    [{ no_money_rows: 2, no_money_column: "Balance Impact",
      no_money_example_rows: [["01/04/2026", "Bondi Dental", "880.50", "Invoice Sent", "INV-41", "Memo"]] },
      { columns: ["Date", "Name", "Gross", "Type", "Invoice Number", "Balance Impact"],
        mapping: { Date: "date", Name: "customer", Gross: "amount", Type: "service" } },
      "2 rows were not imported because the column \"Balance Impact\" marks them as moving no money (for example " +
      "“01/04/2026 · Bondi Dental · 880.50 · Invoice Sent · Memo · …”). That is right for memos, invoices sent and " +
      "authorisations: no money moved, so there is nothing to store."],
    [{ no_money_rows: 1 }, { columns: [], mapping: {} },
      "1 row was not imported because the file marks it as moving no money. That is right for memos, invoices sent " +
      "and authorisations: no money moved, so there is nothing to store."],
    // Sales refunded in full, by their status or by the refund beside the amount.
    [{ refunded_rows: 2, refund_column: "Refunded Amount",
      refunded_example_rows: [["#1002", "refunded", "49.95", "2025-05-12", "49.95"]] },
      { columns: ["Name", "Financial Status", "Total", "Created at", "Refunded Amount"],
        mapping: { Name: "ignore", "Financial Status": "payment_status", Total: "amount", "Created at": "date" } },
      "2 rows were not imported because their sales were refunded in full: the column mapped as Payment Status " +
      "(\"Financial Status\") says refunded, or the refund in \"Refunded Amount\" is the whole amount (for example " +
      "“#1002 · refunded · 49.95 · 2025-05-12 · 49.95”). The money went back, so there is nothing to store."],
    [{ refunded_rows: 1, refund_column: "amount_refunded" },
      { columns: ["created", "amount", "amount_refunded"], mapping: { created: "date", amount: "amount" } },
      "1 row was not imported because its sale was refunded in full: the refund in \"amount_refunded\" is the whole " +
      "amount. The money went back, so there is nothing to store."],
    [{ refunded_rows: 1 }, { columns: [], mapping: {} },
      "1 row was not imported because its sale was refunded in full: its payment status says refunded. The money " +
      "went back, so there is nothing to store."],
    // A receipt's allocation lines repeat it: its money counts once.
    [{ document_line_rows: 2, document_column: "Reference",
      document_line_example_rows: [["02/04/2026", "RCT-2041", "Payment: INV-0041", "880.50"]] }, sheet,
      "2 rows were not imported because they are lines of a document already counted: each repeats the number in " +
      "\"Reference\" and the date of the row stored for that document (for example “02/04/2026 · " +
      "RCT-2041 · Payment: INV-0041 · 880.50”). So each document's amount counts once."],
    // An order's item lines under its total, told by the file's structure rather than by a number.
    [{ document_line_rows: 1, document_line_example_rows: [["2026-04-10 09:12:44 +1000", "Jo Citizen", "", "Tea Towel"]] },
      { columns: ["Created at", "Billing Name", "Total", "Lineitem name"],
        mapping: { "Created at": "date", "Billing Name": "customer", Total: "amount", "Lineitem name": "service" } },
      "1 row was not imported because it is a line of a document already counted: it stands under the first row " +
      "of its document, which is stored with the document's amount (for example “2026-04-10 09:12:44 +1000 · " +
      "Jo Citizen · Tea Towel”). So each document's amount counts once."],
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
    ["a workbook's only sheet with rows", { sheet: "Sales", otherSheetsWithRows: 0 }, {},
      ["Imported from the sheet \"Sales\", the workbook's first; no other sheet of the workbook holds rows."]],
    ["a workbook with more sheets of rows", { sheet: "Sales", otherSheetsWithRows: 2 }, {},
      ["Imported from the sheet \"Sales\", the workbook's first. 2 more sheets hold rows, which were not imported: " +
        "to import them, save each of those sheets as a file of its own (or move it to the front of the workbook) " +
        "and import it."]],
    ["one more sheet of rows, the first sheet unnamed", { sheet: "", otherSheetsWithRows: 1 }, {},
      ["Imported from the workbook's first sheet. 1 more sheet holds rows, which were not imported: to import " +
        "them, save that sheet as a file of its own (or move it to the front of the workbook) and import it."]],
    ["dates read day first by their order", {}, { date_order: "day_first" },
      ["No date in \"Date\" has a day or month above 12, so their order in the file decided how they were read: " +
        "day first (02/03/2026 is 2 March 2026). If the file writes the month first, write its dates as year, " +
        "month, day (02/03/2026 as 2026-02-03) and import it again."]],
    ["a workbook's dates read month first", { sheet: "Bank", otherSheetsWithRows: 0 }, { date_order: "month_first" },
      ["Imported from the sheet \"Bank\", the workbook's first; no other sheet of the workbook holds rows.",
        "No date in \"Date\" has a day or month above 12, so their order in the file decided how they were read: " +
        "month first (02/03/2026 is 3 February 2026). If the file writes the day first, write its dates as year, " +
        "month, day (02/03/2026 as 2026-03-02) and import it again."]],
    ["a CSV file whose dates a part above 12 told", { sheet: null }, { date_order: null }, []],
  ] as const)("says what was read: %s", (_, workbook, over, told) => {
    const context = { columns: ["Date", "Amount"], mapping: { Date: "date", Amount: "amount" }, ...workbook };
    const outcome = importOutcome(result(over), context);
    expect(outcome.told).toEqual(told);
    // What was read is no reason for the warning.
    expect(outcome.complete).toBe(true);
    expect(outcome.title).toBe("Data Normalized Successfully");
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
