import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import {
  confidenceText, confidenceTone, hasNumberedColumns, headerWords, mappingRefusal, moneyDirection, proposalText,
  proposalTone, roleColumns, roleLabel,
} from "./mappingCheck";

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

  // The back end's test reads the same table (import_normalize_test.cpp): the page splits a header
  // into the words detection and the mapping rules split it into.
  const headers = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/fixtures/imports/header_words.json"), "utf8")) as
    { header: string; words: string[]; direction: "out" | "in" | null }[];
  it.each(headers.map((row) => [row.header, row] as const))("%s is split as the back end splits it", (_, row) => {
    expect(headerWords(row.header)).toEqual(row.words);
    expect(moneyDirection(row.header)).toBe(row.direction);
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
