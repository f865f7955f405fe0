import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../test/render";
import { DateInput, useDateRefusals } from "./DateInput";
import { displayOfIso } from "./dateField";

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
    ["a typed date", "", "1/7/2030", ["2030-07-01"], null],
    ["an emptied field", "2030-07-01", "", [""], null],
    // The refused text is put back with the reason; the owner reads it before anything is sent.
    ["nothing for text that is no date", "2030-07-01", "soon", [], "Type the date as DD/MM/YYYY."],
    ["nothing for a day February lacks", "2026-03-01", "31/02/2026", [], "31/02/2026 is not a date: Feb 2026 has 28 days."],
    ["nothing for a date past the year's end", "", "2024-12-32", [], "2024-12-32 is not a date: Dec 2024 has 31 days."],
  ])("Enter sends %s, and the focus stays in the field", async (_, start, typed, sent, reason) => {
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
    expect(document.activeElement).toBe(field);
    const alert = shown.container.querySelector('[role="alert"]');
    expect(alert?.textContent ?? null).toBe(reason);
    if (reason !== null) {
      // The field shows its date again, not the refused text.
      expect(field.value).toBe(displayOfIso(start));
      expect(field.getAttribute("aria-describedby")).toBe(alert!.id);
    }
  });
});

describe("DateInput tells its form it refuses what it holds", () => {
  // The form's send is held (see Modal) while the field's validity carries a message.
  it.each([
    ["typed again", async (_field: HTMLInputElement, type: (t: string) => Promise<void>) => type("1/5/2027"), "2027-05-01"],
    ["emptied", async (field: HTMLInputElement, type: (t: string) => Promise<void>) => {
      await type("");
      await act(async () => { field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true })); });
    }, ""],
  ])("a refused date holds until it is %s", async (_, undo, value) => {
    const values: string[] = [];
    // What the field tells its form, for the reason beside the form's button.
    const told: (string | null)[] = [];
    function Field() {
      const [v, setV] = useState("2027-03-01");
      return <DateInput value={v} onChange={(next) => { values.push(next); setV(next); }} onRefusal={(reason) => told.push(reason)} />;
    }
    shown = await render(<Field />);
    const field = shown.container.querySelector("input")!;
    const setText = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    const type = async (text: string) => act(async () => {
      field.focus();
      setText.call(field, text);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await type("31/04/2027");
    // Still being typed: no date yet, and the form may not be sent with the one shown before.
    expect(field.validity.customError).toBe(true);
    await act(async () => { field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true })); });
    expect(field.validationMessage).toBe("31/04/2027 is not a date: Apr 2027 has 30 days.");
    expect(field.value).toBe("01/03/2027");
    expect(told.at(-1)).toBe("31/04/2027 is not a date: Apr 2027 has 30 days.");
    await undo(field, type);
    expect(field.validity.customError).toBe(false);
    expect(told.at(-1)).toBeNull();
    expect(values.at(-1) ?? "2027-03-01").toBe(value);
    expect(shown.container.querySelector('[role="alert"]')).toBeNull();
  });

  it("a form's refusals are held by field until each is mended or its field is gone", async () => {
    let held: string[] = [];
    function Form({ showEnd }: { showEnd: boolean }) {
      const refusals = useDateRefusals(["start", "end"]);
      held = refusals.reasons;
      return (
        <>
          <DateInput ariaLabel="start" value="" onChange={() => {}} onRefusal={refusals.report("start")} />
          {showEnd && <DateInput ariaLabel="end" value="" onChange={() => {}} onRefusal={refusals.report("end")} />}
        </>
      );
    }
    shown = await render(<Form showEnd />);
    const setText = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    const enter = async (label: string, text: string) => {
      const field = shown!.container.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!;
      await act(async () => {
        field.focus();
        setText.call(field, text);
        field.dispatchEvent(new Event("input", { bubbles: true }));
      });
      await act(async () => { field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true })); });
    };
    await enter("end", "30/02/2027");
    await enter("start", "31/04/2027");
    // In the form's order, whichever was refused first.
    expect(held).toEqual(["31/04/2027 is not a date: Apr 2027 has 30 days.", "30/02/2027 is not a date: Feb 2027 has 28 days."]);
    await enter("start", "30/04/2027");
    expect(held).toEqual(["30/02/2027 is not a date: Feb 2027 has 28 days."]);
    await act(async () => shown!.root.render(<Form showEnd={false} />));
    expect(held).toEqual([]);
  });
});

describe("DateInput with the form's problem", () => {
  // A date that does not fit the form's others is said at the field; text just typed and refused is said first.
  it.each([
    ["", "The period ends before it starts"],
    ["31/02/2026", "31/02/2026 is not a date: Feb 2026 has 28 days."],
  ])("typed %j, the field reads %s", async (typed, reason) => {
    shown = await render(<DateInput value="2026-03-01" onChange={() => {}} problem="The period ends before it starts" />);
    const field = shown.container.querySelector("input")!;
    if (typed) {
      const setText = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      await act(async () => {
        field.focus();
        setText.call(field, typed);
        field.dispatchEvent(new Event("input", { bubbles: true }));
      });
      await act(async () => {
        field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
      });
    }
    const alert = shown.container.querySelector('[role="alert"]')!;
    expect(alert.textContent).toBe(reason);
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(field.getAttribute("aria-describedby")).toBe(alert.id);
  });
});

describe("DateInput from the keyboard", () => {
  function Field({ start }: { start: string }) {
    const [value, setValue] = useState(start);
    return <><DateInput value={value} onChange={setValue} /><output>{value}</output></>;
  }
  const calendar = () => document.querySelector('[role="dialog"][aria-label="Calendar"]');
  const key = async (target: Element, k: string, init: KeyboardEventInit = {}) =>
    act(async () => {
      target.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...init }));
    });

  it("focus alone leaves the calendar closed; a click on the field opens it", async () => {
    shown = await render(<Field start="2030-07-01" />);
    const field = shown.container.querySelector("input")!;
    await act(async () => field.focus());
    expect(calendar()).toBeNull();
    expect(field.getAttribute("aria-expanded")).toBe("false");
    await act(async () => field.click());
    expect(calendar()).not.toBeNull();
    expect(field.getAttribute("aria-expanded")).toBe("true");
    // Tab goes past the calendar: it is gone before the browser looks for the next stop.
    await key(field, "Tab");
    expect(calendar()).toBeNull();
  });

  it.each([
    // [stored value, keys pressed on the days, the day then holding the focus]
    ["2030-07-01", [], "01/07/2030"],
    ["2030-07-01", ["ArrowRight"], "02/07/2030"],
    ["2030-07-01", ["ArrowLeft"], "30/06/2030"],
    ["2030-07-01", ["ArrowDown", "ArrowDown"], "15/07/2030"],
    ["2030-07-01", ["ArrowUp"], "24/06/2030"],
    ["2030-01-31", ["PageDown"], "28/02/2030"],
    ["2030-03-31", ["PageUp"], "28/02/2030"],
  ])("Down on %s opens the calendar with the focus on the day; then %j", async (start, keys, focusedDay) => {
    shown = await render(<Field start={start} />);
    const field = shown.container.querySelector("input")!;
    await act(async () => field.focus());
    await key(field, "ArrowDown");
    for (const k of keys) await key(document.activeElement!, k);
    expect(document.activeElement?.getAttribute("aria-label")).toBe(focusedDay);
    // Only that day is a Tab stop of the grid.
    expect(calendar()!.querySelectorAll('.date-input__day[tabindex="0"]')).toHaveLength(1);
  });

  it("Enter on a day takes it and hands the focus back to the field", async () => {
    shown = await render(<Field start="2030-07-01" />);
    const field = shown.container.querySelector("input")!;
    await act(async () => field.focus());
    await key(field, "ArrowDown", { altKey: true });
    await key(document.activeElement!, "ArrowRight");
    await act(async () => (document.activeElement as HTMLElement).click());
    expect(calendar()).toBeNull();
    expect(document.activeElement).toBe(field);
    expect(field.value).toBe("02/07/2030");
    expect(shown.container.querySelector("output")!.textContent).toBe("2030-07-02");
  });

  it.each([
    ["from a day", true],
    ["from the field", false],
  ])("Escape %s closes the calendar only, and the focus stays with the field", async (_, onDay) => {
    const escapes: string[] = [];
    shown = await render(<div onKeyDown={(e) => { if (e.key === "Escape") escapes.push(e.key); }}><Field start="2030-07-01" /></div>);
    const field = shown.container.querySelector("input")!;
    await act(async () => field.focus());
    if (onDay) await key(field, "ArrowDown");
    else await act(async () => field.click());
    await key(document.activeElement!, "Escape");
    expect(calendar()).toBeNull();
    expect(document.activeElement).toBe(field);
    expect(escapes).toEqual([]);
    // With the calendar closed and nothing typed, Escape is the enclosing dialog's.
    await key(field, "Escape");
    expect(escapes).toEqual(["Escape"]);
  });
});
