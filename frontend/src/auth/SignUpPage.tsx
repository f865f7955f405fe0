import { useState, type FormEvent } from "react";
import { Link } from "react-router-dom";
import { Mail } from "lucide-react";
import { AuthFrame, BusyButton, ErrorBox, Field, PasswordField, SuccessBox, useToggle } from "./AuthUI";
import { CodeEntry } from "./CodeEntry";
import { resendSignupCode, signUp, verifySignupCode } from "./flows";
import { FieldProblem } from "../ui/FieldProblem";
import { tooLongText } from "../ui/textLimits";
import { RESENT_CODE_TEXT, SIGN_UP_MIN_PASSWORD, emptyCode, failureText, isCodeComplete, passwordProblem } from "./rules";

export interface SignUpPageProps {
  /** Full load at a path (the root then restores the new session). */
  loadAt?: (path: string) => void;
  reload?: () => void;
}

export function SignUpPage({
  loadAt = (path) => window.location.assign(path),
  reload = () => window.location.reload(),
}: SignUpPageProps) {
  const [fullName, setFullName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [confirmPassword, setConfirmPassword] = useState("");
  const [businessName, setBusinessName] = useState("");
  const [showPassword, toggleShowPassword] = useToggle();
  const [showConfirm, toggleShowConfirm] = useToggle();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [codeSent, setCodeSent] = useState(false);
  const [code, setCode] = useState(emptyCode);
  const [verifying, setVerifying] = useState(false);
  const [resending, setResending] = useState(false);
  const [resent, setResent] = useState(false);

  // The business row is named as typed: a name a person writes, as every business name is held to.
  const businessNameProblem = tooLongText("Business Name", businessName);

  const submit = async (e: FormEvent<HTMLFormElement>) => {
    e.preventDefault();
    setError("");
    if (businessNameProblem) {
      // The field says why; the owner is taken to it.
      e.currentTarget.querySelector<HTMLInputElement>('input[aria-invalid="true"]')?.focus();
      return;
    }
    const problem = passwordProblem(password, confirmPassword, SIGN_UP_MIN_PASSWORD);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    try {
      const outcome = await signUp({ fullName, email, password, businessName });
      if (outcome === "completed") {
        loadAt("/onboarding");
        return;
      }
      setCodeSent(true);
    } catch (reason) {
      setError(failureText(reason, "Sign up failed"));
    } finally {
      setBusy(false);
    }
  };

  const verify = async () => {
    const joined = code.join("");
    if (joined.length !== 8) {
      setError("Please enter the full 8-digit code");
      return;
    }
    setVerifying(true);
    setError("");
    try {
      await verifySignupCode(email, joined, businessName);
    } catch (reason) {
      setError(failureText(reason, "Verification failed"));
      setVerifying(false);
      return;
    }
    setVerifying(false);
    reload();
  };

  const resend = async () => {
    setResending(true);
    setError("");
    setResent(false);
    try {
      await resendSignupCode(email);
      setResent(true);
    } catch (reason) {
      setError(failureText(reason, "Failed to resend code"));
    } finally {
      setResending(false);
    }
  };

  if (codeSent) {
    return (
      <AuthFrame
        title="Enter verification code"
        icon={<div className="auth-head__badge"><Mail size={22} /></div>}
        subtitle={<>We sent a verification code to <strong>{email}</strong>.</>}
        footer={<Link className="auth-link" to="/login">Back to sign in</Link>}
      >
        <form
          className="auth-form"
          onSubmit={(e) => {
            e.preventDefault();
            void verify();
          }}
        >
          <ErrorBox message={error} />
          {resent && !error && <SuccessBox>{RESENT_CODE_TEXT}</SuccessBox>}
          <CodeEntry code={code} onChange={setCode} />
          <BusyButton busy={verifying} label="Verify" busyLabel="Verifying..." disabled={!isCodeComplete(code)} />
          <button type="button" className="btn btn--ghost btn--block" onClick={() => void resend()} disabled={resending}>
            {resending ? "Sending..." : "Resend code"}
          </button>
        </form>
      </AuthFrame>
    );
  }

  return (
    <AuthFrame
      title="Create your account"
      subtitle="Get started with Vantrel"
      footer={
        <>
          Already have an account? <Link className="auth-link" to="/login">Sign in</Link>
        </>
      }
    >
      <form className="auth-form" onSubmit={submit}>
        <ErrorBox message={error} />
        <Field label="Full Name" type="text" required autoFocus minLength={2} autoComplete="name" placeholder="Alex Morgan"
          value={fullName} onValue={setFullName} />
        <Field label="Email" type="email" required autoComplete="email" placeholder="you@yourbusiness.com.au"
          value={email} onValue={setEmail} />
        <PasswordField label="Password" required autoComplete="new-password" placeholder="At least 8 characters"
          value={password} onValue={setPassword} shown={showPassword} onToggle={toggleShowPassword} />
        <PasswordField label="Confirm Password" required autoComplete="new-password" placeholder="Confirm your password"
          value={confirmPassword} onValue={setConfirmPassword} shown={showConfirm} onToggle={toggleShowConfirm} />
        <Field label="Business Name" type="text" required autoComplete="organization" placeholder="Your business name"
          value={businessName} onValue={setBusinessName}
          aria-invalid={businessNameProblem !== null || undefined} aria-describedby={businessNameProblem !== null ? "signup-business-name-reason" : undefined}
          aside={<FieldProblem id="signup-business-name-reason" text={businessNameProblem} />} />
        <BusyButton busy={busy} label="Create Account" busyLabel="Creating account..." />
      </form>
    </AuthFrame>
  );
}
