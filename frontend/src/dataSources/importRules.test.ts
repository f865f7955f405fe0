import { describe, expect, it } from "vitest";
import type { Customer, ImportResult, Transaction } from "../ipc/commands.generated";
import { rejectionText } from "../ipc/rejection";
import {
  analystNote, columnOfRole, confidenceText, confidenceTone, datePreview, deleteImportQuestion, dropOutcome,
  exampleRowText, hasNumberedColumns, IMPORT_HINT, importDialogOptions, importOutcome, initialsOf, listLimitText,
  mappingRefusal, matchCustomer, matchTransaction, missingRolesText, moneyDirection, NO_DROP_PATH_TEXT,
  paymentStatusTone, roleColumns, roleLabel, rowsLeftOut, signedAmountText, transactionsOfImport, unsupportedFileText,
} from "./importRules";

describe("file types", () => {
  // The kinds come from the back end's one table, through the generated declarations.
  it("the open dialog and the upload card offer the kinds the back end reads", () => {
    expect(importDialogOptions).toEqual({
      multiple: false, filters: [{ name: "Spreadsheets", extensions: ["csv", "xlsx", "xls"] }],
    });
    expect(IMPORT_HINT).toBe("Supports CSV and Excel files (.csv, .xlsx, .xls)");
  });


  it.each([
    ["ledger.csv", null],
    ["Ledger.XLSX", null],
    ["old.Xls", null],
    ["archive.tar.csv", null],
    ["Report", "Unsupported file type: .report. Use CSV or Excel files."],
    ["notes.", "Unsupported file type: .???. Use CSV or Excel files."],
    ["scan.pdf", "Unsupported file type: .pdf. Use CSV or Excel files."],
    ["data.csv.txt", "Unsupported file type: .txt. Use CSV or Excel files."],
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
  // A row is imported only with its date and its amount: both are asked for, by name.
  it.each([
    [{ Date: "date", Total: "amount" }, null],
    [{ Date: "date", Debit: "amount", Credit: "amount", Who: "customer" }, null],
    [{ Date: "date" }, "Please map an Amount column before confirming."],
    [{ Total: "amount", Who: "customer" }, "Please map a Date column before confirming."],
    [{ Who: "customer", What: "service" }, "Please map a Date column and an Amount column before confirming."],
    [{ Date: "ignore", Total: "category" }, "Please map a Date column and an Amount column before confirming."],
    [{}, "Please map a Date column and an Amount column before confirming."],
  ])("%j lacks: %j", (mapping, text) => {
    expect(missingRolesText(mapping)).toBe(text);
  });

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

  it.each([
    // The running balance beside the pair is a third amount.
    [{ Date: "date", "Debit Amount": "amount", "Credit Amount": "amount", Balance: "amount" },
      'Amount is mapped to several columns ("Debit Amount", "Credit Amount", "Balance"). Only a bank\'s money out ' +
      "and money in columns (such as Debit and Credit) may both be Amount: map the column that holds the amounts, " +
      "or that pair, and set the others to Ignore."],
    // Two columns of one direction are no pair either.
    [{ Date: "date", "Debit Amount": "amount", Balance: "amount" },
      'Amount is mapped to several columns ("Debit Amount", "Balance"). Only a bank\'s money out and money in ' +
      "columns (such as Debit and Credit) may both be Amount: map the column that holds the amounts, or that pair, " +
      "and set the others to Ignore."],
    [{ Date: "date", "Time Zone": "date", Balance: "amount" },
      'Date is mapped to several columns ("Date", "Time Zone"). Map it to one of them and set the others to Ignore.'],
    [{ Date: "date", Description: "customer", Balance: "customer", "Credit Amount": "amount" },
      'Customer is mapped to several columns ("Description", "Balance"). Map it to one of them and set the others ' +
      "to Ignore."],
    // Everything that must change is said at once, what is missing first.
    [{ Description: "service", Balance: "service" },
      "Please map a Date column and an Amount column before confirming. Service / Job is mapped to several columns " +
      '("Description", "Balance"). Map it to one of them and set the others to Ignore.'],
    [{ Date: "date", "Time Zone": "date" },
      'Please map an Amount column before confirming. Date is mapped to several columns ("Date", "Time Zone"). Map ' +
      "it to one of them and set the others to Ignore."],
    // Roles normalisation does not read may be on any number of columns.
    [{ Date: "date", Description: "ignore", Balance: "ignore", "Time Zone": "notes", "Debit Amount": "notes",
      "Credit Amount": "amount" }, null],
  ])("%j is refused with its text", (mapping, text) => {
    expect(mappingRefusal(columns, mapping)).toBe(text);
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
    undated_example_rows: [], no_amount_example_rows: [], multiple_amount_example_rows: [], ...over,
  });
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
    const outcome = importOutcome(left);
    expect(outcome.complete).toBe(false);
    expect(outcome.title).toBe("Data Normalized — Some Rows Not Imported");
    expect(outcome.notes).toEqual([
      "72 rows were not imported because the Date column holds no date there (for example “Subtotal March · " +
        "1,200.00”, “TOTAL · 14,400.00”). That is right for totals, balances and notes. If some are transactions, " +
        "check which column is mapped to Date, or add their dates in the file and import it again.",
      "3 rows were not imported because they have no amount (for example “01/04/2026 · April”). That is right for " +
        "headings, totals and notes. If some are transactions, check which column is mapped to Amount, or fill in " +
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
      "1 row was not imported because it has no amount (for example “11/03/2026 · Statement fee waived · " +
      "20066.95”). That is right for headings, totals and notes. If it is a transaction, check which column is " +
      "mapped to Amount, or fill in its amount in the file and import it again."],
    [{ multiple_amount_rows: 1, multiple_amount_example_rows: [["10/03/2026", "Reversal Telstra", "95.00", "95.00"]] },
      "1 row was not imported because more than one of its Amount columns is filled in, so its amount is unclear " +
      "(for example “10/03/2026 · Reversal Telstra · 95.00 · 95.00”). That is right for a totals row that fills " +
      "both columns. If it is a transaction, keep one amount on it in the file and import it again."],
  ])("one row left out (%j) reads singular", (over, note) => {
    expect(importOutcome(result(over)).notes).toEqual([note]);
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

  it.each([
    [0, 5, null],
    [1, 1, "Ada now has access to 1 transaction and 1 customer. No need to copy-paste — your analyst stays up to date automatically."],
    [1234, 0, "Ada now has access to 1,234 transactions. No need to copy-paste — your analyst stays up to date automatically."],
    [2, 3, "Ada now has access to 2 transactions and 3 customers. No need to copy-paste — your analyst stays up to date automatically."],
  ])("note with %i transactions and %i customers", (transactions, customers, text) => {
    expect(analystNote("Ada", transactions, customers)).toBe(text);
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
