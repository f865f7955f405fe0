import { act, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { render, type Rendered } from "../test/render";
import { RecordDialog } from "./RecordDialog";

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

function VendorDialog({ saved }: { saved: string[] }) {
  const [name, setName] = useState("");
  return (
    <RecordDialog title="Add Vendor" saveLabel="Add Vendor" missing={name.trim() ? [] : ["Vendor Name"]} saving={false}
      onSave={() => saved.push(name)} onClose={() => {}}>
      <input aria-label="Vendor Name *" value={name} onChange={(e) => setName(e.target.value)} />
      <input aria-label="Phone" />
    </RecordDialog>
  );
}

const reason = () => document.querySelector('[role="alert"]')?.textContent ?? null;
const saveButton = () => [...document.querySelectorAll("button")].find((b) => b.textContent === "Add Vendor")!;

describe("RecordDialog's check", () => {
  // Enter in a field sends the form as the button does (implicit submission needs a button that is not disabled).
  it.each([
    ["sending the form, as Enter in a field does", () => (document.querySelector('input[aria-label="Phone"]') as HTMLInputElement).form!.requestSubmit()],
    ["the main button", () => saveButton().click()],
  ])("%s with the name empty says why beside the button, and saves nothing", async (_, send) => {
    const saved: string[] = [];
    shown = await render(<VendorDialog saved={saved} />);
    expect(saveButton().getAttribute("aria-disabled")).toBe("true");
    expect(saveButton().disabled).toBe(false);
    expect(reason()).toBeNull();
    await act(async () => send());
    expect(reason()).toBe("Vendor Name is required.");
    expect(saveButton().getAttribute("aria-describedby")).toBe(document.querySelector('[role="alert"]')!.id);
    expect(document.querySelector(".modal__actions")!.contains(document.querySelector('[role="alert"]'))).toBe(true);
    expect(saved).toEqual([]);

    const field = document.querySelector('input[aria-label="Vendor Name *"]') as HTMLInputElement;
    const setText = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    await act(async () => {
      setText.call(field, "Coastal Pipe Supplies");
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(reason()).toBeNull();
    expect(saveButton().hasAttribute("aria-disabled")).toBe(false);
    await act(async () => send());
    expect(saved).toEqual(["Coastal Pipe Supplies"]);
  });
});
