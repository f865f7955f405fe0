import { useEffect, useState, type FormEvent } from "react";
import { Link } from "react-router-dom";
import { markPainted } from "../app/paintMark";
import { authServiceUrl } from "../session/authClient";
import { AuthFrame, BusyButton, ErrorBox, Field, PasswordField, useToggle } from "./AuthUI";
import { signIn } from "./flows";
import { signInFailureText } from "./rules";

export function SignInPage({ reload = () => window.location.reload() }: { reload?: () => void }) {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [showPassword, toggleShowPassword] = useToggle();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  useEffect(() => markPainted("sign-in"), []);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setError("");
    setBusy(true);
    try {
      await signIn(email, password);
    } catch (reason) {
      setError(signInFailureText(reason, authServiceUrl));
      setBusy(false);
      return;
    }
    // The root restores the new session and picks the routes after the reload.
    reload();
  };

  return (
    <AuthFrame
      title="Welcome back"
      subtitle="Sign in to Vantrel"
      footer={
        <>
          Don't have an account? <Link className="auth-link" to="/signup">Create one</Link>
        </>
      }
    >
      <form className="auth-form" onSubmit={submit}>
        <ErrorBox message={error} />
        <Field label="Email" type="email" required autoFocus autoComplete="email" placeholder="you@yourbusiness.com.au"
          value={email} onValue={setEmail} />
        <PasswordField label="Password" required autoComplete="current-password" placeholder="Your password"
          value={password} onValue={setPassword} shown={showPassword} onToggle={toggleShowPassword} />
        <div className="auth-form__aside">
          <Link className="auth-link" to="/forgot-password">Forgot password?</Link>
        </div>
        <BusyButton busy={busy} label="Sign In" busyLabel="Signing in..." />
      </form>
    </AuthFrame>
  );
}
