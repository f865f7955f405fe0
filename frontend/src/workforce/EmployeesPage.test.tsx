// The employee dialog keeps what the owner typed or says why it will not send
// it: a date the field refused holds the dialog open with its reason, and the
// back end's refusal is shown at the field it names, with the focus there.
import { act } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, expect, it } from "vitest";
import { setTransportForTests } from "../ipc/core";
import { render, settle, waitForScreen } from "../test/render";
import { EmployeesPage } from "./EmployeesPage";

let answer: (input: Record<string, unknown>) => unknown;
let created: Record<string, unknown>[];

beforeEach(() => {
  created = [];
  answer = (input) => ({ id: "new", ...input });
  setTransportForTests(async (cmd, args) => {
    if (cmd === "get_employees") return [];
    if (cmd === "get_xero_connection_status") return null;
    if (cmd === "create_employee") {
      const input = (args as { input: Record<string, unknown> }).input;
      created.push(input);
      return answer(input);
    }
    throw `unexpected ${cmd}`;
  });
});
afterEach(() => setTransportForTests(null));

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const field = (id: string) => document.getElementById(id) as HTMLInputElement;
const saveButton = () => [...dialog()!.querySelectorAll("button")].find((b) => b.textContent === "Add Employee")!;

async function type(input: HTMLInputElement, text: string) {
  const setText = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  await act(async () => {
    input.focus();
    setText.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function openAddDialog({ names = true } = {}) {
  const { container } = await render(<MemoryRouter><EmployeesPage /></MemoryRouter>);
  const open = await waitForScreen(() => {
    const button = [...container.querySelectorAll("button")].find((b) => b.textContent === "Add Employee");
    expect(button).toBeDefined();
    return button!;
  });
  await act(async () => open.click());
  await waitForScreen(() => expect(dialog()).not.toBeNull());
  if (!names) return;
  await type(field("employee-first-name"), "Mia");
  await type(field("employee-last-name"), "Chen");
}

const note = () => dialog()?.querySelector(".modal__actions .form-check")?.textContent ?? null;

it.each([
  ["a first name left blank", "", "Chen", "First Name is required."],
  ["a first name of spaces", "   ", "Chen", "First Name is required."],
  ["a last name left blank", "Mia", "", "Last Name is required."],
  ["both left blank", "", " ", "First Name and Last Name are required."],
])("%s says why the button does nothing", async (_, first, last, reason) => {
  await openAddDialog({ names: false });
  await type(field("employee-first-name"), first);
  await type(field("employee-last-name"), last);
  expect(saveButton().getAttribute("aria-disabled")).toBe("true");
  await press(saveButton(), { mouse: true });
  expect(note()).toBe(reason);
  expect(saveButton().getAttribute("aria-describedby")).toBe(dialog()!.querySelector(".form-check")!.id);
  expect(created).toEqual([]);
});

it.each([
  ["employee-first-name", "x".repeat(201), "First Name must be at most 200 characters."],
  ["employee-last-name", "é".repeat(201), "Last Name must be at most 200 characters."],
  ["employee-position", "🍳".repeat(201), "Position must be at most 200 characters."],
  ["employee-department", "d".repeat(201), "Department must be at most 200 characters."],
  ["employee-award-level", "a".repeat(201), "Award Level must be at most 200 characters."],
])("%s past its limit is said at the field and beside the button, and not sent", async (id, text, reason) => {
  await openAddDialog();
  await type(field(id), text);
  const input = field(id);
  expect(input.getAttribute("aria-invalid")).toBe("true");
  expect(document.getElementById(input.getAttribute("aria-describedby")!)?.textContent).toBe(reason);
  await press(saveButton(), { mouse: true });
  expect(note()).toBe(reason);
  expect(created).toEqual([]);
  // At the limit (in characters, an emoji being one) it goes.
  await type(input, [...text].slice(1).join(""));
  expect(input.hasAttribute("aria-invalid")).toBe(false);
  await press(saveButton(), { mouse: true });
  await waitForScreen(() => expect(dialog()).toBeNull());
  expect(created).toHaveLength(1);
});

it("shows the back end's refusal of a text at its field", async () => {
  setTransportForTests(async (cmd) => {
    if (cmd === "get_employees") return [];
    if (cmd === "get_xero_connection_status") return null;
    if (cmd === "create_employee") throw "invalid args `input` for command `create_employee`: Invalid department: must be at most 200 characters";
    throw `unexpected ${cmd}`;
  });
  await openAddDialog();
  await type(field("employee-department"), "Kitchen");
  await press(saveButton(), { mouse: true });
  const department = field("employee-department");
  await waitForScreen(() => expect(document.activeElement).toBe(department));
  expect(document.getElementById(department.getAttribute("aria-describedby")!)?.textContent).toBe("Must be at most 200 characters.");
  expect(note()).toBeNull();
});

async function press(button: HTMLButtonElement, { mouse }: { mouse: boolean }) {
  await act(async () => {
    // A press with the mouse reaches the page as mousedown first; the date field commits on it.
    if (mouse) button.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    button.focus();
    button.click();
  });
  await settle(5);
}

it.each([
  ["a mouse press on Add Employee", true, "31/04/2027", "31/04/2027 is not a date: Apr 2027 has 30 days."],
  ["Add Employee pressed from the keyboard", false, "31/04/2027", "31/04/2027 is not a date: Apr 2027 has 30 days."],
  ["a year past 2100", true, "01/07/9999", "01/07/9999 is out of range: a year is 1900 to 2100."],
])("a start date the field refuses holds the dialog open with its reason: %s", async (_, mouse, typed, reason) => {
  await openAddDialog();
  await type(field("employee-start-date"), typed);
  await press(saveButton(), { mouse });
  expect(created).toEqual([]);
  expect(dialog()).not.toBeNull();
  const start = field("employee-start-date");
  expect(document.getElementById(start.getAttribute("aria-describedby")!)?.textContent).toBe(reason);
  expect(document.activeElement).toBe(start);
  // Said beside the button too, which is what the press was about.
  expect(dialog()!.querySelector(".modal__actions .form-check")?.textContent).toBe(reason);
  // The same press again still sends nothing: the field holds the refusal until it is changed.
  await press(saveButton(), { mouse });
  expect(created).toEqual([]);
  // A date that reads lets it go.
  await type(start, "30/04/2027");
  await press(saveButton(), { mouse });
  await waitForScreen(() => expect(dialog()).toBeNull());
  expect(created).toHaveLength(1);
  expect(created[0]).toMatchObject({ first_name: "Mia", last_name: "Chen", start_date: "2027-04-30" });
});

it.each([
  ["1e6", "1e6 is not a figure: type digits, such as 32.50."],
  ["-30", "-30 is not above 0: type more than 0."],
  ["2500", "2500 is more than $2,000 an hour, the most a pay rate can be."],
])("a pay rate of %j is refused at the field and not sent", async (typed, reason) => {
  await openAddDialog();
  await type(field("employee-pay-rate"), typed);
  const rate = field("employee-pay-rate");
  expect(document.getElementById(rate.getAttribute("aria-describedby")!)?.textContent).toBe(reason);
  await press(saveButton(), { mouse: true });
  expect(created).toEqual([]);
  expect(dialog()?.querySelector(".form-check")?.textContent).toBe(reason);
});

it("shows the back end's refusal at the field it names, with the focus there, until that field changes", async () => {
  answer = () => new Error("x");
  setTransportForTests(async (cmd, args) => {
    if (cmd === "get_employees") return [];
    if (cmd === "get_xero_connection_status") return null;
    if (cmd === "create_employee") {
      created.push((args as { input: Record<string, unknown> }).input);
      throw "Invalid pay_rate: must be a number above 0 and at most 2,000 an hour";
    }
    throw `unexpected ${cmd}`;
  });
  await openAddDialog();
  await type(field("employee-pay-rate"), "45");
  await press(saveButton(), { mouse: true });
  const rate = field("employee-pay-rate");
  await waitForScreen(() => expect(document.activeElement).toBe(rate));
  expect(created).toHaveLength(1);
  expect(dialog()).not.toBeNull();
  expect(rate.getAttribute("aria-invalid")).toBe("true");
  expect(document.getElementById(rate.getAttribute("aria-describedby")!)?.textContent).toBe("Must be a number above 0 and at most 2,000 an hour.");
  // Another field changed: the reason stays; the refused field changed: it goes.
  await type(field("employee-position"), "Chef");
  expect(rate.getAttribute("aria-describedby")).not.toBeNull();
  await type(rate, "44");
  expect(rate.getAttribute("aria-describedby")).toBeNull();
});

it("says what the back end refused for no field beside the button, which keeps the focus", async () => {
  setTransportForTests(async (cmd) => {
    if (cmd === "get_employees") return [];
    if (cmd === "get_xero_connection_status") return null;
    if (cmd === "create_employee") throw "database is locked";
    throw `unexpected ${cmd}`;
  });
  await openAddDialog();
  const button = saveButton();
  await press(button, { mouse: true });
  await waitForScreen(() => expect(dialog()?.querySelector(".form-check")?.textContent).toBe("database is locked"));
  expect(document.activeElement).toBe(button);
});
