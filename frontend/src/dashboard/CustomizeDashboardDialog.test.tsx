// The customise dialog from the keyboard: it opens on its first choice, and
// each category's metrics stand under their own heading.
import { afterEach, expect, it } from "vitest";
import { render, waitForScreen, type Rendered } from "../test/render";
import { CustomizeDashboardDialog } from "./CustomizeDashboardDialog";

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

it.each([
  [["revenue", "profit", "labor_cost_pct", "bank_balance"], true],
  [[], false],
])("opens on its first choice, Revenue (pinned: %j)", async (pinned, checked) => {
  shown = await render(<CustomizeDashboardDialog currentPinned={pinned} onSave={() => {}} onClose={() => {}} />);
  const focused = await waitForScreen(() => {
    const active = document.activeElement as HTMLInputElement;
    expect(active.type).toBe("checkbox");
    return active;
  });
  expect(focused.closest("label")?.textContent).toContain("Revenue");
  expect(focused.checked).toBe(checked);
  const groups = [...document.querySelectorAll("fieldset")].map((f) => [
    f.querySelector("legend")?.textContent,
    [...f.querySelectorAll(".customize__option-name")].map((n) => n.textContent),
  ]);
  expect(groups.at(-1)).toEqual(["Vendors", ["Vendors", "Total Vendor Spend"]]);
});
