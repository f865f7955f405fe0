import { useEffect, useState } from "react";
import { Link } from "react-router-dom";
import { Database, LogOut, ShieldCheck } from "lucide-react";
import { useSignOut } from "../layout/useSignOut";
import { authClient } from "../session/authClient";
import { keyStoreName } from "../assistants/cloudPrivacy";
import { useApiKeyStatus, useAssistantSettings } from "../session/stores";
import { AiSettingsCard } from "./AiSettingsCard";
import { advancedNote, cloudProviderLabel } from "./aiSettings";
import { EmailText } from "../ui/EmailText";
import "./settings.css";

export function SettingsPage() {
  const mode = useAssistantSettings((s) => s.mode);
  const aiName = useAssistantSettings((s) => s.aiName);
  const keyStatus = useApiKeyStatus();
  const [email, setEmail] = useState<string | null>(null);
  const { signOut, signingOut, confirmation } = useSignOut();

  useEffect(() => {
    let live = true;
    authClient.auth
      .getUser()
      .then(({ data }) => live && setEmail(data.user?.email ?? null))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="screen">
      <header className="screen__header">
        <h1 className="screen__title">Settings</h1>
        <p className="screen__subtitle">Your account, connections and how {aiName} works.</p>
      </header>

      <AiSettingsCard />

      <section className="card settings-card" aria-labelledby="account-card-title">
        <h2 id="account-card-title" className="settings-card__title">Account</h2>
        <div className="settings-row">
          <div className="settings-row__text">
            <span className="settings-label">Signed in as</span>
            <span>{email ? <EmailText text={email} /> : "—"}</span>
          </div>
          <button
            type="button"
            className="btn btn--secondary btn--small"
            disabled={signingOut}
            onClick={() => void signOut()}
          >
            <LogOut size={14} /> Sign out
          </button>
        </div>
      </section>

      <section className="card settings-card" aria-labelledby="integrations-card-title">
        <h2 id="integrations-card-title" className="settings-card__title">Integrations</h2>
        <div className="settings-row">
          <div className="settings-row__text">
            <span>Xero and QuickBooks connections, and file imports</span>
          </div>
          <Link to="/data-sources" className="btn btn--secondary btn--small">
            <Database size={14} /> Data Sources
          </Link>
        </div>
      </section>

      <section className="card settings-card" aria-labelledby="advanced-card-title">
        <h2 id="advanced-card-title" className="settings-card__title">Advanced</h2>
        <p className="settings-note settings-note--block" data-testid="privacy-note">
          <ShieldCheck size={16} /> {advancedNote(mode, aiName, cloudProviderLabel(keyStatus), keyStoreName(navigator.userAgent))}
        </p>
      </section>
      {confirmation}
    </div>
  );
}
