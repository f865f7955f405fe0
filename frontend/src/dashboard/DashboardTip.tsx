import { Lightbulb, X } from "lucide-react";
import { useState } from "react";
import { tipSeenKey } from "./display";

function tipSeen(): boolean {
  try {
    return window.localStorage.getItem(tipSeenKey) === "true";
  } catch {
    return false;
  }
}

export function DashboardTip() {
  const [hidden, setHidden] = useState(tipSeen);
  if (hidden) return null;
  const close = () => {
    try {
      window.localStorage.setItem(tipSeenKey, "true");
    } catch {
      // Shown again next time; nothing else is lost.
    }
    setHidden(true);
  };
  return (
    <div className="dashboard-tip" role="note">
      <Lightbulb size={16} className="dashboard-tip__icon" aria-hidden="true" />
      <p className="dashboard-tip__text">
        This is your dashboard. It shows the most important question: are you making money? Click "Customize" to choose which numbers you track.
      </p>
      <button type="button" className="btn btn--ghost btn--icon btn--tiny" aria-label="Dismiss tip" onClick={close}>
        <X size={14} />
      </button>
    </div>
  );
}
