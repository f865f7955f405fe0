// The payroll screens' texts and the line item their dialog sends. Every
// total shown is one the back end stored; nothing here adds pay up.
import { fallsBefore } from "../lib/dateOrder";
import { valueLabel } from "../lib/labels";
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

const orZero = (text: string) => (text.trim() === "" ? 0 : Number(text));

export function lineItemInput(runId: string, f: LineItemForm): CreatePayrollLineItemInput {
  const input: Record<string, unknown> = { payroll_run_id: runId, employee_id: f.employee_id };
  if (f.hours_worked.trim() !== "") input.hours_worked = Number(f.hours_worked);
  input.gross_wages = Number(f.gross_wages);
  input.tax_withheld = orZero(f.tax_withheld);
  input.super_contribution = orZero(f.super_contribution);
  input.other_deductions = orZero(f.other_deductions);
  input.net_pay = Number(f.net_pay);
  return input as unknown as CreatePayrollLineItemInput;
}

/** What a newly created run's page is opened with: the focus on its "Add Employee". */
export const addEmployeeFocus = "add-employee";
