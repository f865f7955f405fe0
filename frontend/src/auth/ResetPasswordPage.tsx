import { useEffect, useRef, useState, type FormEvent } from "react";
import { useNavigate } from "react-router-dom";
import { AuthFrame, BusyButton, ErrorBox, Field, SuccessBox } from "./AuthUI";
import { updatePassword } from "./flows";
import { endRecoverySession } from "./links";
import { RESET_MIN_PASSWORD, failureText, passwordProblem } from "./rules";

export const RESET_REDIRECT_MS = 2000;

export function ResetPasswordPage() {
  const navigate = useNavigate();
  const [password, setPassword] = useState("");
  const [confirmPassword, setConfirmPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [done, setDone] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setError("");
    const problem = passwordProblem(password, confirmPassword, RESET_MIN_PASSWORD);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    try {
      await updatePassword(password);
      setDone(true);
      timer.current = window.setTimeout(() => {
        // A session made from a reset link only served this change.
        void endRecoverySession().catch(() => {}).finally(() => navigate("/login"));
      }, RESET_REDIRECT_MS);
    } catch (reason) {
      setError(failureText(reason, "Failed to reset password"));
    } finally {
      setBusy(false);
    }
  };

  return (
    <AuthFrame title="Set new password" subtitle="Choose a new password for your account">
      {done ? (
        <SuccessBox>Password updated! Redirecting to sign in...</SuccessBox>
      ) : (
        <form className="auth-form" onSubmit={submit}>
          <ErrorBox message={error} />
          <Field label="New Password" type="password" required autoComplete="new-password"
            placeholder="At least 6 characters" value={password} onValue={setPassword} />
          <Field label="Confirm Password" type="password" required autoComplete="new-password"
            placeholder="Confirm your password" value={confirmPassword} onValue={setConfirmPassword} />
          <BusyButton busy={busy} label="Update Password" busyLabel="Updating..." />
        </form>
      )}
    </AuthFrame>
  );
}
