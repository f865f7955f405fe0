import { TrendingDown, TrendingUp } from "lucide-react";
import { formatPercent } from "./figures";

/** Arrow by the change's sign, its absolute size, in green for good news and orange otherwise. */
export function ChangeLine({ change, good, suffix = " vs last month" }: { change: number; good: boolean; suffix?: string }) {
  const Arrow = change >= 0 ? TrendingUp : TrendingDown;
  return (
    <span className={`change-line ${good ? "change-line--good" : "change-line--bad"}`} data-direction={change >= 0 ? "up" : "down"}>
      <Arrow size={15} aria-hidden="true" />
      <span>
        {formatPercent(Math.abs(change))}
        {suffix}
      </span>
    </span>
  );
}
