// A change drawn on screen: the arrow and the colour follow the direction of the move on every
// place that shows one, also when last month's figure was a loss.
import { afterEach, describe, expect, it } from "vitest";
import { ChangeMark } from "../analysis/parts";
import { render, type Rendered } from "../test/render";
import { computeDashboardMetrics, type TransactionRecord } from "./figures";
import { MetricCard } from "./PinnedMetricsGrid";
import { ProfitCard } from "./ProfitCard";
import { findMetric } from "./metrics";

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

const now = new Date(2025, 2, 20); // 20 March 2025, local
const tx = (date: string, type: string, amount: number): TransactionRecord => ({ date, type, amount });

// February lost 16,426.50 (10,000 in, 26,426.50 out); March made 14,944.58 (20,000 in, 5,055.42 out).
const metrics = computeDashboardMetrics(
  [
    tx("2025-02-10", "income", 10000),
    tx("2025-02-11", "expense", -26426.5),
    tx("2025-03-10", "income", 20000),
    tx("2025-03-11", "expense", -5055.42),
  ],
  [], [], [], [], now,
);

/** Direction, colour class and text of each change line in the element. */
const lines = (root: Element, selector: string) =>
  [...root.querySelectorAll(selector)].map((el) => [el.getAttribute("data-direction"), el.className, el.textContent]);

describe("changes on screen", () => {
  it("a loss turning into a profit rises, in the good colour, on the profit card", async () => {
    expect(metrics.currentProfit).toBeCloseTo(14944.58, 9);
    shown = await render(<ProfitCard metrics={metrics} />);
    expect(lines(shown.container, ".change-line")).toEqual([["up", "change-line change-line--good", "191.0% vs last month"]]);
  });

  it("the pinned profit card says the same", async () => {
    shown = await render(<MetricCard definition={findMetric("profit")!} metrics={metrics} onClick={() => {}} />);
    expect(lines(shown.container, ".change-line")).toEqual([["up", "change-line change-line--good", "191.0% vs last month"]]);
  });

  it.each([
    // change, higher is better → direction, colour, text
    [1.5, true, "up", "good", "150.0% vs last month"],
    [-0.5, true, "down", "bad", "50.0% vs last month"],
    [-0.05, false, "down", "good", "5.0% vs last month"],
    [0, true, "up", "good", "0.0% vs last month"],
  ])("an analysis card's change of %d (higher is better: %s)", async (change, higherIsBetter, direction, tone, text) => {
    shown = await render(<ChangeMark change={change} higherIsBetter={higherIsBetter} />);
    expect(lines(shown.container, ".change-mark")).toEqual([[direction, `change-mark change-mark--${tone}`, text]]);
  });
});
