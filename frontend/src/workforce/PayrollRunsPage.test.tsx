// The new-run dialog says why it sends nothing: the dates still needed, or a
// date its field refused, which is no date left empty.
import { act } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, expect, it } from "vitest";
import { setTransportForTests } from "../ipc/core";
import { render, settle, waitForScreen } from "../test/render";
import { PayrollRunsPage } from "./PayrollRunsPage";

let created: Record<string, unknown>[];

beforeEach(() => {
  created = [];
  setTransportForTests(async (cmd, args) => {
    if (cmd === "get_payroll_runs") return [];
    if (cmd === "create_payroll_run") {
      created.push((args as { input: Record<string, unknown> }).input);
      return { id: "r1" };
    }
    throw `unexpected ${cmd}`;
  });
});
afterEach(() => setTransportForTests(null));

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const field = (id: string) => document.getElementById(id) as HTMLInputElement;
const note = () => dialog()?.querySelector(".modal__actions .form-check")?.textContent ?? null;
const createButton = () => [...dialog()!.querySelectorAll("button")].find((b) => b.textContent === "Create & Add Employees")!;

async function type(input: HTMLInputElement, text: string) {
  const setText = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  await act(async () => {
    input.focus();
    setText.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function press() {
  await act(async () => {
    createButton().dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    createButton().click();
  });
  await settle(5);
}

it.each([
  [["", "", ""], "Period Start, Period End and Payment Date are required."],
  [["01/03/2025", "", "18/03/2025"], "Period End is required."],
  // Put back by its field, the start is not a date left empty: its reason is said.
  [["01/01/0001", "14/03/2025", "18/03/2025"], "01/01/0001 is out of range: a year is 1900 to 2100."],
  [["31/02/2025", "", ""], "31/02/2025 is not a date: Feb 2025 has 28 days."],
])("dates typed %j say %j beside the button, and no run is made", async (dates, reason) => {
  const { container } = await render(<MemoryRouter><PayrollRunsPage /></MemoryRouter>);
  const open = await waitForScreen(() => {
    const button = [...container.querySelectorAll("button")].find((b) => b.textContent === "New Payroll Run");
    expect(button).toBeDefined();
    return button!;
  });
  await act(async () => open.click());
  await waitForScreen(() => expect(dialog()).not.toBeNull());
  for (const [id, typed] of [["run-start", dates[0]], ["run-end", dates[1]], ["run-paid", dates[2]]] as const) {
    if (typed !== "") await type(field(id), typed);
  }
  await press();
  expect(note()).toBe(reason);
  expect(created).toEqual([]);
});
