import { describe, expect, it } from "vitest";
import type { Customer, ImportResult, Transaction } from "../ipc/commands.generated";
import {
  analystNote, columnOfRole, confidenceText, confidenceTone, datePreview, dropOutcome, failureText, importOutcome,
  initialsOf, mappingIsUsable, matchCustomer, matchTransaction, NO_DROP_PATH_TEXT, paymentStatusTone, roleLabel,
  signedAmountText, unsupportedFileText,
} from "./importRules";

describe("file types", () => {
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
  it.each([
    [{ Date: "date" }, true],
    [{ Total: "amount", Who: "customer" }, true],
    [{ Who: "customer", What: "service" }, false],
    [{}, false],
  ])("%j usable: %s", (mapping, usable) => {
    expect(mappingIsUsable(mapping)).toBe(usable);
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
    undated_examples: [], no_amount_rows: 0, no_amount_examples: [], multiple_amount_rows: 0, ...over,
  });
  it("is a success only when no row was left out", () => {
    expect(importOutcome(result({}))).toEqual({
      complete: true,
      title: "Data Normalized Successfully",
      notes: [],
      closing: "Your data has been mapped and stored. Switch to the Transactions or Customers tab to view it. The column mapping has been saved for future uploads.",
    });
  });
  it("names the rows not imported and why, and the duplicates", () => {
    const outcome = importOutcome(result({ undated_rows: 72, duplicate_rows: 1, undated_examples: ["(995.50)", ""] }));
    expect(outcome.complete).toBe(false);
    expect(outcome.title).toBe("Data Normalized — Some Rows Not Imported");
    expect(outcome.notes).toEqual([
      "72 rows were not imported because the Date column holds no date there (for example “(995.50)”, an empty " +
        "cell). Check which column is mapped to Date, or correct those rows in the file and import it again.",
      "1 row was skipped as a duplicate: it repeats the date, amount and description of an earlier row.",
    ]);
    expect(outcome.closing).toMatch(/^The other rows have been mapped and stored\./);
  });
  it("does not call duplicates a success either", () => {
    const outcome = importOutcome(result({ duplicate_rows: 1234 }));
    expect(outcome.title).toBe("Data Normalized — Duplicate Rows Skipped");
    expect(outcome.notes).toEqual([
      "1,234 rows were skipped as duplicates: each repeats the date, amount and description of an earlier row.",
    ]);
  });
});

describe("texts", () => {
  it.each([
    ["Import not found: x", "Import not found: x"],
    [new Error("boom"), "boom"],
    [new Error(""), "Failed to import file"],
    [{ code: 1 }, "Failed to import file"],
  ])("failure %j", (reason, text) => {
    expect(failureText(reason, "Failed to import file")).toBe(text);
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
    [{ type: "income", amount: 1200 }, "+$1,200.00"],
    [{ type: "expense", amount: 500 }, "-$500.00"],
    [{ type: "expense", amount: -40.5 }, "-$40.50"],
  ])("amount %j", (t, text) => {
    expect(signedAmountText(t)).toBe(text);
  });

  it.each([["Paid", "green"], ["OVERDUE", "red"], ["Pending", "yellow"], ["Refunded", "yellow"]])("status %s", (s, tone) => {
    expect(paymentStatusTone(s)).toBe(tone);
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
