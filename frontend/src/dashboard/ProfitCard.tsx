import { ChevronDown } from "lucide-react";
import { useState } from "react";
import { CardFigure } from "../ui/CardFigure";
import { ChangeLine } from "./ChangeLine";
import { type DashboardMetrics } from "./figures";
import { formatMoney } from "../lib/format";

export function ProfitCard({ metrics }: { metrics: DashboardMetrics }) {
  const [open, setOpen] = useState(false);
  const { currentProfit, profitMom, currentRevenue, revenueMom, currentExpenses, expensesMom } = metrics;
  return (
    <section className="card profit-card" aria-labelledby="profit-card-heading">
      <h2 id="profit-card-heading" className="profit-card__heading">Are you making money?</h2>
      <CardFigure
        as="p"
        className={`profit-card__value ${currentProfit >= 0 ? "is-positive" : "is-negative"}`}
        testId="profit-value"
        text={formatMoney(currentProfit)}
      />
      {profitMom !== null && <ChangeLine change={profitMom} higherIsBetter />}
      <button
        type="button"
        className="profit-card__toggle"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        See where it came from
        <ChevronDown size={16} className={open ? "is-open" : ""} aria-hidden="true" />
      </button>
      {open && (
        <div className="profit-card__breakdown">
          <div className="profit-card__box">
            <span className="profit-card__box-label">Revenue</span>
            <CardFigure as="span" className="profit-card__box-value" text={formatMoney(currentRevenue)} />
            {revenueMom !== null && <ChangeLine change={revenueMom} higherIsBetter suffix="" />}
          </div>
          <div className="profit-card__box">
            <span className="profit-card__box-label">Expenses</span>
            <CardFigure as="span" className="profit-card__box-value" text={formatMoney(currentExpenses)} />
            {expensesMom !== null && <ChangeLine change={expensesMom} higherIsBetter={false} suffix="" />}
          </div>
        </div>
      )}
    </section>
  );
}
