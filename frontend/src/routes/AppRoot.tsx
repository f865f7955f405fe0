import { lazy, useCallback, useEffect, useRef, useState } from "react";
import { BrowserRouter } from "react-router-dom";
import { listenTo } from "../ipc/events";
import { reportFirstPaint } from "../ipc/paint";
import { call } from "../ipc/commands";
import { keepConfirmationLink } from "../auth/links";
import { restoreSession } from "../session/session";
import { useAssistantSettings } from "../session/stores";
import { FullWindowSpinner } from "../ui/Spinner";
import { AuthGuard } from "./AuthGuard";
import { chooseRouteTable, isOnboarded, shouldOpenEmailConfirmation } from "./routing";
import { OnboardingRoutes, SignedInRoutes, SignedOutRoutes } from "./tables";

// The signed-in frame loads with the first signed-in screen, not with the sign-in screen.
const AppLayout = lazy(async () => ({ default: (await import("../layout/AppLayout")).AppLayout }));

export function AppRoot() {
  const [sessionResolved, setSessionResolved] = useState(false);
  const [signedIn, setSignedIn] = useState(false);
  const [onboardingResolved, setOnboardingResolved] = useState(false);
  const [onboarded, setOnboarded] = useState(false);
  const settingsLoaded = useAssistantSettings((s) => s.loaded);
  const refreshSettings = useAssistantSettings((s) => s.refresh);

  useEffect(() => {
    void restoreSession().then((user) => {
      setSignedIn(user !== null);
      setSessionResolved(true);
    });
    call("get_setting", { key: "onboarding_completed" }).then(
      (value) => {
        setOnboarded(isOnboarded(value));
        setOnboardingResolved(true);
      },
      () => setOnboardingResolved(true),
    );
  }, []);

  useEffect(() => {
    if (!settingsLoaded) void refreshSettings();
  }, [settingsLoaded, refreshSettings]);

  // Sign-up links while signed out open the confirmation screen by a full load.
  const signedInRef = useRef(signedIn);
  signedInRef.current = signedIn;
  useEffect(() => {
    const pending = listenTo("deep-link-received", (event) => {
      call("handle_deeplink", { url: event.payload }).then(
        (link) => {
          if (!shouldOpenEmailConfirmation(link, signedInRef.current, window.location.pathname)) return;
          // The confirmation screen of the new page handles this same link.
          keepConfirmationLink(event.payload);
          const next = new URL(window.location.href);
          next.hash = "";
          next.pathname = "/email-confirmation";
          window.location.assign(next.toString());
        },
        () => {},
      );
    });
    return () => {
      void pending.then((unlisten) => unlisten()).catch(() => {});
    };
  }, [signedIn]);

  const completeOnboarding = useCallback(() => {
    setOnboarded(true);
    void refreshSettings();
  }, [refreshSettings]);

  const table = chooseRouteTable({ sessionResolved, signedIn, onboardingResolved, onboarded });
  // The spinner is not a screen: the host's start-up picture waits for the real one.
  useEffect(() => {
    if (table !== "checking") void reportFirstPaint();
  }, [table]);
  if (table === "checking") return <FullWindowSpinner />;
  return (
    <BrowserRouter key={table}>
      {table === "signedIn" && (
        <SignedInRoutes
          shell={
            <AuthGuard>
              <AppLayout />
            </AuthGuard>
          }
        />
      )}
      {table === "onboarding" && <OnboardingRoutes onComplete={completeOnboarding} />}
      {table === "signedOut" && <SignedOutRoutes />}
    </BrowserRouter>
  );
}
