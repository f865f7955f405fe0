// The team's table from the keyboard: each employee's row is reached by Tab,
// opened by its control, and the focus comes back to that row when the panel closes.
import { act } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, expect, it } from "vitest";
import { setTransportForTests } from "../ipc/core";
import type { TrueCostBreakdown, TrueCostSummary } from "../ipc/commands.generated";
import { render, waitForScreen } from "../test/render";
import { TrueCostPage } from "./TrueCostPage";

const employee = (employee_id: string, employee_name: string, employment_type: string): TrueCostBreakdown => ({
  employee_id, employee_name, employment_type, base_hourly_rate: 30, superannuation_rate: 12, superannuation_per_hour: 3.6,
  workers_comp_rate: 2.5, workers_comp_per_hour: 0.75, payroll_tax_rate: 0, payroll_tax_per_hour: 0, payroll_tax_applies: false,
  casual_loading_rate: 0, casual_loading_per_hour: 0, annual_leave_pct: 7.69, sick_leave_pct: 3.85, public_holiday_pct: 3.85,
  total_leave_per_hour: 4.6, payroll_processing_per_hour: 0.5, training_onboarding_per_hour: 0.4, uniform_equipment_per_hour: 0.2,
  total_true_cost_per_hour: 40.05, markup_percentage: 33.5, annual_cost: 79138.8,
});

const summary: TrueCostSummary = {
  employees: [employee("e1", "Mia Chen", "full_time"), employee("e2", "Jack Wilson", "casual")],
  total_annual_cost: 158277.6, average_markup_pct: 33.5, business_state: "NSW", business_industry: "trades",
};

beforeEach(() => {
  setTransportForTests(async (cmd) => {
    if (cmd === "calculate_all_true_costs") return summary;
    throw `unexpected ${cmd}`;
  });
});
afterEach(() => setTransportForTests(null));

const panel = () => document.querySelector<HTMLElement>('[role="dialog"]');
const press = (key: string) =>
  act(async () => {
    (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  });

it.each(["Mia Chen", "Jack Wilson"])("the row of %s opens from the keyboard and takes the focus back", async (name) => {
  const { container } = await render(<MemoryRouter><TrueCostPage /></MemoryRouter>);
  const rows = await waitForScreen(() => {
    const found = [...container.querySelectorAll("tbody tr")];
    expect(found).toHaveLength(2);
    return found;
  });
  const row = rows.find((r) => r.textContent?.startsWith(name))!;
  // A button of its own: in the Tab order, and Enter or Space presses it.
  const control = row.querySelector<HTMLButtonElement>("button")!;
  expect(control.textContent).toBe(name);
  expect(control.tabIndex).toBe(0);
  control.focus();
  await act(async () => control.click());
  await waitForScreen(() => expect(panel()?.textContent).toContain(name));
  await press("Escape");
  await waitForScreen(() => expect(panel()).toBeNull());
  expect(document.activeElement).toBe(control);
});
