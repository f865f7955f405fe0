// The three route tables of the page. Each lives in its own path-based router
// (see AppRoot); every redirect replaces the current history entry. Matching
// ignores letter case and a trailing slash.
import { lazy, Suspense, type ComponentType, type ReactElement } from "react";
import { Navigate, Route, Routes, useLocation } from "react-router-dom";
import { RecoveryLinks } from "../auth/links";
import { SignInPage } from "../auth/SignInPage";
import { ScreenShown } from "../layout/useUpdateCheck";
import { FullWindowSpinner } from "../ui/Spinner";
import { legacyPayrollTarget } from "./routing";
import { signedInScreens, type ScreenLoader } from "./manifest";
import { legacyRedirects, paths } from "../lib/paths";

/** A screen fetched on first visit; the same component on every later one. */
const lazyScreen = (load: ScreenLoader) => lazy(async () => ({ default: (await load()) as ComponentType }));

// Every signed-in screen, the dashboard included, loads on first visit.
const screens = signedInScreens.map(({ path, load }) => ({ path, Screen: lazyScreen(load) }));
// The sign-in screen is the one a fresh page opens on; the other account
// screens follow a link and load then.
const SignUpPage = lazy(async () => ({ default: (await import("../auth/SignUpPage")).SignUpPage }));
const EmailConfirmationPage = lazy(async () => ({ default: (await import("../auth/EmailConfirmationPage")).EmailConfirmationPage }));
const ForgotPasswordPage = lazy(async () => ({ default: (await import("../auth/ForgotPasswordPage")).ForgotPasswordPage }));
const ResetPasswordPage = lazy(async () => ({ default: (await import("../auth/ResetPasswordPage")).ResetPasswordPage }));
const Onboarding = lazy(async () => ({ default: (await import("../onboarding/OnboardingWizard")).OnboardingWizard }));

const go = (to: string) => <Navigate to={to} replace />;

export function LegacyPayrollRedirect() {
  const { pathname } = useLocation();
  return go(legacyPayrollTarget(pathname));
}

/** `shell` frames the child routes of "/": the guard around the layout in the app. */
export function SignedInRoutes({ shell }: { shell: ReactElement }) {
  return (
    <Suspense fallback={<FullWindowSpinner />}>
    <Routes>
      <Route path={paths.login} element={go(paths.dashboard)} />
      <Route path={paths.signup} element={go(paths.dashboard)} />
      <Route path={paths.forgotPassword} element={<ForgotPasswordPage />} />
      <Route path={paths.resetPassword} element={<ResetPasswordPage />} />
      <Route path="/" element={shell}>
        <Route index element={go(paths.dashboard)} />
        {screens.map(({ path, Screen }) => (
          <Route
            key={path}
            path={path}
            element={
              <Suspense fallback={null}>
                <Screen />
                <ScreenShown />
              </Suspense>
            }
          />
        ))}
        {legacyRedirects.map(([path, to]) => (
          <Route key={path} path={path} element={go(to)} />
        ))}
        <Route path="pillars/payroll/:id" element={<LegacyPayrollRedirect />} />
        <Route path="*" element={go(paths.dashboard)} />
      </Route>
    </Routes>
    </Suspense>
  );
}

export function OnboardingRoutes({ onComplete }: { onComplete: () => void }) {
  return (
    <Routes>
      <Route
        path={paths.onboarding}
        element={
          <Suspense fallback={<FullWindowSpinner />}>
            <Onboarding onComplete={onComplete} />
          </Suspense>
        }
      />
      <Route path="*" element={go(paths.onboarding)} />
    </Routes>
  );
}

export function SignedOutRoutes() {
  return (
    <>
      <RecoveryLinks />
      <Suspense fallback={<FullWindowSpinner />}>
      <Routes>
        <Route path={paths.login} element={<SignInPage />} />
        <Route path={paths.signup} element={<SignUpPage />} />
        <Route path={paths.emailConfirmation} element={<EmailConfirmationPage />} />
        <Route path={paths.forgotPassword} element={<ForgotPasswordPage />} />
        <Route path={paths.resetPassword} element={<ResetPasswordPage />} />
        <Route path="*" element={go(paths.login)} />
      </Routes>
      </Suspense>
    </>
  );
}
