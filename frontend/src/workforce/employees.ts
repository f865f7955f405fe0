// The employee list's labels, filters and the record its dialog sends. Kept
// apart from the screen so they are tested without rendering.
import { formatMoney } from "../lib/format";
import { valueLabel } from "../lib/labels";
import { figureReason, figureValue, type FigureRule } from "../ui/figureField";
import type { RefusalPlaces } from "../ui/fieldRefusal";
import { missingFields } from "../ui/formCheck";
import type { Employee as GeneratedEmployee } from "../ipc/commands.generated";
import type { CreateEmployeeInput, UpdateEmployeeInput } from "../ipc/commands.generated";

export type Employee = Pick<GeneratedEmployee, "id" | "first_name" | "last_name" | "email" | "phone" | "position" | "department" | "employment_type" | "start_date" | "pay_rate" | "pay_frequency" | "award_level" | "casual_loading_rate" | "status">;

export const EMPLOYMENT_TYPES = [
  { value: "full-time", label: "Full-time" },
  { value: "part-time", label: "Part-time" },
  { value: "casual", label: "Casual" },
  { value: "contractor", label: "Contractor" },
] as const;

/** A fraction, as records store casual loading: 0.25 is 25 %. */
export const DEFAULT_CASUAL_LOADING = 0.25;

export const PAY_FREQUENCIES = [
  { value: "hourly", label: "Hourly" },
  { value: "salary", label: "Salary" },
  { value: "daily", label: "Daily" },
] as const;

export const EMPLOYEE_STATUSES = [
  { value: "active", label: "Active" },
  { value: "on_leave", label: "On Leave" },
  { value: "terminated", label: "Terminated" },
] as const;

export function employmentTypeLabel(value: string | null | undefined): string {
  return valueLabel(value, EMPLOYMENT_TYPES);
}

/** "$85,000.00/yr": the amount as money, the unit by pay frequency; "-" without a rate. */
export function payRateText(rate: number | null | undefined, frequency: string | null | undefined): string {
  if (rate === null || rate === undefined || rate === 0) return "-";
  const unit = frequency === "salary" ? "yr" : frequency === "daily" ? "day" : "hr";
  return `${formatMoney(rate)}/${unit}`;
}

/** "on_leave" reads "On Leave". */
export function statusLabel(status: string): string {
  return status.replace("_", " ").replace(/(^|\s)(\S)/g, (_, space: string, c: string) => space + c.toUpperCase());
}

export type StatusTone = "green" | "yellow" | "red";
export const statusTone = (status: string): StatusTone =>
  status === "active" ? "green" : status === "on_leave" ? "yellow" : "red";

export const STATUS_TABS = ["active", "terminated", "all"] as const;
export type StatusTab = (typeof STATUS_TABS)[number];

export function tabCount(employees: Employee[], tab: StatusTab): number {
  return tab === "all" ? employees.length : employees.filter((e) => e.status === tab).length;
}

export function tabTitle(employees: Employee[], tab: StatusTab): string {
  return `${tab[0].toUpperCase()}${tab.slice(1)} (${tabCount(employees, tab)})`;
}

/** The rows shown: the tab first, then the search over names, position and department. */
export function visibleEmployees(employees: Employee[], tab: StatusTab, search: string): Employee[] {
  const needle = search.toLowerCase();
  return employees
    .filter((e) => tab === "all" || e.status === tab)
    .filter((e) => {
      if (!search) return true;
      return [e.first_name, e.last_name, e.position, e.department].some((f) => (f ?? "").toLowerCase().includes(needle));
    });
}

/** The dialog's fields as typed; casual loading is held in percent, as its box shows it. */
export interface EmployeeForm {
  first_name: string;
  last_name: string;
  email: string;
  phone: string;
  position: string;
  department: string;
  employment_type: string;
  start_date: string;
  award_level: string;
  pay_rate: string;
  pay_frequency: string;
  casual_loading_rate: string;
  status: string;
}

export const emptyEmployeeForm = (): EmployeeForm => ({
  first_name: "",
  last_name: "",
  email: "",
  phone: "",
  position: "",
  department: "",
  employment_type: "full-time",
  start_date: "",
  award_level: "",
  pay_rate: "",
  pay_frequency: "hourly",
  casual_loading_rate: "",
  status: "active",
});

const numberText = (n: number | null | undefined) => (n === null || n === undefined ? "" : String(n));

export function formOfEmployee(e: Employee): EmployeeForm {
  return {
    first_name: e.first_name ?? "",
    last_name: e.last_name ?? "",
    email: e.email ?? "",
    phone: e.phone ?? "",
    position: e.position ?? "",
    department: e.department ?? "",
    employment_type: e.employment_type ?? "full-time",
    start_date: e.start_date ?? "",
    award_level: e.award_level ?? "",
    pay_rate: numberText(e.pay_rate),
    pay_frequency: e.pay_frequency ?? "hourly",
    casual_loading_rate: loadingPercentText(numberText(e.casual_loading_rate)),
    status: e.status,
  };
}

/** Choosing a type: casual brings the standard loading, any other type none. */
export const withEmploymentType = (form: EmployeeForm, type: string): EmployeeForm => ({
  ...form,
  employment_type: type,
  casual_loading_rate: type === "casual" ? loadingPercentText(String(DEFAULT_CASUAL_LOADING)) : "",
});

/** A stored loading (a fraction) as its box shows it, in percent. */
export function loadingPercentText(fraction: string): string {
  if (fraction === "") return "";
  const n = Number(fraction);
  return Number.isFinite(n) ? String(Math.round(n * 100 * 1e6) / 1e6) : "";
}

/**
 * The most a pay rate can be, by its frequency, as the back end bounds it:
 * far past any award or salary, near enough to catch a digit too many.
 */
export const PAY_RATE_BOUNDS: Record<string, { max: number; text: string }> = {
  hourly: { max: 2_000, text: "$2,000 an hour" },
  daily: { max: 20_000, text: "$20,000 a day" },
  salary: { max: 4_000_000, text: "$4,000,000 a year" },
};

/** What the Pay Rate box takes for the chosen frequency (any other is read per hour). */
export function payRateRule(frequency: string): FigureRule {
  const bound = PAY_RATE_BOUNDS[frequency] ?? PAY_RATE_BOUNDS.hourly;
  return {
    decimals: 4, decimalsNote: "a rate goes to 4 at most", aboveZero: true,
    max: bound.max, maxText: `${bound.text}, the most a pay rate can be`, example: "32.50",
  };
}

/** What the Casual Loading (%) box takes. */
export const LOADING_RULE: FigureRule = {
  decimals: 2, decimalsNote: "type 2 at most", max: 100, maxText: "100%, the most a loading can be", example: "25",
};

/** Why the dialog's figures cannot be sent, each at its field; null where nothing is wrong. */
export function employeeFigureProblems(form: EmployeeForm): { pay_rate: string | null; casual_loading_rate: string | null } {
  return {
    pay_rate: figureReason(form.pay_rate, payRateRule(form.pay_frequency)),
    casual_loading_rate: form.employment_type === "casual" ? figureReason(form.casual_loading_rate, LOADING_RULE) : null,
  };
}

/** Where the employee commands' refusals belong in the dialog. */
/** The texts the owner types in the employee form, each with its label; the back end holds each to a line. */
export const EMPLOYEE_TEXTS = [
  ["First Name", "first_name"], ["Last Name", "last_name"], ["Email", "email"], ["Phone", "phone"],
  ["Position", "position"], ["Department", "department"], ["Award Level", "award_level"],
] as const satisfies readonly (readonly [string, keyof EmployeeForm])[];
export type EmployeeText = (typeof EMPLOYEE_TEXTS)[number][1];

export const EMPLOYEE_REFUSALS: RefusalPlaces = {
  keys: {
    pay_rate: { field: "pay_rate", label: "Pay Rate" },
    casual_loading_rate: { field: "casual_loading_rate", label: "Casual Loading" },
    ...Object.fromEntries(EMPLOYEE_TEXTS.map(([label, key]) => [key, { field: key, label }])),
  },
  dates: { "The start date": "start_date" },
};

/** The required fields of the employee form left empty, by their labels. */
export const missingEmployeeFields = (form: EmployeeForm) =>
  missingFields([["First Name", form.first_name.trim() !== ""], ["Last Name", form.last_name.trim() !== ""]]);

export const canSaveEmployee = (form: EmployeeForm) => missingEmployeeFields(form).length === 0;

/**
 * The `input` of create_employee / update_employee. An emptied optional field
 * is left out, so an update keeps what was stored; a figure that does not
 * read is left out too rather than sent as null (the dialog does not send
 * while one is refused).
 */
export function employeeInput(form: EmployeeForm): CreateEmployeeInput;
export function employeeInput(form: EmployeeForm, editId: string): UpdateEmployeeInput;
export function employeeInput(form: EmployeeForm, editId?: string): CreateEmployeeInput | UpdateEmployeeInput {
  const input: Record<string, unknown> = {};
  if (editId !== undefined) input.id = editId;
  input.first_name = form.first_name.trim();
  input.last_name = form.last_name.trim();
  for (const key of ["email", "phone", "position", "department", "award_level"] as const) {
    const v = form[key].trim();
    if (v) input[key] = v;
  }
  input.employment_type = form.employment_type;
  if (form.start_date) input.start_date = form.start_date;
  const rate = figureValue(form.pay_rate, payRateRule(form.pay_frequency));
  if (rate !== null) input.pay_rate = rate;
  input.pay_frequency = form.pay_frequency;
  const percent = figureValue(form.casual_loading_rate, LOADING_RULE);
  // Divided as decimal text, so 12.5 % is sent as 0.125 and not as 0.12500000000000001.
  if (percent !== null) input.casual_loading_rate = Number((percent / 100).toFixed(6));
  if (editId !== undefined) input.status = form.status;
  return input as unknown as CreateEmployeeInput | UpdateEmployeeInput;
}
