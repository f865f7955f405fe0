import { lazy, useCallback, useEffect, useRef, useState } from "react";
import { BrowserRouter } from "react-router-dom";
import { listenTo } from "../ipc/events";
import { reportFirstPaint } from "../ipc/paint";
import { call } from "../ipc/commands";
import { keepConfirmationLink } from "../auth/links";
import { restoreSignIn } from "../session/session";
import { KeyringLockedScreen } from "../auth/KeyringLockedScreen";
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
  // The stored sign-in is out of reach behind a locked keyring: neither signed in nor out.
  const [keyringLocked, setKeyringLocked] = useState(false);
  const [retrying, setRetrying] = useState(false);
  const restore = useCallback(
    () =>
      restoreSignIn().then(({ user, keyringLocked: locked }) => {
        setSignedIn(user !== null);
        setKeyringLocked(locked);
        setSessionResolved(true);
      }),
    [],
  );
  const [onboardingResolved, setOnboardingResolved] = useState(false);
  const [onboarded, setOnboarded] = useState(false);
  const settingsLoaded = useAssistantSettings((s) => s.loaded);
  const refreshSettings = useAssistantSettings((s) => s.refresh);

  useEffect(() => {
    void restore();
    call("get_setting", { key: "onboarding_completed" }).then(
      (value) => {
        setOnboarded(isOnboarded(value));
        setOnboardingResolved(true);
      },
      () => setOnboardingResolved(true),
    );
  }, [restore]);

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
  if (keyringLocked) {
    return (
      <KeyringLockedScreen
        retrying={retrying}
        onRetry={() => {
          setRetrying(true);
          // Reading the pair again lets the desktop ask for the keyring's password.
          void restore().finally(() => setRetrying(false));
        }}
      />
    );
  }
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
