import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../test/render";
import { fakeCall } from "../test/fakeCall";
import { DocumentDialog } from "./DocumentDialog";

const fake = vi.hoisted(() => ({ call: null as unknown as (name: string, args?: Record<string, unknown>) => Promise<unknown> }));
vi.mock("../ipc/commands", () => ({ call: (name: string, args?: Record<string, unknown>) => fake.call(name, args) }));

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

const setText = (field: HTMLInputElement | HTMLTextAreaElement, text: string) => {
  const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(field, text);
  field.dispatchEvent(new Event("input", { bubbles: true }));
};
const fieldOf = (label: string) =>
  [...document.querySelectorAll(".field")].find((f) => f.querySelector(".field__label")?.textContent?.startsWith(label))!
    .querySelector<HTMLInputElement>("input, textarea")!;
const addButton = () => [...document.querySelectorAll<HTMLButtonElement>(".modal__actions button")].find((b) => b.textContent === "Add Document")!;
const note = () => document.querySelector(".modal__actions .form-check")?.textContent ?? null;
const fieldReasons = () => [...document.querySelectorAll(".document-dialog__body [role=alert]")].map((e) => e.textContent);

async function openDialog() {
  const { call, calls } = fakeCall({
    get_setting: "hospitality",
    get_compliance_categories: [],
    create_compliance_document: (args: Record<string, unknown>) => ({ id: "d1", ...(args.input as object) }),
  });
  fake.call = call as never;
  const saved: string[] = [];
  shown = await render(
    <DocumentDialog open doc={null} businessId="b1" onClose={() => {}} onSaved={async () => { saved.push("saved"); }} />,
  );
  return { calls, saved };
}

/** Types `text` into the date field after `label` and leaves it, as a click elsewhere does. */
async function typeDate(label: string, text: string) {
  const field = fieldOf(label);
  await act(async () => field.focus());
  await act(async () => setText(field, text));
  await act(async () => { document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })); });
}

const created = (calls: [string, Record<string, unknown>][]) => calls.filter(([name]) => name === "create_compliance_document");

describe("DocumentDialog's check", () => {
  it.each([
    ["blank", ""],
    ["spaces", "   "],
  ])("a name left %s says why the button does nothing", async (_, name) => {
    const { calls } = await openDialog();
    await act(async () => setText(fieldOf("Document Name"), name));
    expect(addButton().getAttribute("aria-disabled")).toBe("true");
    await act(async () => addButton().click());
    expect(note()).toBe("Document Name is required.");
    expect(addButton().getAttribute("aria-describedby")).toBe(document.querySelector(".form-check")!.id);
    expect(created(calls)).toEqual([]);
  });

  // The field puts back what it refused and says why; the dialog stays open with the reason beside
  // its button, and the document is not stored without the date the owner typed.
  it.each([
    ["Issue Date", "31/04/2027", "31/04/2027 is not a date: Apr 2027 has 30 days."],
    ["Expiry Date", "31/04/2027", "31/04/2027 is not a date: Apr 2027 has 30 days."],
    ["Expiry Date", "29/02/2027", "29/02/2027 is not a date: Feb 2027 has 28 days."],
  ])("a refused %s (%s) keeps the dialog open with its reason", async (label, typed, reason) => {
    const { calls, saved } = await openDialog();
    await act(async () => setText(fieldOf("Document Name"), "Mia Chen - First Aid Certificate"));
    await typeDate(label, typed);
    expect(fieldReasons()).toEqual([reason]);
    await act(async () => addButton().click());
    expect(note()).toBe(reason);
    expect(created(calls)).toEqual([]);
    expect(saved).toEqual([]);

    // Mended, it saves with the date typed.
    await typeDate(label, "30/04/2027");
    expect(fieldReasons()).toEqual([]);
    await act(async () => addButton().click());
    const sent = created(calls);
    expect(sent).toHaveLength(1);
    expect((sent[0][1].input as Record<string, unknown>)[label === "Issue Date" ? "issue_date" : "expiry_date"]).toBe("2027-04-30");
    expect(saved).toEqual(["saved"]);
  });

  it.each([
    ["Document Name", "x".repeat(201), "Document Name must be at most 200 characters."],
    ["Holder Name", "é".repeat(201), "Holder Name must be at most 200 characters."],
    ["Notes", "n".repeat(5001), "Notes must be at most 5000 characters."],
  ])("%s past its limit is said at the field and beside the button", async (label, text, reason) => {
    const { calls } = await openDialog();
    if (label !== "Document Name") await act(async () => setText(fieldOf("Document Name"), "Harbour Cafe - Food Licence"));
    await act(async () => setText(fieldOf(label), text));
    expect(fieldReasons()).toEqual([reason]);
    expect(fieldOf(label).getAttribute("aria-invalid")).toBe("true");
    await act(async () => addButton().click());
    expect(note()).toBe(reason);
    expect(created(calls)).toEqual([]);
    // At the limit it goes.
    await act(async () => setText(fieldOf(label), text.slice(0, -1)));
    expect(fieldReasons()).toEqual([]);
    await act(async () => addButton().click());
    expect(created(calls)).toHaveLength(1);
  });
});
