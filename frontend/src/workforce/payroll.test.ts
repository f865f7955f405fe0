import { describe, expect, it } from "vitest";
import { formatMoney } from "../lib/format";
import { emptyLineItemForm, employeeNameOf, hoursText, lineItemInput, runDateProblems, statusText } from "./payroll";

describe("payroll texts", () => {
  // Cards, the run list and line items write money as every screen does: grouped, in cents.
  it.each([
    [1234.5678, "$1,234.57"],
    [1234.5, "$1,234.50"],
    [0, "$0.00"],
    [2_000_000, "$2,000,000.00"],
  ])("%d reads %s on a card and on a line", (n, text) => {
    expect(formatMoney(n)).toBe(text);
  });

  it.each([
    [null, "-"],
    [undefined, "-"],
    [0, "0.0"],
    [37.55, "37.5"],
    [38, "38.0"],
  ])("hours %j read %s", (hours, text) => {
    expect(hoursText(hours)).toBe(text);
  });

  it("names a line's employee, or Unknown once they are no longer active", () => {
    const active = [{ id: "e1", first_name: "Ann", last_name: "Lee", status: "active" }];
    expect(employeeNameOf(active, "e1")).toBe("Ann Lee");
    expect(employeeNameOf(active, "gone")).toBe("Unknown");
    expect(statusText("draft")).toBe("Draft");
  });
});

describe("the line item sent", () => {
  it("sends 0 for empty tax, super and deductions and leaves empty hours out", () => {
    const form = { ...emptyLineItemForm(), employee_id: "e1", gross_wages: "1200", net_pay: "950.5" };
    expect(lineItemInput("r1", form)).toEqual({
      payroll_run_id: "r1", employee_id: "e1", gross_wages: 1200, tax_withheld: 0, super_contribution: 0, other_deductions: 0, net_pay: 950.5,
    });
  });

  it("sends typed hours and amounts as numbers", () => {
    const form = { employee_id: "e1", hours_worked: "38.5", gross_wages: "1200", tax_withheld: "200", super_contribution: "138", other_deductions: "12.25", net_pay: "987.75" };
    expect(lineItemInput("r1", form)).toMatchObject({ hours_worked: 38.5, tax_withheld: 200, super_contribution: 138, other_deductions: 12.25 });
  });
});

describe("a new run's dates", () => {
  const ends = "The period ends before it starts";
  const paidEarly = "The payment date falls before the period starts";
  // [start, end, paid] -> [at the end field, at the payment date field], as create_payroll_run refuses them.
  it.each([
    ["2025-03-01", "2025-03-14", "2025-03-18", null, null],
    ["2025-03-01", "2025-03-01", "2025-03-01", null, null],
    ["2025-03-01", "2025-03-14", "2025-03-07", null, null],
    ["2025-03-14", "2025-03-01", "2025-03-18", ends, null],
    ["2025-03-01", "2025-02-28", "2025-02-27", ends, paidEarly],
    ["2025-03-01", "2025-03-14", "2025-02-28", null, paidEarly],
    ["2025-01-01", "2024-12-31", "2025-01-02", ends, null],
    // Nothing to compare until both dates of a pair are set; a text that is no date says nothing here.
    ["", "2025-03-01", "2025-02-01", null, null],
    ["2025-03-01", "", "", null, null],
    ["2025-03-01", "2025-02-31", "2025-02-30", null, null],
  ])("%s to %s, paid %s", (start, end, paid, atEnd, atPaid) => {
    expect(runDateProblems({ start, end, paid })).toEqual({ end: atEnd, paid: atPaid });
  });
});
