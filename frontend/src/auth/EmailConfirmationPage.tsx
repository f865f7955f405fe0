import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { CircleCheck, Mail } from "lucide-react";
import { listenTo } from "../ipc/events";
import { call } from "../ipc/commands";
import type { AuthDeepLink } from "../ipc/commands.generated";
import { Spinner } from "../ui/Spinner";
import { AuthFrame, ErrorBox } from "./AuthUI";
import { confirmEmailLink } from "./flows";
import { takeConfirmationLink } from "./links";
import { confirmationDecision, failureText } from "./rules";

export type ConfirmationStatus = "waiting" | "confirming" | "success" | "error";

export const CONFIRMATION_REDIRECT_MS = 1500;

export interface EmailConfirmationPageProps {
  /** Full load at a path (the root then restores the new session). */
  loadAt?: (path: string) => void;
  /** The completion for a confirmation link (tests replace it). */
  confirm?: (link: AuthDeepLink) => Promise<void>;
}

export function EmailConfirmationPage({
  loadAt = (path) => window.location.assign(path),
  confirm = confirmEmailLink,
}: EmailConfirmationPageProps) {
  const navigate = useNavigate();
  const [status, setStatus] = useState<ConfirmationStatus>("waiting");
  const [error, setError] = useState("");
  // The screen says it waits for the link only once it listens for it: a link sent before
  // then would be lost while the screen claimed to be watching.
  const [listening, setListening] = useState(false);
  // One completion at a time, and none after one has succeeded: a second run
  // would empty the local store again and create another organisation.
  const running = useRef(false);
  const finished = useRef(false);
  const loadAtRef = useRef(loadAt);
  loadAtRef.current = loadAt;
  const confirmRef = useRef(confirm);
  confirmRef.current = confirm;

  useEffect(() => {
    let timer: number | undefined;
    let open = true;

    const handle = async (url: string) => {
      if (running.current || finished.current) return;
      running.current = true;
      try {
        const link = await call("handle_deeplink", { url });
        const decision = confirmationDecision(link);
        if (decision === "ignore") return;
        if (open) setStatus("confirming");
        await confirmRef.current(link);
        finished.current = true;
        if (!open) return;
        setStatus("success");
        timer = window.setTimeout(() => loadAtRef.current("/onboarding"), CONFIRMATION_REDIRECT_MS);
      } catch (reason) {
        if (!open) return;
        setError(failureText(reason, "Email confirmation failed"));
        setStatus("error");
      } finally {
        running.current = false;
      }
    };

    const pending = listenTo("deep-link-received", (event) => void handle(event.payload));
    // The link that made the root load this screen comes along once.
    const kept = takeConfirmationLink();
    if (kept !== null) void handle(kept);

    const listened = () => {
      if (open) setListening(true);
    };
    pending.then(listened, listened); // no event bridge: nothing arrives, nothing to remove
    return () => {
      open = false;
      window.clearTimeout(timer);
      void pending.then((unlisten) => unlisten()).catch(() => {});
    };
  }, []);

  if (status === "confirming") {
    return (
      <AuthFrame title="Confirming your email..." subtitle="Setting up your account"
        icon={<Spinner size={40} className="auth-head__spinner" />} />
    );
  }
  if (status === "success") {
    return (
      <AuthFrame title="Email confirmed!" subtitle="Redirecting to onboarding..."
        icon={<div className="auth-head__badge auth-head__badge--success"><CircleCheck size={24} /></div>} />
    );
  }
  if (status === "error") {
    return (
      <AuthFrame>
        <div className="auth-form">
          <ErrorBox message={error} />
          <button type="button" className="btn btn--secondary btn--block" onClick={() => navigate("/login")}>
            Try signing in instead
          </button>
        </div>
      </AuthFrame>
    );
  }
  if (!listening) return <AuthFrame icon={<Spinner size={40} className="auth-head__spinner" />} />;
  return (
    <AuthFrame
      title="Waiting for confirmation"
      subtitle="Click the link in your email. Vantrel will detect it automatically."
      icon={<div className="auth-head__badge"><Mail size={22} /></div>}
      footer={<Spinner size={16} className="auth-waiting" />}
    />
  );
}
