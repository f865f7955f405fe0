// The line-item dialog reads its figures as digits and says why it will not
// send one; the back end's refusal reaches the field it names.
import { act } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeEach, expect, it } from "vitest";
import { setTransportForTests } from "../ipc/core";
import { render, settle, waitForScreen } from "../test/render";
import { PayrollRunPage } from "./PayrollRunPage";

const run = {
  id: "r1", pay_period_start: "2026-03-02", pay_period_end: "2026-03-15", payment_date: "2026-03-18", status: "draft",
  total_gross_wages: 0, total_tax_withheld: 0, total_super: 0, total_deductions: 0, total_net_pay: 0,
};
let sent: Record<string, unknown>[];
let refusal: string | null;

beforeEach(() => {
  sent = [];
  refusal = null;
  setTransportForTests(async (cmd, args) => {
    if (cmd === "get_payroll_run") return run;
    if (cmd === "get_payroll_line_items") return [];
    if (cmd === "get_employees") return [{ id: "e1", first_name: "Mia", last_name: "Chen", status: "active", position: "Chef" }];
    if (cmd === "create_payroll_line_item") {
      sent.push((args as { input: Record<string, unknown> }).input);
      if (refusal) throw refusal;
      return { id: "l1" };
    }
    throw `unexpected ${cmd}`;
  });
});
afterEach(() => setTransportForTests(null));

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const field = (id: string) => document.getElementById(id) as HTMLInputElement;
const reasonOf = (input: HTMLInputElement) => document.getElementById(input.getAttribute("aria-describedby") ?? "")?.textContent ?? null;

async function set(input: HTMLInputElement | HTMLSelectElement, text: string) {
  const proto = input instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  await act(async () => {
    input.focus();
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(input, text);
    input.dispatchEvent(new Event(input instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

async function openLineDialog() {
  const { container } = await render(
    <MemoryRouter initialEntries={["/payroll/r1"]}><Routes><Route path="/payroll/:id" element={<PayrollRunPage />} /></Routes></MemoryRouter>,
  );
  const add = await waitForScreen(() => [...container.querySelectorAll("button")].find((b) => b.textContent === "Add Employee")!);
  await act(async () => add.click());
  await waitForScreen(() => expect(dialog()).not.toBeNull());
  await set(dialog()!.querySelector("select")!, "e1");
  await set(field("line-gross-wages"), "1200");
  await set(field("line-net-pay"), "950");
}

const addButton = () => [...dialog()!.querySelectorAll("button")].find((b) => b.textContent === "Add to Payroll")!;
async function pressAdd() {
  await act(async () => {
    addButton().focus();
    addButton().click();
  });
  await settle(5);
}

it.each([
  ["line-gross-wages", "1e6", "1e6 is not a figure: type digits, such as 1250.50."],
  ["line-tax-withheld", "-200", "-200 is below 0: type 0 or more."],
  ["line-super-contribution", "0.005", "0.005 has more than 2 decimals: pay is in whole cents."],
  ["line-net-pay", "1300", "Net Pay is more than the Gross Wages."],
])("%s typed %j is refused at the field and nothing is sent", async (id, typed, reason) => {
  await openLineDialog();
  await set(field(id), typed);
  expect(reasonOf(field(id))).toBe(reason);
  await pressAdd();
  expect(sent).toEqual([]);
  expect(dialog()?.querySelector(".form-check")?.textContent).toBe(reason);
});

it("shows the back end's refusal at the field it names, with the focus there", async () => {
  refusal = "Invalid gross_wages: must be a number from 0 to 10,000,000";
  await openLineDialog();
  await pressAdd();
  const gross = field("line-gross-wages");
  await waitForScreen(() => expect(document.activeElement).toBe(gross));
  expect(sent).toEqual([{ payroll_run_id: "r1", employee_id: "e1", gross_wages: 1200, tax_withheld: 0, super_contribution: 0, other_deductions: 0, net_pay: 950 }]);
  expect(dialog()).not.toBeNull();
  expect(reasonOf(gross)).toBe("Must be a number from 0 to 10,000,000.");
});
