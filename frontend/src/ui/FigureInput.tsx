// A form's figure field: an amount, a rate or hours, typed as digits. It is a
// text box (a number box would take "1e6" as a million, and a number with a
// stray letter as empty), with the reason it refuses what it holds under it.
import { useEffect, useId, useRef } from "react";
import "./recordScreen.css";

export function FigureInput({ id, label, value, onChange, reason, placeholder, className = "field" }: {
  id: string;
  label: string;
  value: string;
  onChange: (text: string) => void;
  /** Why the field's text is refused (by the field or by the back end); null for none. */
  reason: string | null;
  placeholder?: string;
  className?: string;
}) {
  const reasonId = useId();
  const line = useRef<HTMLParagraphElement>(null);
  // A field near the end of a scrolling dialog would hide its reason below the fold.
  useEffect(() => {
    if (reason !== null) line.current?.scrollIntoView?.({ block: "nearest" });
  }, [reason]);
  return (
    <div className={className}>
      <label className="field__label" htmlFor={id}>{label}</label>
      <input
        id={id}
        className="input"
        type="text"
        inputMode="decimal"
        autoComplete="off"
        value={value}
        placeholder={placeholder}
        aria-invalid={reason !== null || undefined}
        aria-describedby={reason !== null ? reasonId : undefined}
        onChange={(e) => onChange(e.target.value)}
      />
      {reason !== null && <p ref={line} id={reasonId} className="field__reason" role="alert">{reason}</p>}
    </div>
  );
}
