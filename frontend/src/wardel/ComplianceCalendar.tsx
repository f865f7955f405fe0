import { ChevronLeft, ChevronRight } from "lucide-react";
import { useState } from "react";
import { isoDateOf, monthAfter, monthGrid, monthKey } from "../lib/calendar";
import { formatMonthYear, monthAbbreviations } from "../lib/format";
import {
  byExpiryDay, byExpiryMonth, monthSplit, mostUrgentStatus, statusLook, type ComplianceDocument,
} from "./model";

// Weeks start on Monday, as in the date field's calendar; the miniature months follow.
const WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];
const WEEKDAY_LETTERS = ["M", "T", "W", "T", "F", "S", "S"];

/** A month's days in their weeks, null for the days of the months around it. */
const daysOfMonth = (year: number, month: number): (Date | null)[] =>
  monthGrid(year, month).flat().map((day) => (day.getMonth() === month ? day : null));
const LEGEND = [
  ["Valid", "valid"],
  ["Expiring Soon", "expiring_soon"],
  ["Urgent", "expiring_very_soon"],
  ["Expired", "expired"],
];
const SPLIT_COLOURS = ["expired", "expiring_very_soon", "expiring_soon", "valid"].map((s) => statusLook(s).color);

interface Props {
  documents: ComplianceDocument[];
  onOpen: (doc: ComplianceDocument) => void;
}

export function ComplianceCalendar({ documents, onOpen }: Props) {
  const now = new Date();
  const [mode, setMode] = useState<"monthly" | "yearly">("monthly");
  const [shown, setShown] = useState({ year: now.getFullYear(), month: now.getMonth() });
  const days = byExpiryDay(documents);
  const months = byExpiryMonth(documents);
  const todayKey = isoDateOf(now);

  const step = (by: number) =>
    setShown(({ year, month }) => {
      if (mode === "yearly") return { year: year + by, month };
      return monthAfter(year, month, by);
    });

  const title =
    mode === "yearly"
      ? String(shown.year)
      : formatMonthYear(shown.year, shown.month);

  return (
    <section className="card calendar" aria-label="Calendar">
      <div className="calendar__bar">
        <div className="segmented" role="group">
          {(["monthly", "yearly"] as const).map((m) => (
            <button
              type="button"
              key={m}
              className={`segmented__item ${mode === m ? "segmented__item--on" : ""}`}
              aria-pressed={mode === m}
              onClick={() => setMode(m)}
            >
              {m === "monthly" ? "Monthly" : "Yearly"}
            </button>
          ))}
        </div>
        <button type="button" className="btn btn--ghost btn--icon" aria-label="Previous" onClick={() => step(-1)}>
          <ChevronLeft size={16} />
        </button>
        <h2 className="calendar__title">{title}</h2>
        <button type="button" className="btn btn--ghost btn--icon" aria-label="Next" onClick={() => step(1)}>
          <ChevronRight size={16} />
        </button>
        <div className="calendar__legend">
          {LEGEND.map(([label, status]) => (
            <span key={status} className="calendar__legend-item">
              <span className="dot" style={{ background: statusLook(status).color }} />
              {label}
            </span>
          ))}
        </div>
      </div>

      {mode === "monthly" ? (
        <div className="month-grid">
          {WEEKDAYS.map((w) => (
            <div key={w} className="month-grid__weekday">
              {w}
            </div>
          ))}
          {daysOfMonth(shown.year, shown.month).map((day, i) => {
            if (day === null) return <div key={`pad-${i}`} className="month-grid__day month-grid__day--pad" />;
            const key = isoDateOf(day);
            const due = days.get(key) ?? [];
            return (
              <div
                key={key}
                className={`month-grid__day ${key === todayKey ? "month-grid__day--today" : ""}`}
                data-date={key}
                onClick={() => due.length === 1 && onOpen(due[0])}
              >
                <span className="month-grid__number">{day.getDate()}</span>
                <span className="month-grid__dots">
                  {due.slice(0, 3).map((d) => (
                    <span key={d.id} className="dot" title={d.name} style={{ background: statusLook(d.status).color }} />
                  ))}
                  {due.length > 3 && <span className="month-grid__more">+{due.length - 3}</span>}
                </span>
              </div>
            );
          })}
        </div>
      ) : (
        <div className="year-grid">
          {monthAbbreviations.map((name, month) => {
            const due = months.get(monthKey(shown.year, month)) ?? [];
            const split = monthSplit(due);
            const current = shown.year === now.getFullYear() && month === now.getMonth();
            return (
              <button
                type="button"
                key={name}
                className={`year-card ${current ? "year-card--current" : ""}`}
                onClick={() => {
                  setShown({ year: shown.year, month });
                  setMode("monthly");
                }}
              >
                <span className="year-card__head">
                  <span className="year-card__name">{name}</span>
                  <span className="year-card__count">
                    {due.length} {due.length === 1 ? "doc" : "docs"}
                  </span>
                </span>
                <span className="mini-month">
                  {WEEKDAY_LETTERS.map((w, i) => (
                    <span key={i} className="mini-month__weekday">
                      {w}
                    </span>
                  ))}
                  {daysOfMonth(shown.year, month).map((day, i) => {
                    const dayDocs = day === null ? [] : days.get(isoDateOf(day)) ?? [];
                    return (
                      <span key={i} className="mini-month__day">
                        {day?.getDate() ?? ""}
                        {dayDocs.length > 0 && (
                          <span className="mini-month__dot" style={{ background: statusLook(mostUrgentStatus(dayDocs)).color }} />
                        )}
                      </span>
                    );
                  })}
                </span>
                <span className="year-card__bar">
                  {due.length > 0 &&
                    split.map((n, i) =>
                      n > 0 ? <span key={i} style={{ flex: n, background: SPLIT_COLOURS[i] }} /> : null,
                    )}
                </span>
              </button>
            );
          })}
        </div>
      )}
    </section>
  );
}
