import { CalendarDays, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { readDateText, showDateText } from "./dateText";

interface Props {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  id?: string;
}

/**
 * A date shown as DD/MM/YYYY; hands over "%Y-%m-%d" text, or "" when cleared.
 * Typed text that does not read as a date is dropped when the field is left.
 */
export function DateInput({ value, onChange, placeholder = "DD/MM/YYYY", disabled, id }: Props) {
  const [text, setText] = useState(showDateText(value));
  const picker = useRef<HTMLInputElement>(null);
  useEffect(() => setText(showDateText(value)), [value]);

  const commit = () => {
    if (text.trim() === "") {
      if (value !== "") onChange("");
      return;
    }
    const read = readDateText(text);
    if (read) onChange(read);
    else setText(showDateText(value));
  };

  return (
    <div className="date-input">
      <input
        id={id}
        className="input"
        value={text}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(e) => setText(e.target.value)}
        onBlur={commit}
        onKeyDown={(e) => e.key === "Enter" && commit()}
      />
      {value && !disabled && (
        <button type="button" className="btn btn--ghost btn--icon btn--tiny" aria-label="Clear date" onClick={() => onChange("")}>
          <X size={14} />
        </button>
      )}
      <button
        type="button"
        className="btn btn--ghost btn--icon btn--tiny"
        aria-label="Pick a date"
        disabled={disabled}
        onClick={() => picker.current?.showPicker?.()}
      >
        <CalendarDays size={14} />
      </button>
      <input
        ref={picker}
        type="date"
        tabIndex={-1}
        aria-hidden="true"
        className="date-input__picker"
        value={/^\d{4}-\d{2}-\d{2}$/.test(value) ? value : ""}
        onChange={(e) => e.target.value && onChange(e.target.value)}
      />
    </div>
  );
}
