import { describe, expect, it } from "vitest";
import { formatMoney } from "../lib/format";
import {
  accountFormOf, accountInput, activeBalanceTotal, emptyAccountForm, emptyVendorForm, lastFourDigits, searchVendors,
  vendorFormOf, vendorInput, type BankAccount, type Vendor,
} from "./records";

const vendor = (over: Partial<Vendor>): Vendor => ({ id: "v", vendor_name: "Acme", total_spend: 0, ...over });
const account = (over: Partial<BankAccount>): BankAccount => ({
  id: "a", account_name: "Cheque", current_balance: 0, currency: "AUD", is_primary: false, is_active: true, ...over,
});

describe("record money", () => {
  // The record screens write money as every other screen does.
  it.each([
    [0, "$0.00"],
    [1234.5, "$1,234.50"],
    [1234.5678, "$1,234.57"],
    [-250, "-$250.00"],
    [1_000_000, "$1,000,000.00"],
  ])("%d reads %s", (amount, text) => {
    expect(formatMoney(amount)).toBe(text);
  });
});

describe("vendor search", () => {
  const list = [
    vendor({ id: "1", vendor_name: "Fresh Foods", vendor_type: "supplier", phone: "0400 111 222" }),
    vendor({ id: "2", vendor_name: "Sparky Co", vendor_type: "service_provider", email: "jobs@sparky.au" }),
    vendor({ id: "3", vendor_name: "Supper Club", vendor_type: null }),
  ];
  it.each([
    ["SUPP", ["1", "3"]],
    ["service_pro", ["2"]],
    ["service pro", []],
    ["sparky.au", ["2"]],
    ["0400", []],
    ["", ["1", "2", "3"]],
    [" fresh", []],
  ])("%j finds %j", (search, ids) => {
    expect(searchVendors(list, search).map((v) => v.id)).toEqual(ids);
  });
});

describe("labels and fields", () => {
  it.each([
    ["12-ab34", "1234"],
    ["123456", "1234"],
    ["x", ""],
  ])("last four of %j is %j", (typed, kept) => {
    expect(lastFourDigits(typed)).toBe(kept);
  });

  it("totals active accounts only and counts none for an inactive one", () => {
    expect(activeBalanceTotal([account({ current_balance: 100.25 }), account({ current_balance: 50, is_active: false })])).toBe(100.25);
    expect(activeBalanceTotal([account({ current_balance: 50, is_active: false })])).toBe(0);
  });
});

describe("inputs sent", () => {
  it("leaves an emptied vendor e-mail out and keeps an unlisted type", () => {
    const form = { ...vendorFormOf(vendor({ vendor_type: "wholesaler", email: "a@b.au" })), email: " " };
    expect(vendorInput(form, "v")).toEqual({ id: "v", vendor_name: "Acme", vendor_type: "wholesaler" });
    expect(vendorInput({ ...emptyVendorForm(), vendor_name: " New " })).toEqual({ vendor_name: "New", vendor_type: "supplier" });
  });

  it("sends primary only when ticked on a new account", () => {
    expect(accountInput({ ...emptyAccountForm(), account_name: "Ops" })).toEqual({ account_name: "Ops", account_type: "checking" });
    expect(accountInput({ ...emptyAccountForm(), account_name: "Ops", is_primary: true, current_balance: "12.5" })).toEqual({
      account_name: "Ops", account_type: "checking", current_balance: 12.5, is_primary: true,
    });
  });

  it("always sends primary and active when editing, and leaves emptied fields out", () => {
    const form = { ...accountFormOf(account({ is_primary: true, bank_name: "ANZ", current_balance: 9 })), bank_name: "", current_balance: "", is_primary: false };
    expect(accountInput(form, "a")).toEqual({
      id: "a", account_name: "Cheque", account_type: "checking", is_primary: false, is_active: true,
    });
  });
});
