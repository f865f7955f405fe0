// Building blocks shared by the signed-out screens: the centred frame, the
// error and success boxes, labelled fields and the password field's eye button.
import { useId, useState, type InputHTMLAttributes, type ReactNode } from "react";
import { CircleAlert, CircleCheck, Eye, EyeOff } from "lucide-react";
import { Spinner } from "../ui/Spinner";
import "./auth.css";

export function AuthFrame({
  title,
  subtitle,
  icon,
  children,
  footer,
}: {
  title?: string;
  subtitle?: ReactNode;
  icon?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
}) {
  return (
    <main className="auth-shell">
      <div className="auth-column">
        <header className="auth-head">
          {icon ?? <img className="auth-head__logo" src="/vantrel.svg" alt="Vantrel" width={40} height={40} />}
          {title && <h1 className="auth-head__title">{title}</h1>}
          {subtitle !== undefined && <p className="auth-head__subtitle">{subtitle}</p>}
        </header>
        {children && <div className="auth-panel">{children}</div>}
        {footer && <div className="auth-footer">{footer}</div>}
      </div>
    </main>
  );
}

export function ErrorBox({ message }: { message: string }) {
  if (!message) return null;
  return (
    <div className="auth-alert auth-alert--error" role="alert">
      <CircleAlert size={16} aria-hidden="true" />
      <span>{message}</span>
    </div>
  );
}

export function SuccessBox({ children }: { children: ReactNode }) {
  return (
    <div className="auth-alert auth-alert--success" role="status">
      <CircleCheck size={16} aria-hidden="true" />
      <span>{children}</span>
    </div>
  );
}

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, "onChange" | "value" | "id"> & {
  label: string;
  value: string;
  onValue: (value: string) => void;
  trailing?: ReactNode;
  aside?: ReactNode;
};

export function Field({ label, value, onValue, trailing, aside, className = "", ...input }: InputProps) {
  const id = useId();
  return (
    <div className="auth-field">
      <label className="auth-field__label" htmlFor={id}>{label}</label>
      <div className="auth-field__control">
        <input
          id={id}
          className={`input ${trailing ? "auth-field__input--trailing" : ""} ${className}`}
          value={value}
          onChange={(e) => onValue(e.target.value)}
          {...input}
        />
        {trailing}
      </div>
      {aside}
    </div>
  );
}

/** A password field with an eye button that only changes the visibility. */
export function PasswordField({
  shown,
  onToggle,
  ...props
}: Omit<InputProps, "type" | "trailing"> & { shown: boolean; onToggle: () => void }) {
  return (
    <Field
      {...props}
      type={shown ? "text" : "password"}
      trailing={
        <button
          type="button"
          className="auth-field__eye"
          onClick={onToggle}
          aria-label={shown ? "Hide password" : "Show password"}
          aria-pressed={shown}
        >
          {shown ? <EyeOff size={16} /> : <Eye size={16} />}
        </button>
      }
    />
  );
}

/** Submit-style button that shows a spinner and its busy label while busy. */
export function BusyButton({
  busy,
  label,
  busyLabel,
  disabled,
  type = "submit",
  variant = "primary",
  onClick,
}: {
  busy: boolean;
  label: string;
  busyLabel: string;
  disabled?: boolean;
  type?: "submit" | "button";
  variant?: "primary" | "secondary" | "ghost";
  onClick?: () => void;
}) {
  return (
    <button type={type} className={`btn btn--${variant} btn--block auth-button`} disabled={busy || disabled} onClick={onClick}>
      {busy && <Spinner size={14} />}
      {busy ? busyLabel : label}
    </button>
  );
}

export function useToggle(start = false): [boolean, () => void] {
  const [on, setOn] = useState(start);
  return [on, () => setOn((v) => !v)];
}
