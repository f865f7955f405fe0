import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../test/render";
import { DateInput } from "./DateInput";

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
  vi.restoreAllMocks();
});

describe("DateInput", () => {
  // The browser's select() focuses the field as well; selecting after the
  // focus has moved on would pull it back (and a dialog's Escape with it).
  it.each([
    ["still focused", false, 1],
    ["focus moved on before the next frame", true, 0],
  ])("selects its text on focus only while it holds the focus: %s", async (_, moveOn, selections) => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
    const select = vi.spyOn(HTMLInputElement.prototype, "select");
    shown = await render(<><DateInput value="2026-12-17" onChange={() => {}} /><button type="button">next</button></>);
    const field = shown.container.querySelector("input")!;
    await act(async () => field.focus());
    const next = shown.container.querySelector<HTMLElement>("button:not([aria-label])")!;
    if (moveOn) await act(async () => next.focus());
    await act(async () => frames.splice(0).forEach((cb) => cb(0)));
    expect(select).toHaveBeenCalledTimes(selections);
  });
});

describe("DateInput in a form", () => {
  // Enter sends the form with the date as committed, not as the last render had it.
  function Form({ start, onSubmit }: { start: string; onSubmit: (value: string) => void }) {
    const [value, setValue] = useState(start);
    return (
      <form onSubmit={(e) => { e.preventDefault(); onSubmit(value); }}>
        <DateInput value={value} onChange={setValue} />
      </form>
    );
  }

  it.each([
    ["a typed date", "", "1/7/2030", ["2030-07-01"]],
    ["an emptied field", "2030-07-01", "", [""]],
    // The refused text is put back; the owner sees that before anything is sent.
    ["nothing for text that is no date", "2030-07-01", "soon", []],
    ["nothing for a date past the year's end", "", "2024-12-32", []],
  ])("Enter sends %s", async (_, start, typed, sent) => {
    const submitted: string[] = [];
    shown = await render(<Form start={start} onSubmit={(v) => submitted.push(v)} />);
    const field = shown.container.querySelector("input")!;
    await act(async () => field.focus());
    const setText = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    await act(async () => {
      setText.call(field, typed);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => {
      field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    });
    expect(submitted).toEqual(sent);
  });
});
