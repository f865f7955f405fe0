import { describe, expect, it } from "vitest";
import type { EmployeeRecord, TransactionRecord } from "../figures/records";
import { laborFigures, type PayrollRun } from "./laborCosts";

const hourly = (rate: number, status = "active"): EmployeeRecord => ({
  status, pay_rate: rate, pay_frequency: "hourly", employment_type: "full-time", casual_loading_rate: null,
});
const run = (id: string, paid: string, gross: number): PayrollRun => ({
  id, pay_period_start: paid, pay_period_end: paid, payment_date: paid, status: "draft", total_gross_wages: gross, total_net_pay: gross * 0.8,
});
const income = (date: string, amount: number): TransactionRecord => ({ date, type: "income", amount });

describe("labour-cost overview figures", () => {
  it("estimates a year from pay rates when no wages are recorded", () => {
    const f = laborFigures([hourly(30), hourly(40), hourly(50, "terminated")], [], []);
    expect(f.totalGrossWages).toBeCloseTo(138320, 6);
    expect(f.estimated).toBe(true);
    expect(f.laborShare).toBeNull();
    expect(f.averagePerEmployee).toBeCloseTo(69160, 6);
    expect(f.averageAcross).toBe("across 2 employees with a pay rate");
  });

  // The average cost divides the wages among the employees they were paid to.
  it.each([
    // [label, employees, runs, paid employee ids, average, across]
    ["recorded wages among the two paid, not the four active", [hourly(30), hourly(30), hourly(30), hourly(30)],
      [run("a", "2025-03-28", 6000)], ["e1", "e2"], 3000, "across 2 paid employees"],
    ["a paid employee since let go still counts", [hourly(30), hourly(30, "terminated")],
      [run("a", "2025-03-28", 5000)], ["e1", "e2"], 2500, "across 2 paid employees"],
    ["runs that name nobody fall back to the active employees", [hourly(30), hourly(30)],
      [run("a", "2025-03-28", 5000)], [], 2500, "across 2 active employees"],
    ["an estimate among those with a pay rate", [hourly(30), { ...hourly(0) }],
      [], [], 59280, "across 1 employee with a pay rate"],
    ["nobody to divide among", [], [run("a", "2025-03-28", 0)], [], 0, null],
  ])("%s", (_, employees, runs, paid, average, across) => {
    const f = laborFigures(employees, runs, [], paid);
    expect(f.averagePerEmployee).toBeCloseTo(average, 6);
    expect(f.averageAcross).toBe(across);
  });

  it("takes recorded zero wages without a note when there is nothing to estimate", () => {
    const f = laborFigures([{ ...hourly(0) }], [run("r", "2025-03-28", 0)], []);
    expect([f.totalGrossWages, f.estimated, f.empty]).toEqual([0, false, false]);
  });

  it("puts pay runs into their month, even one without revenue, and keeps the last 12 months", () => {
    const tx = [...Array.from({ length: 12 }, (_, i) => income(`2024-${String(i + 1).padStart(2, "0")}-10`, 1000)), income("2025-01-10", 1000)];
    const f = laborFigures([], [run("a", "2025-02-14", 400), run("b", "2024-06-30", 250)], tx);
    expect(f.series.map((p) => p.month)).toEqual([
      "2024-03", "2024-04", "2024-05", "2024-06", "2024-07", "2024-08", "2024-09", "2024-10", "2024-11", "2024-12", "2025-01", "2025-02",
    ]);
    expect(f.series.find((p) => p.month === "2024-06")).toMatchObject({ wages: 250, revenue: 1000, laborPct: 25, label: "Jun 2024" });
    expect(f.series.at(-1)).toMatchObject({ wages: 400, revenue: 0, laborPct: 0 });
    expect(f.laborShare).toBeCloseTo(650 / 13000, 9);
  });

  // A run whose payment date is no date (stored before dates were read, or synced so) has no month:
  // it counts in the totals but never makes a month of its own, so no point reads "undefined".
  it.each(["not a date", "2025-13-01", "2025-2-14"])("a run paid %j stays out of the chart", (paid) => {
    const f = laborFigures([], [run("a", "2025-02-14", 400), run("b", paid, 250)], [income("2025-02-10", 1000)]);
    expect(f.series.map((p) => [p.month, p.label, p.wages])).toEqual([["2025-02", "Feb 2025", 400]]);
    expect(f.totalGrossWages).toBe(650);
  });

  it.each([
    // A run's month is read as a transaction's is: a stored timestamp by its local day, a text
    // that is no date in no month (it was once keyed by its first seven characters).
    ["2025-02-14T09:30:00+00:00", ["2025-02"]],
    ["2025-02-31", []],
    ["14/02/2025", []],
    ["", []],
  ])("a run paid on %j is in the months %j", (paid, months) => {
    const f = laborFigures([], [run("a", paid, 400)], []);
    expect(f.series.map((p) => p.month)).toEqual(months);
  });

  it("lists the five latest runs, latest first", () => {
    const runs = ["2025-01-05", "2025-03-05", "2024-12-05", "2025-02-05", "2025-04-05", "2024-11-05"].map((d, i) => run(String(i), d, 1));
    expect(laborFigures([], runs, []).recentRuns.map((r) => r.payment_date)).toEqual(["2025-04-05", "2025-03-05", "2025-02-05", "2025-01-05", "2024-12-05"]);
  });
});
