import { act } from "react";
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
