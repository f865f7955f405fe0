import { describe, expect, it } from "vitest";
import type { Customer, Transaction } from "../ipc/commands.generated";
import {
  initialsOf, listLimitText, matchCustomer, matchTransaction, paymentStatusTone, signedAmountText,
} from "./recordFilters";

describe("cell texts", () => {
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
