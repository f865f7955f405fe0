import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ComponentType } from "react";
import { Link, Navigate, Outlet, useLocation } from "react-router-dom";
import {
  ArrowLeftRight, BarChart3, ChevronDown, ChevronRight, Cloud, CreditCard, Database, LayoutDashboard, LogOut,
  MessageCircle, MessageSquare, PiggyBank, Settings, Shield, ShieldCheck, Target, TrendingUp, UserCheck, Users, X,
  type LucideProps,
} from "lucide-react";
import { initialsOf, metadataName } from "../session/profile";
import { listenTo } from "../ipc/events";
import { call } from "../ipc/commands";
import type { QboConnectionInfo, XeroConnectionInfo } from "../ipc/commands.generated";
import { authClient } from "../session/authClient";
import { useAssistantSettings, useComplianceStats, useSavedName } from "../session/stores";
import { HelpPanel } from "./HelpPanel";
import { NamePrompt } from "./NamePrompt";
import { complianceBadge, dataSourceLabel, helpScreensText, isEntryActive, numbersGroupLabel, isNumbersPath, modeLink, numbersEntries, restoreTarget, topEntries, updateBannerText, type NavEntry, type NavIcon } from "./navigation";
import { lastRouteKey } from "./signOut";
import { useSignOut } from "./useSignOut";
import { ScreenShownContext, useUpdateCheck } from "./useUpdateCheck";
import { useAnalystReadiness } from "../assistants/Readiness";
import { numbersPrefix } from "../lib/paths";

const icons: Record<NavIcon, ComponentType<LucideProps>> = {
  dashboard: LayoutDashboard, chat: MessageSquare, numbers: BarChart3, revenue: TrendingUp, expenses: CreditCard,
  labor: Users, profit: PiggyBank, cashflow: ArrowLeftRight, customers: UserCheck, metrics: Target, data: Database,
  wardel: ShieldCheck, settings: Settings,
};

function readRemembered(): string | null {
  try {
    return localStorage.getItem(lastRouteKey);
  } catch {
    return null;
  }
}

function NavItem({ entry, pathname, nested = false, trailing }: {
  entry: NavEntry;
  pathname: string;
  nested?: boolean;
  trailing?: React.ReactNode;
}) {
  const active = isEntryActive(entry, pathname);
  const Icon = icons[entry.icon];
  return (
    <Link
      to={entry.to}
      className={`nav-item${nested ? " nav-item--nested" : ""}${active ? " nav-item--active" : ""}`}
      aria-current={active ? "page" : undefined}
      data-nav={entry.key}
    >
      <Icon size={nested ? 16 : 18} strokeWidth={active && !nested ? 2.4 : 1.8} />
      <span className="nav-item__label">{entry.label}</span>
      {trailing}
    </Link>
  );
}

export function AppLayout() {
  const location = useLocation();
  const pathname = location.pathname;
  const aiName = useAssistantSettings((s) => s.aiName);
  // The mode as the assistants' readiness reads it: a mode chosen in Settings shows at once.
  const mode = useAssistantSettings((s) => s.mode);
  const { stats, loaded: statsLoaded, refresh: refreshStats } = useComplianceStats();
  const update = useUpdateCheck();

  // Read before anything records the path: opening at "/" goes to the remembered route.
  const [restoreTo] = useState(() => restoreTarget(pathname, readRemembered()));
  const [xero, setXero] = useState<XeroConnectionInfo | null>(null);
  const [qbo, setQbo] = useState<QboConnectionInfo | null>(null);
  const [numbersOpen, setNumbersOpen] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);
  const [email, setEmail] = useState<string | null>(null);
  const [readName, setDisplayName] = useState<string | null>(null);
  // A name saved since the layout read it shows at once.
  const savedName = useSavedName((s) => s.name);
  const displayName = savedName ?? readName;
  const { signOut, signingOut, confirmation: signOutQuestion } = useSignOut();
  const [namePromptShown, setNamePromptShown] = useState(false);

  useEffect(() => {
    if (!useComplianceStats.getState().loaded) void refreshStats();
    void (async () => {
      try {
        const { data } = await authClient.auth.getUser();
        const user = data.user;
        if (!user) return;
        setEmail(user.email ?? null);
        const name = metadataName(user);
        setDisplayName(name);
        if (name) return;
        const { data: row, error } = await authClient.from("user_profiles").select("full_name").eq("id", user.id).single();
        const profileName = !error && typeof row?.full_name === "string" ? row.full_name : "";
        if (profileName) setDisplayName(profileName);
        else setNamePromptShown(true);
      } catch {
        // No user: the placeholder stays.
      }
    })();
    const subscriptions = [
      listenTo("xero-auth-success", (e) => {
        setXero(e.payload);
        setQbo(null);
      }),
      listenTo("qbo-auth-success", (e) => {
        setQbo(e.payload);
        setXero(null);
      }),
      // The expiry monitor's figures after its start-up refresh of the statuses.
      listenTo("wardel-stats-updated", (e) => useComplianceStats.getState().setStats(e.payload)),
    ];
    return () => {
      for (const s of subscriptions) void s.then((unlisten) => unlisten()).catch(() => {});
    };
  }, [refreshStats]);

  // Every screen opens at its top: the content area outlives the screens it
  // shows, and would otherwise keep the last screen's scroll.
  const content = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    if (content.current) content.current.scrollTop = 0;
  }, [pathname]);

  // Connections are read again on every change of path.
  useEffect(() => {
    call("get_xero_connection_status").then(setXero, () => {});
    call("get_qbo_connection_status").then(setQbo, () => {});
  }, [pathname]);

  useEffect(() => {
    try {
      localStorage.setItem(lastRouteKey, pathname);
    } catch {
      // Storage unavailable: nothing to remember.
    }
    if (isNumbersPath(pathname)) setNumbersOpen(true);
  }, [pathname]);

  const closeHelp = useCallback(() => setHelpOpen(false), []);

  const onNameSaved = useCallback(async () => {
    setNamePromptShown(false);
    try {
      const { data } = await authClient.auth.getUser();
      setDisplayName(metadataName(data.user));
    } catch {
      // Keeps the name it had.
    }
  }, []);

  const entries = topEntries(aiName, dataSourceLabel(xero, qbo));
  const badge = statsLoaded ? complianceBadge(stats) : null;
  const connected = Boolean(xero || qbo);
  const modeInfo = modeLink(mode);
  const numbersActive = pathname.startsWith(numbersPrefix);

  return (
    <div className="app-frame">
      <aside className="sidebar">
        <div className="sidebar__brand">
          <img src="/vantrel.svg" alt="Vantrel" width={28} height={28} />
          <span className="sidebar__wordmark" aria-hidden="true">Vantrel</span>
        </div>
        <nav className="sidebar__nav" aria-label="Main">
          <NavItem entry={entries.dashboard} pathname={pathname} />
          <NavItem entry={entries.chat} pathname={pathname} trailing={<AnalystDot />} />
          <div className="sidebar__divider" role="separator" />
          <button
            type="button"
            className={`nav-item nav-group${numbersActive ? " nav-group--active" : ""}`}
            aria-expanded={numbersOpen}
            onClick={() => setNumbersOpen((open) => !open)}
            data-nav="numbers"
          >
            <BarChart3 size={18} strokeWidth={numbersActive ? 2.4 : 1.8} />
            <span className="nav-item__label">{numbersGroupLabel}</span>
            {numbersOpen ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
          </button>
          {numbersOpen && (
            <div className="nav-group__entries">
              {numbersEntries.map((entry) => (
                <NavItem key={entry.key} entry={entry} pathname={pathname} nested />
              ))}
            </div>
          )}
          <NavItem
            entry={entries.data}
            pathname={pathname}
            trailing={connected ? <span className="dot dot--green" title="Connected" /> : undefined}
          />
          <NavItem
            entry={entries.wardel}
            pathname={pathname}
            trailing={
              badge ? (
                <span className={`nav-badge nav-badge--${badge.tone}`} data-testid="compliance-badge">
                  <span className="nav-badge__dot" />
                  {badge.count}
                </span>
              ) : undefined
            }
          />
          <NavItem entry={entries.settings} pathname={pathname} />
        </nav>

        <div className="sidebar__footer">
          <div className="user-box">
            {email === null && displayName === null ? (
              <div className="user-box__placeholder" aria-label="Loading your profile">
                <span className="skeleton user-box__avatar" />
                <span className="user-box__lines">
                  <span className="skeleton" style={{ width: "70%", height: 10 }} />
                  <span className="skeleton" style={{ width: "50%", height: 8 }} />
                </span>
              </div>
            ) : (
              <Link to="/account" className="user-box__link">
                <span className="avatar avatar--small">{initialsOf(displayName, email)}</span>
                <span className="user-box__lines">
                  <span className="user-box__name">{displayName || email}</span>
                  {displayName && email && <span className="user-box__email">{email}</span>}
                </span>
              </Link>
            )}
            <button
              type="button"
              className="btn btn--ghost btn--icon"
              title="Sign out"
              aria-label="Sign out"
              disabled={signingOut}
              onClick={() => void signOut()}
            >
              <LogOut size={16} />
            </button>
          </div>
          {modeInfo && (
            <Link to="/settings" className="mode-link" style={{ color: modeInfo.color }}>
              {modeInfo.local ? <Shield size={14} /> : <Cloud size={14} />}
              {modeInfo.label}
            </Link>
          )}
        </div>
      </aside>

      <div className="main">
        {update.available && (
          <div className="update-banner" role="status">
            <span>{updateBannerText(update.version)}</span>
            <div className="update-banner__actions">
              <button type="button" className="btn btn--light btn--small" disabled={update.downloading} onClick={() => void update.downloadAndInstall()}>
                {update.downloading ? "Downloading..." : "Update Now"}
              </button>
              <button type="button" className="btn btn--ghost-dark btn--icon" aria-label="Dismiss update" onClick={update.dismiss}>
                <X size={16} />
              </button>
            </div>
          </div>
        )}
        <main className="content" ref={content}>
          <ScreenShownContext.Provider value={update.screenShown}>
            {restoreTo && pathname === "/" ? <Navigate to={restoreTo} replace /> : <Outlet />}
          </ScreenShownContext.Provider>
        </main>
      </div>

      <button type="button" className="help-fab" aria-label="Open Dorro help assistant" onClick={() => setHelpOpen(true)}>
        <MessageCircle size={22} />
      </button>
      {helpOpen && <HelpPanel screens={helpScreensText(entries)} onClose={closeHelp} />}
      {namePromptShown && <NamePrompt onComplete={() => void onNameSaved()} />}
      {signOutQuestion}
    </div>
  );
}

/** Green only while the analyst can answer; otherwise neutral, with the reason as its title. */
function AnalystDot() {
  const { readiness } = useAnalystReadiness();
  if (readiness.state === "ready") return <span className="dot dot--green" title="Online" />;
  return <span className="dot dot--neutral" title={readiness.state === "unavailable" ? readiness.reason : "Checking..."} />;
}
