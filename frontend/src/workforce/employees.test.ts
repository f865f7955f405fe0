import { describe, expect, it } from "vitest";
import { placeRefusal } from "../ui/fieldRefusal";
import {
  EMPLOYEE_REFUSALS, emptyEmployeeForm, employeeFigureProblems, employeeInput, employmentTypeLabel, formOfEmployee, payRateText,
  statusLabel, tabTitle, visibleEmployees, withEmploymentType, type Employee,
} from "./employees";

const person = (over: Partial<Employee>): Employee => ({ id: "e", first_name: "Ann", last_name: "Lee", status: "active", ...over });

describe("employee row texts", () => {
  it.each([
    [85000, "salary", "$85,000.00/yr"],
    [31.5, "hourly", "$31.50/hr"],
    [31.5, null, "$31.50/hr"],
    [31.5, "weekly", "$31.50/hr"],
    [280, "daily", "$280.00/day"],
    [1234567.891, "salary", "$1,234,567.89/yr"],
    [0, "hourly", "-"],
    [null, "salary", "-"],
  ])("pay rate %j %j reads %s", (rate, frequency, text) => {
    expect(payRateText(rate, frequency)).toBe(text);
  });

  it.each([
    ["casual", "Casual"],
    ["full-time", "Full-time"],
    ["seasonal", "Seasonal"],
    ["full_time", "Full-time"],
    [null, "-"],
    ["", "-"],
  ])("type %j reads %s", (value, label) => {
    expect(employmentTypeLabel(value)).toBe(label);
  });

  it.each([
    ["on_leave", "On Leave"],
    ["active", "Active"],
    ["a_b_c", "A B_c"],
  ])("status %s reads %s", (status, label) => {
    expect(statusLabel(status)).toBe(label);
  });
});

describe("tabs and search", () => {
  const staff = [
    person({ id: "1", last_name: "Smith", status: "active", position: "Chef" }),
    person({ id: "2", first_name: "Bo", last_name: "Ng", status: "on_leave", email: "smith@example.com" }),
    person({ id: "3", first_name: "Cy", last_name: "Tan", status: "terminated", department: "Kitchen" }),
  ];

  it("counts on-leave staff under all only", () => {
    expect(["active", "terminated", "all"].map((t) => tabTitle(staff, t as never))).toEqual(["Active (1)", "Terminated (1)", "All (3)"]);
  });

  it.each([
    ["all", "SMITH", ["1"]],
    ["all", "smith@example", []],
    ["all", "kitchen", ["3"]],
    ["active", "kitchen", []],
    ["all", "", ["1", "2", "3"]],
    ["all", " chef", []],
  ])("tab %s search %j lists %j", (tab, search, ids) => {
    expect(visibleEmployees(staff, tab as never, search).map((e) => e.id)).toEqual(ids);
  });
});

describe("the record the dialog sends", () => {
  it("leaves emptied optional fields out and trims the rest", () => {
    const form = { ...emptyEmployeeForm(), first_name: " Ann ", last_name: "Lee", email: "  ", position: " Chef ", pay_rate: "" };
    expect(employeeInput(form)).toEqual({ first_name: "Ann", last_name: "Lee", position: "Chef", employment_type: "full-time", pay_frequency: "hourly" });
  });

  it("sends id and status only when editing", () => {
    const form = formOfEmployee(person({ id: "x1", status: "on_leave", pay_rate: 85000, pay_frequency: "salary", start_date: "2024-03-07" }));
    expect(employeeInput(form, "x1")).toEqual({
      id: "x1", first_name: "Ann", last_name: "Lee", employment_type: "full-time", start_date: "2024-03-07",
      pay_rate: 85000, pay_frequency: "salary", status: "on_leave",
    });
  });

  it("holds casual loading in percent, as its box shows it, and sends the fraction", () => {
    const casual = withEmploymentType(emptyEmployeeForm(), "casual");
    expect(casual.casual_loading_rate).toBe("25");
    expect(employeeInput({ ...casual, first_name: "A", last_name: "B" }).casual_loading_rate).toBe(0.25);
    const partTime = withEmploymentType(casual, "part-time");
    expect(employeeInput({ ...partTime, first_name: "A", last_name: "B" })).not.toHaveProperty("casual_loading_rate");
    expect(formOfEmployee(person({ employment_type: "casual", casual_loading_rate: 0.125 })).casual_loading_rate).toBe("12.5");
  });

  it.each([
    ["25", 0.25],
    ["12.5", 0.125],
    ["33.33", 0.3333],
    ["0", 0],
    ["", undefined],
    ["  ", undefined],
  ])("loading typed %j is sent as %j", (typed, sent) => {
    const form = { ...emptyEmployeeForm(), first_name: "A", last_name: "B", employment_type: "casual", casual_loading_rate: typed };
    expect(employeeInput(form).casual_loading_rate).toBe(sent);
  });

  // What the boxes refuse, as the back end bounds it, before anything is sent.
  it.each([
    ["32.50", "hourly", null],
    ["$1,999.99", "hourly", null],
    ["2000", "hourly", null],
    ["85000", "salary", null],
    ["4,000,000", "salary", null],
    ["20000", "daily", null],
    ["", "hourly", null],
    ["1e6", "hourly", "1e6 is not a figure: type digits, such as 32.50."],
    ["32,50", "hourly", "32,50 is not a figure: type digits, such as 32.50."],
    ["abc", "hourly", "abc is not a figure: type digits, such as 32.50."],
    ["0", "hourly", "0 is not above 0: type more than 0."],
    ["-25", "hourly", "-25 is not above 0: type more than 0."],
    ["25.123456", "hourly", "25.123456 has more than 4 decimals: a rate goes to 4 at most."],
    ["2000.01", "hourly", "2000.01 is more than $2,000 an hour, the most a pay rate can be."],
    ["85000", "hourly", "85000 is more than $2,000 an hour, the most a pay rate can be."],
    ["20001", "daily", "20001 is more than $20,000 a day, the most a pay rate can be."],
    ["4000000.01", "salary", "4000000.01 is more than $4,000,000 a year, the most a pay rate can be."],
  ])("pay rate %j %s: %s", (rate, frequency, reason) => {
    const form = { ...emptyEmployeeForm(), pay_rate: rate, pay_frequency: frequency };
    expect(employeeFigureProblems(form).pay_rate).toBe(reason);
    if (reason !== null) expect(employeeInput(form)).not.toHaveProperty("pay_rate");
  });

  it.each([
    ["casual", "25", null],
    ["casual", "100", null],
    ["casual", "100.5", "100.5 is more than 100%, the most a loading can be."],
    ["casual", "-5", "-5 is below 0: type 0 or more."],
    ["casual", "1e1", "1e1 is not a figure: type digits, such as 25."],
    ["full-time", "1e1", null],
  ])("%s loading %j: %s", (type, loading, reason) => {
    expect(employeeFigureProblems({ ...emptyEmployeeForm(), employment_type: type, casual_loading_rate: loading }).casual_loading_rate).toBe(reason);
  });

  it.each([
    ["Invalid pay_rate: must be a number above 0 and at most 2,000 an hour", { field: "pay_rate", reason: "Must be a number above 0 and at most 2,000 an hour." }],
    ["Invalid casual_loading_rate: must be a number from 0 to 1", { field: "casual_loading_rate", reason: "Must be a number from 0 to 1." }],
    ["The start date must fall in a year from 1900 to 2100", { field: "start_date", reason: "The start date must fall in a year from 1900 to 2100." }],
    ["The start date is not a date", { field: "start_date", reason: "The start date is not a date." }],
    ["invalid args `input` for command `create_employee`: Invalid position: must be at most 200 characters", { field: "position", reason: "Must be at most 200 characters." }],
    ["invalid args `input` for command `update_employee`: Invalid award_level: must be at most 200 characters", { field: "award_level", reason: "Must be at most 200 characters." }],
    ["Query returned no rows", null],
    ["Invalid something_else: no", null],
    ["invalid args `input` for command `create_employee`: Invalid something_else: no", null],
  ])("the back end's %j is placed at %j", (text, place) => {
    expect(placeRefusal(text, EMPLOYEE_REFUSALS)).toEqual(place);
  });

  it("shows an imported employee without a type as full-time", () => {
    expect(formOfEmployee(person({ employment_type: null })).employment_type).toBe("full-time");
  });
});
