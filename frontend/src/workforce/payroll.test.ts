import { describe, expect, it } from "vitest";
import { formatMoney } from "../lib/format";
import { placeRefusal } from "../ui/fieldRefusal";
import { LINE_ITEM_REFUSALS, RUN_REFUSALS, emptyLineItemForm, employeeNameOf, hoursText, lineItemInput, lineItemProblems, runDateProblems, statusText } from "./payroll";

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

describe("the line item's figures", () => {
  const line = { employee_id: "e1", hours_worked: "38", gross_wages: "1200", tax_withheld: "200", super_contribution: "138", other_deductions: "0", net_pay: "1000" };
  // [field, typed, reason at that field]; every other field stays without one.
  it.each([
    ["gross_wages", "1,200.50", null],
    ["gross_wages", "$1200", null],
    ["gross_wages", "10000000", null],
    ["tax_withheld", "", null],
    ["hours_worked", "38.25", null],
    ["net_pay", "1200", null],
    ["gross_wages", "1e6", "1e6 is not a figure: type digits, such as 1250.50."],
    ["super_contribution", "1e3", "1e3 is not a figure: type digits, such as 1250.50."],
    ["tax_withheld", "-50", "-50 is below 0: type 0 or more."],
    ["other_deductions", "0.005", "0.005 has more than 2 decimals: pay is in whole cents."],
    ["gross_wages", "10000000.01", "10000000.01 is more than $10,000,000, the most one line can pay."],
    ["hours_worked", "-1", "-1 is below 0: type 0 or more."],
    ["hours_worked", "9000", "9000 is more than 8,784, every hour of a year."],
    ["net_pay", "1200.01", "Net Pay is more than the Gross Wages."],
  ])("%s typed %j: %s", (field, typed, reason) => {
    const problems = lineItemProblems({ ...line, [field]: typed });
    expect(problems[field as keyof typeof problems]).toBe(reason);
    for (const [key, problem] of Object.entries(problems)) if (key !== field) expect(problem).toBeNull();
  });

  it("sends whole cents as typed, with grouping and the dollar sign read", () => {
    expect(lineItemInput("r1", { ...line, gross_wages: "$1,200.50", net_pay: "0.10" })).toMatchObject({ gross_wages: 1200.5, net_pay: 0.1 });
  });

  it.each([
    ["Invalid gross_wages: must be a number from 0 to 10,000,000", { field: "gross_wages", reason: "Must be a number from 0 to 10,000,000." }],
    ["Invalid net_pay: must be no more than the gross_wages", { field: "net_pay", reason: "Must be no more than the Gross Wages." }],
    ["Invalid hours_worked: must be a number from 0 to 8,784", { field: "hours_worked", reason: "Must be a number from 0 to 8,784." }],
    ["Invalid gross_wages: the run's total_gross_wages would pass 10,000,000,000,000 either way",
      { field: "gross_wages", reason: "The run's total_gross_wages would pass 10,000,000,000,000 either way." }],
    ["FOREIGN KEY constraint failed", null],
  ])("the back end's %j is placed at %j", (text, place) => {
    expect(placeRefusal(text, LINE_ITEM_REFUSALS)).toEqual(place);
  });

  it.each([
    ["The period start must fall in a year from 1900 to 2100", "start"],
    ["The period ends before it starts", "end"],
    ["The payment date is not a date", "paid"],
  ])("the run's %j is placed at %s", (text, field) => {
    expect(placeRefusal(text, RUN_REFUSALS)?.field).toBe(field);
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
