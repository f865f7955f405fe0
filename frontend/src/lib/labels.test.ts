import { describe, expect, it } from "vitest";
import { ACCOUNT_TYPES, VENDOR_TYPES } from "../records/records";
import { EMPLOYMENT_TYPES } from "../workforce/employees";
import { INDUSTRIES, valueLabel, type Choice } from "./labels";

describe("a stored key as the screens name it", () => {
  it.each<[string | null | undefined, readonly Choice[], string]>([
    ["checking", ACCOUNT_TYPES, "Cheque / Transaction"],
    ["credit_card", ACCOUNT_TYPES, "Credit Card"],
    ["service_provider", VENDOR_TYPES, "Service Provider"],
    ["full-time", EMPLOYMENT_TYPES, "Full-time"],
    // The same key however the source spelt it.
    ["full_time", EMPLOYMENT_TYPES, "Full-time"],
    ["Full Time", EMPLOYMENT_TYPES, "Full-time"],
    ["trades", INDUSTRIES, "Trades / Construction"],
    // A key without a choice reads as its words.
    ["plumbing_services", [], "Plumbing Services"],
    ["paid", [], "Paid"],
    ["term_deposit", ACCOUNT_TYPES, "Term Deposit"],
    ["", [], "-"],
    [null, [], "-"],
    [undefined, ACCOUNT_TYPES, "-"],
  ])("%j reads %j", (value, choices, label) => {
    expect(valueLabel(value, choices)).toBe(label);
  });
});
