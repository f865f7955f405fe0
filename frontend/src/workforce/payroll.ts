// The payroll screens' texts and the line item their dialog sends. Every
// total shown is one the back end stored; nothing here adds pay up.
import { fallsBefore } from "../lib/dateOrder";
import { valueLabel } from "../lib/labels";
import { figureReason, figureValue, moneyRule, type FigureRule } from "../ui/figureField";
import type { RefusalPlaces } from "../ui/fieldRefusal";
import { missingFields } from "../ui/formCheck";
import type { PayrollLineItem as GeneratedPayrollLineItem, PayrollRun } from "../ipc/commands.generated";
import type { Employee } from "./employees";
import type { CreatePayrollLineItemInput } from "../ipc/commands.generated";

export type PayrollRunDetail = Pick<PayrollRun, "id" | "pay_period_start" | "pay_period_end" | "payment_date" | "status" | "total_gross_wages" | "total_tax_withheld" | "total_super" | "total_deductions" | "total_net_pay">;

export type PayrollLineItem = Pick<GeneratedPayrollLineItem, "id" | "employee_id" | "hours_worked" | "gross_wages" | "tax_withheld" | "super_contribution" | "net_pay">;

/** A line's amount: "$", two decimals, no grouping (cards use the grouped record money). */

export const hoursText = (hours: number | null | undefined) => (hours === null || hours === undefined ? "-" : hours.toFixed(1));

export const statusText = (status: string) => valueLabel(status);

export function employeeNameOf(employees: Employee[], id: string): string {
  const e = employees.find((x) => x.id === id);
  return e ? `${e.first_name} ${e.last_name}` : "Unknown";
}

export const employeeOption = (e: Employee) => `${e.first_name} ${e.last_name}${e.position ? ` - ${e.position}` : ""}`;

/** A new run's three dates as the dialog holds them: YYYY-MM-DD, or "" while empty. */
export interface RunDates {
  start: string;
  end: string;
  paid: string;
}

export const noRunDates = (): RunDates => ({ start: "", end: "", paid: "" });

export const missingRunDates = (d: RunDates) =>
  missingFields([["Period Start", d.start !== ""], ["Period End", d.end !== ""], ["Payment Date", d.paid !== ""]]);

/** What is wrong with the end and the payment date beside the start, as the back end refuses it; null where nothing is. */
export function runDateProblems(d: RunDates): { end: string | null; paid: string | null } {
  return {
    end: fallsBefore(d.end, d.start) ? "The period ends before it starts" : null,
    paid: fallsBefore(d.paid, d.start) ? "The payment date falls before the period starts" : null,
  };
}

export interface LineItemForm {
  employee_id: string;
  hours_worked: string;
  gross_wages: string;
  tax_withheld: string;
  super_contribution: string;
  other_deductions: string;
  net_pay: string;
}

export const emptyLineItemForm = (): LineItemForm => ({
  employee_id: "", hours_worked: "", gross_wages: "", tax_withheld: "", super_contribution: "", other_deductions: "", net_pay: "",
});

/** The required fields of a line item left empty, by their labels. */
export const missingLineItemFields = (f: LineItemForm) =>
  missingFields([["Employee", f.employee_id !== ""], ["Gross Wages", f.gross_wages.trim() !== ""], ["Net Pay", f.net_pay.trim() !== ""]]);

export const canAddLineItem = (f: LineItemForm) => missingLineItemFields(f).length === 0;

/** What a line's amounts take, as the back end bounds them: whole cents, 0 to ten million. */
export const LINE_AMOUNT_RULE = moneyRule(10_000_000, "$10,000,000, the most one line can pay");

/** What Hours Worked takes: 0 up to every hour of a leap year. */
export const LINE_HOURS_RULE: FigureRule = {
  decimals: 2, decimalsNote: "type 2 at most", max: 8_784, maxText: "8,784, every hour of a year", example: "38.5",
};

type LineFigure = Exclude<keyof LineItemForm, "employee_id">;
const amountFields: LineFigure[] = ["gross_wages", "tax_withheld", "super_contribution", "other_deductions", "net_pay"];

/** Why the line's figures cannot be sent, each at its field; null where nothing is wrong. */
export function lineItemProblems(f: LineItemForm): Record<LineFigure, string | null> {
  const problems = { hours_worked: figureReason(f.hours_worked, LINE_HOURS_RULE) } as Record<LineFigure, string | null>;
  for (const key of amountFields) problems[key] = figureReason(f[key], LINE_AMOUNT_RULE);
  const gross = figureValue(f.gross_wages, LINE_AMOUNT_RULE);
  const net = figureValue(f.net_pay, LINE_AMOUNT_RULE);
  if (problems.net_pay === null && gross !== null && net !== null && net > gross) problems.net_pay = "Net Pay is more than the Gross Wages.";
  return problems;
}

/** Where create_payroll_line_item's refusals belong in the dialog. */
export const LINE_ITEM_REFUSALS: RefusalPlaces = {
  keys: {
    hours_worked: { field: "hours_worked", label: "Hours Worked" },
    gross_wages: { field: "gross_wages", label: "Gross Wages" },
    tax_withheld: { field: "tax_withheld", label: "Tax Withheld" },
    super_contribution: { field: "super_contribution", label: "Super" },
    other_deductions: { field: "other_deductions", label: "Deductions" },
    net_pay: { field: "net_pay", label: "Net Pay" },
  },
};

/** Where create_payroll_run's refusals belong in the new-run dialog. */
export const RUN_REFUSALS: RefusalPlaces = {
  dates: { "The period start": "start", "The period end": "end", "The period ends": "end", "The payment date": "paid" },
};

const amount = (text: string) => figureValue(text, LINE_AMOUNT_RULE) ?? 0;

/** The line as sent; the dialog sends it only once every figure reads (see lineItemProblems). */
export function lineItemInput(runId: string, f: LineItemForm): CreatePayrollLineItemInput {
  const input: Record<string, unknown> = { payroll_run_id: runId, employee_id: f.employee_id };
  const hours = figureValue(f.hours_worked, LINE_HOURS_RULE);
  if (hours !== null) input.hours_worked = hours;
  input.gross_wages = amount(f.gross_wages);
  input.tax_withheld = amount(f.tax_withheld);
  input.super_contribution = amount(f.super_contribution);
  input.other_deductions = amount(f.other_deductions);
  input.net_pay = amount(f.net_pay);
  return input as unknown as CreatePayrollLineItemInput;
}

/** What a newly created run's page is opened with: the focus on its "Add Employee". */
export const addEmployeeFocus = "add-employee";
