import { TrendingDown, TrendingUp } from "lucide-react";
import { changeMarks } from "../figures/figures";

/** Arrow by the change's direction, its size, in green for good news and orange otherwise. */
export function ChangeLine({ change, higherIsBetter, suffix = " vs last month" }: {
  change: number;
  higherIsBetter: boolean;
  suffix?: string;
}) {
  const marks = changeMarks(change, higherIsBetter);
  const Arrow = marks.direction === "up" ? TrendingUp : TrendingDown;
  return (
    <span className={`change-line ${marks.good ? "change-line--good" : "change-line--bad"}`} data-direction={marks.direction}>
      <Arrow size={15} aria-hidden="true" />
      <span>
        {marks.size}
        {suffix}
      </span>
    </span>
  );
}
