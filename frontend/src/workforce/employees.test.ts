import { describe, expect, it } from "vitest";
import {
  emptyEmployeeForm, employeeInput, employmentTypeLabel, formOfEmployee, loadingFractionText, loadingPercentText, payRateText,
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

  it("holds casual loading as a fraction shown as percent", () => {
    const casual = withEmploymentType(emptyEmployeeForm(), "casual");
    expect(loadingPercentText(casual.casual_loading_rate)).toBe("25");
    expect(employeeInput({ ...casual, first_name: "A", last_name: "B" }).casual_loading_rate).toBe(0.25);
    const partTime = withEmploymentType(casual, "part-time");
    expect(employeeInput({ ...partTime, first_name: "A", last_name: "B" })).not.toHaveProperty("casual_loading_rate");
  });

  it.each([
    ["25", "0.25"],
    ["12.5", "0.125"],
    ["", ""],
    ["  ", ""],
  ])("loading typed %j is held as %j", (typed, held) => {
    expect(loadingFractionText(typed)).toBe(held);
  });

  it("shows an imported employee without a type as full-time", () => {
    expect(formOfEmployee(person({ employment_type: null })).employment_type).toBe("full-time");
  });
});
