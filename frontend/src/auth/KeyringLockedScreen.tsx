// In place of the sign-in screen when the stored sign-in cannot be read
// because the desktop's keyring is locked: the sign-in is still there, so the
// screen says what keeps it out of reach and offers to read it again.
import { LockKeyhole } from "lucide-react";
import { keyringLocked } from "../session/keyring";
import { AuthFrame } from "./AuthUI";

export function KeyringLockedScreen({ onRetry, retrying }: { onRetry: () => void; retrying: boolean }) {
  return (
    <AuthFrame
      title={keyringLocked.title}
      icon={<div className="auth-head__badge"><LockKeyhole size={22} aria-hidden="true" /></div>}
      subtitle={keyringLocked.reason}
    >
      <div className="auth-form">
        <p className="auth-text" data-testid="keyring-locked-fix">{keyringLocked.fix}</p>
        <button type="button" className="btn btn--primary btn--block auth-button" autoFocus disabled={retrying} onClick={onRetry}>
          {retrying ? "Checking..." : "Try Again"}
        </button>
      </div>
    </AuthFrame>
  );
}
