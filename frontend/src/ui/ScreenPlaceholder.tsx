import type { ReactNode } from "react";
import { Sparkles } from "lucide-react";

/** Stand-in body for a screen whose area has not been built yet: an honest empty state. */
export function ScreenPlaceholder({ title, subtitle, icon }: { title: string; subtitle: string; icon?: ReactNode }) {
  return (
    <div className="screen">
      <header className="screen__header">
        <h1 className="screen__title">{title}</h1>
        <p className="screen__subtitle">{subtitle}</p>
      </header>
      <div className="empty-state">
        <div className="empty-state__icon">{icon ?? <Sparkles size={22} />}</div>
        <p className="empty-state__title">Nothing here yet</p>
        <p className="empty-state__text">This screen is on its way. Everything you add elsewhere will show up here.</p>
      </div>
    </div>
  );
}
