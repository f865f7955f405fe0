// The page's one date field: typed DD/MM/YYYY (or YYYY-M-D) with a month
// calendar. It hands its caller YYYY-MM-DD text, or "" once cleared.
//
// From the keyboard the field is one stop: focus alone never opens the
// calendar (a dialog opens with the focus in its first field, and a calendar
// over the rest of the form would hide it), and Tab leaves for the next
// field. The calendar opens on a click on the field or its button, or on
// Down (or Alt+Down), which moves the focus onto its days: the arrows move a
// day or a week, Page Up / Page Down a month, Enter picks, Escape goes back.
import { autoUpdate, flip, hide, offset, shift, size, useFloating } from "@floating-ui/react-dom";
import { Calendar, ChevronLeft, ChevronRight, X } from "lucide-react";
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { EARLIEST_YEAR, LATEST_YEAR, displayOfIso, outOfRangeReason, parseTypedDate, readTypedDate } from "./dateField";
import { addDays, addMonths, calendarDay, isoDateOf, monthAfter, monthGrid, readIsoDate } from "../lib/calendar";
import { formatMonthYear, shortDateOf } from "../lib/format";
import "./dateInput.css";

const weekdays = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"];

/** Room kept between the calendar and the window's edges. */
const edgeGap = 8;

const dayMoves: Record<string, (d: Date) => Date> = {
  ArrowLeft: (d) => addDays(d, -1),
  ArrowRight: (d) => addDays(d, 1),
  ArrowUp: (d) => addDays(d, -7),
  ArrowDown: (d) => addDays(d, 7),
  // A month on, the same day or the month's last when it is shorter: the keys never skip a month.
  PageUp: (d) => addMonths(d, -1, "clampToMonthEnd"),
  PageDown: (d) => addMonths(d, 1, "clampToMonthEnd"),
};

/**
 * The refusals a form's date fields hold, each by the field's key: `report(key)` is the field's
 * `onRefusal`, and `reasons` are the refusals held, in the order of `keys`, for the form's check.
 */
export function useDateRefusals<K extends string>(keys: readonly K[]) {
  const [held, setHeld] = useState<Partial<Record<K, string>>>({});
  const report = useCallback((key: K) => (reason: string | null) =>
    setHeld((h) => ((h[key] ?? null) === reason ? h : { ...h, [key]: reason ?? undefined })), []);
  return { report, reasons: keys.flatMap((key) => held[key] ?? []) };
}

const sameDay = (a: Date | null, b: Date) =>
  a !== null && a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

export function DateInput({ value, onChange, onRefusal, placeholder = "DD/MM/YYYY", className = "", disabled = false, id, ariaLabel, problem = null }: {
  value: string;
  /**
   * Told the reason whenever the field refuses a date it was given, and null once it no longer
   * holds one (edited, taken back, or the field gone), so the form can say why beside its button.
   */
  onRefusal?: (reason: string | null) => void;
  /** What the form finds wrong with this date beside its others (a period that ends before it starts); shown under the field. */
  problem?: string | null;
  onChange: (value: string) => void;
  placeholder?: string;
  className?: string;
  disabled?: boolean;
  id?: string;
  ariaLabel?: string;
}) {
  const [text, setText] = useState(() => displayOfIso(value));
  const [editing, setEditing] = useState(false);
  const [open, setOpen] = useState(false);
  // Why the last text committed was refused: it stays under the field until the next edit.
  const [refusal, setRefusal] = useState<string | null>(null);
  // What was just typed and refused comes first; the form's problem is about the date the field holds.
  const reason = refusal ?? problem;
  const reasonId = useId();
  const reasonLine = useRef<HTMLParagraphElement>(null);
  // A field near the end of a scrolling dialog would hide its reason below the fold.
  useEffect(() => {
    if (reason !== null) reasonLine.current?.scrollIntoView?.({ block: "nearest" });
  }, [reason]);
  const selected = readIsoDate(value);
  const [shown, setShown] = useState(() => {
    const base = selected ?? new Date();
    return { year: base.getFullYear(), month: base.getMonth() };
  });
  // The day that holds the keyboard's place in the calendar; null while the
  // calendar is used with the mouse, which leaves the focus in the field.
  const [activeDay, setActiveDay] = useState<Date | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const grid = useRef<HTMLDivElement>(null);
  // The calendar is placed against the window, not inside the field's box:
  // a dialog that scrolls (or ends just under the field) would otherwise cut
  // it off. It opens below the field, or above when there is more room there,
  // and follows the field while the dialog scrolls.
  const calendar = useFloating({
    open,
    strategy: "fixed",
    placement: "bottom-start",
    middleware: [
      offset(4),
      flip({ padding: edgeGap }),
      shift({ padding: edgeGap }),
      size({
        padding: edgeGap,
        apply: ({ availableHeight, elements }) => {
          elements.floating.style.maxHeight = `${Math.max(availableHeight, 0)}px`;
        },
      }),
      hide(),
    ],
    whileElementsMounted: autoUpdate,
  });
  // The blur check runs later; it must see the latest text and value.
  const latest = useRef({ text, value, editing });
  latest.current = { text, value, editing };

  // While the field holds a date it refused, or text being typed that names no date, it tells its
  // form so (the dialog's send is held, see Modal): the record is never sent without the date the
  // owner typed, nor with the one the field went back to.
  const typedRefusal = editing && text.trim() !== "" && parseTypedDate(text) === null;
  useLayoutEffect(() => {
    input.current?.setCustomValidity(refusal ?? (typedRefusal ? "unfinished date" : ""));
  }, [refusal, typedRefusal]);
  const tell = useRef(onRefusal);
  tell.current = onRefusal;
  useLayoutEffect(() => {
    tell.current?.(refusal);
  }, [refusal]);
  useLayoutEffect(() => () => tell.current?.(null), []);

  useEffect(() => {
    if (!editing) setText(displayOfIso(value));
  }, [value, editing]);

  const showMonthOf = (iso: string) => {
    const base = readIsoDate(iso) ?? new Date();
    setShown({ year: base.getFullYear(), month: base.getMonth() });
  };

  const openWithMouse = () => {
    if (open) return;
    showMonthOf(value);
    setActiveDay(null);
    setOpen(true);
  };

  /** Opens the calendar with the keyboard on the chosen day, else today. */
  const openWithKeys = () => {
    const { text: t, value: v } = latest.current;
    const day = parseTypedDate(t) ?? readIsoDate(v) ?? new Date();
    setShown({ year: day.getFullYear(), month: day.getMonth() });
    setActiveDay(day);
    setOpen(true);
  };

  const close = (refocus: boolean) => {
    setOpen(false);
    setActiveDay(null);
    if (refocus) input.current?.focus();
  };

  const moveActive = (day: Date) => {
    setActiveDay(day);
    setShown({ year: day.getFullYear(), month: day.getMonth() });
  };

  // The day that holds the keyboard's place takes the focus as it moves.
  useEffect(() => {
    if (!open || activeDay === null) return;
    grid.current?.querySelector<HTMLElement>('[tabindex="0"]')?.focus();
  }, [open, activeDay]);

  const commit = () => {
    const { text: t, value: v } = latest.current;
    setEditing(false);
    const read = readTypedDate(t);
    if (read === null) {
      setText("");
      setRefusal(null);
      onChange("");
    } else if ("date" in read) {
      setText(shortDateOf(read.date));
      setRefusal(null);
      onChange(isoDateOf(read.date));
    } else {
      // A day the calendar lacks is never moved to another: the field keeps its date and says why.
      setText(displayOfIso(v));
      setRefusal(read.reason);
    }
  };

  useEffect(() => {
    if (!open && !editing) return;
    const onPress = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) {
        if (latest.current.editing) commit();
        setOpen(false);
      }
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && open) close(false);
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  });

  const pick = (day: Date) => {
    if (day.getFullYear() < EARLIEST_YEAR || day.getFullYear() > LATEST_YEAR) {
      setRefusal(outOfRangeReason(shortDateOf(day)));
      setEditing(false);
      close(activeDay !== null);
      return;
    }
    setRefusal(null);
    if (!sameDay(selected, day)) {
      setText(shortDateOf(day));
      onChange(isoDateOf(day));
    }
    setEditing(false);
    // A day picked from the keyboard hands the focus back to the field.
    close(activeDay !== null);
  };

  const step = (by: number) =>
    setShown(({ year, month }) => monthAfter(year, month, by));

  const today = new Date();
  return (
    <>
    <div className={`date-input ${disabled ? "date-input--disabled" : ""} ${className}`}
      ref={(element) => {
        box.current = element;
        calendar.refs.setReference(element);
      }}
      data-escape-layer={open || editing ? "" : undefined}>
      <button
        type="button"
        className="date-input__calendar-button"
        aria-label="Open calendar"
        tabIndex={-1}
        disabled={disabled}
        onClick={() => (open ? close(false) : openWithMouse())}
      >
        <Calendar size={16} />
      </button>
      <input
        ref={input}
        id={id}
        aria-label={ariaLabel}
        aria-invalid={reason !== null || undefined}
        aria-describedby={reason !== null ? reasonId : undefined}
        className="input date-input__text"
        value={text}
        placeholder={placeholder}
        disabled={disabled}
        aria-haspopup="dialog"
        aria-expanded={open}
        aria-keyshortcuts="Alt+ArrowDown"
        onClick={openWithMouse}
        onInvalid={() => {
          // The form was sent while text was still being typed: read it now, so a refusal says why.
          if (latest.current.editing) commit();
        }}
        onFocus={(e) => {
          // Select the text once the click that focused the field is done with
          // it. The browser's select() also focuses, so a field the focus has
          // left in the meantime is left alone rather than pulling it back.
          const target = e.currentTarget;
          requestAnimationFrame(() => {
            if (document.activeElement === target) target.select();
          });
        }}
        onChange={(e) => {
          const next = e.target.value;
          setText(next);
          setEditing(true);
          setRefusal(null);
          const typed = parseTypedDate(next);
          if (typed) {
            onChange(isoDateOf(typed));
            setShown({ year: typed.getFullYear(), month: typed.getMonth() });
          }
        }}
        onKeyDown={(e) => {
          if (e.key === "ArrowDown") {
            e.preventDefault();
            openWithKeys();
          } else if (e.key === "Tab") {
            // The calendar follows the field in the page; Tab goes past it to the next field.
            if (open) flushSync(() => close(false));
          } else if (e.key === "Enter") {
            e.preventDefault();
            // In a form, Enter also sends it, with the committed date; text that is no date is
            // put back instead, with the reason, and the form waits for the owner to read it.
            // The focus stays in the field either way.
            const refused = latest.current.text.trim() !== "" && parseTypedDate(latest.current.text) === null;
            flushSync(() => {
              commit();
              setOpen(false);
            });
            if (!refused) input.current?.form?.requestSubmit();
          } else if (e.key === "Escape") {
            // Escape closes the calendar, or puts back text being typed; with neither it is
            // the enclosing dialog's.
            if (!open && !latest.current.editing) return;
            e.preventDefault();
            e.stopPropagation();
            setText(displayOfIso(value));
            setEditing(false);
            setRefusal(null);
            close(false);
          }
        }}
        onBlur={() => {
          // A click into the calendar moves the focus for a moment; only a
          // focus that has really left the field commits.
          setTimeout(() => {
            if (!latest.current.editing) return;
            if (box.current && box.current.contains(document.activeElement)) return;
            commit();
          }, 150);
        }}
      />
      {value !== "" && !disabled && (
        <button
          type="button"
          className="date-input__clear"
          aria-label="Clear date"
          tabIndex={-1}
          onClick={() => {
            setText("");
            setEditing(false);
            setRefusal(null);
            onChange("");
          }}
        >
          <X size={14} />
        </button>
      )}
      {open && !disabled && (
        <div
          ref={calendar.refs.setFloating}
          className="date-input__popup"
          role="dialog"
          aria-label="Calendar"
          onKeyDown={(e) => {
            if (e.key !== "Escape") return;
            e.preventDefault();
            e.stopPropagation();
            close(true);
          }}
          onBlur={(e) => {
            // The calendar closes once the keyboard has taken the focus out of it.
            if (activeDay !== null && !box.current?.contains(e.relatedTarget as Node | null)) close(false);
          }}
          style={{
            ...calendar.floatingStyles,
            visibility: calendar.middlewareData.hide?.referenceHidden ? "hidden" : undefined,
          }}
        >
          <div className="date-input__month">
            <button type="button" className="btn btn--ghost btn--icon btn--tiny" aria-label="Previous month" onClick={() => step(-1)}>
              <ChevronLeft size={14} />
            </button>
            <span>{formatMonthYear(shown.year, shown.month)}</span>
            <button type="button" className="btn btn--ghost btn--icon btn--tiny" aria-label="Next month" onClick={() => step(1)}>
              <ChevronRight size={14} />
            </button>
          </div>
          <div
            className="date-input__grid"
            ref={grid}
            onKeyDown={(e) => {
              const move = dayMoves[e.key];
              if (!move) return;
              e.preventDefault();
              moveActive(move(activeDay ?? selected ?? calendarDay(shown.year, shown.month, 1)!));
            }}
          >
            {weekdays.map((w) => <span key={w} className="date-input__weekday">{w}</span>)}
            {monthGrid(shown.year, shown.month).flat().map((day) => {
              const classes = ["date-input__day"];
              if (day.getMonth() !== shown.month) classes.push("date-input__day--outside");
              if (sameDay(selected, day)) classes.push("date-input__day--selected");
              if (sameDay(today, day)) classes.push("date-input__day--today");
              return (
                <button
                  key={day.getTime()}
                  type="button"
                  className={classes.join(" ")}
                  aria-label={shortDateOf(day)}
                  aria-pressed={sameDay(selected, day)}
                  tabIndex={activeDay !== null && sameDay(activeDay, day) ? 0 : -1}
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={() => pick(day)}
                >
                  {day.getDate()}
                </button>
              );
            })}
          </div>
        </div>
      )}
    </div>
    {reason !== null && <p ref={reasonLine} id={reasonId} className="date-input__reason" role="alert">{reason}</p>}
    </>
  );
}
