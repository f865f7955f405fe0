import { useEffect, useState, type FormEvent } from "react";
import { Link, useLocation } from "react-router-dom";
import { AuthFrame, BusyButton, ErrorBox, Field, SuccessBox } from "./AuthUI";
import { requestPasswordReset } from "./flows";
import type { LinkNotice } from "./links";
import { failureText } from "./rules";

const noticeOf = (state: unknown): string =>
  state && typeof state === "object" && typeof (state as LinkNotice).notice === "string" ? (state as LinkNotice).notice : "";

export function ForgotPasswordPage() {
  const [email, setEmail] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [sent, setSent] = useState(false);
  // A reset link this app did not ask for leads here, saying so.
  const location = useLocation();
  useEffect(() => {
    const notice = noticeOf(location.state);
    if (!notice) return;
    setSent(false);
    setError(notice);
  }, [location.state]);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setError("");
    setBusy(true);
    try {
      await requestPasswordReset(email);
      setSent(true);
    } catch (reason) {
      setError(failureText(reason, "Failed to send reset email"));
    } finally {
      setBusy(false);
    }
  };

  return (
    <AuthFrame
      title="Reset password"
      subtitle="We'll send you a reset link"
      footer={<Link className="auth-link" to="/login">Back to sign in</Link>}
    >
      {sent ? (
        <SuccessBox>Check your email for a password reset link.</SuccessBox>
      ) : (
        <form className="auth-form" onSubmit={submit}>
          <ErrorBox message={error} />
          <Field label="Email" type="email" required autoComplete="email" placeholder="you@yourbusiness.com.au"
            value={email} onValue={setEmail} />
          <BusyButton busy={busy} label="Send Reset Link" busyLabel="Sending..." />
        </form>
      )}
    </AuthFrame>
  );
}
