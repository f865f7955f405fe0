// The three route tables of the page. Each lives in its own path-based router
// (see AppRoot); every redirect replaces the current history entry. Matching
// ignores letter case and a trailing slash.
import type { ReactElement } from "react";
import { Navigate, Route, Routes, useLocation } from "react-router-dom";
import { AccountPage } from "../account/AccountPage";
import { EmailConfirmationPage } from "../auth/EmailConfirmationPage";
import { RecoveryLinks } from "../auth/links";
import { ForgotPasswordPage } from "../auth/ForgotPasswordPage";
import { ResetPasswordPage } from "../auth/ResetPasswordPage";
import { SignInPage } from "../auth/SignInPage";
import { SignUpPage } from "../auth/SignUpPage";
import { AnalystChatPage } from "../chat/AnalystChatPage";
import { DashboardPage } from "../dashboard/DashboardPage";
import { DataSourcesPage } from "../dataSources/DataSourcesPage";
import { OnboardingWizard } from "../onboarding/OnboardingWizard";
import { BankAccountsPage } from "../records/BankAccountsPage";
import { BenchmarksPage } from "../records/BenchmarksPage";
import { CashFlowPage } from "../records/CashFlowPage";
import { CustomersPage } from "../records/CustomersPage";
import { ExpensesPage } from "../records/ExpensesPage";
import { ProfitabilityPage } from "../records/ProfitabilityPage";
import { RevenuePage } from "../records/RevenuePage";
import { VendorsPage } from "../records/VendorsPage";
import { SettingsPage } from "../settings/SettingsPage";
import { WardelPage } from "../wardel/WardelPage";
import { EmployeesPage } from "../workforce/EmployeesPage";
import { LaborCostsPage } from "../workforce/LaborCostsPage";
import { PayrollRunPage } from "../workforce/PayrollRunPage";
import { PayrollRunsPage } from "../workforce/PayrollRunsPage";
import { TrueCostPage } from "../workforce/TrueCostPage";
import { legacyPayrollTarget, legacyRedirects } from "./routing";

const go = (to: string) => <Navigate to={to} replace />;

export function LegacyPayrollRedirect() {
  const { pathname } = useLocation();
  return go(legacyPayrollTarget(pathname));
}

/** `shell` frames the child routes of "/": the guard around the layout in the app. */
export function SignedInRoutes({ shell }: { shell: ReactElement }) {
  return (
    <Routes>
      <Route path="/login" element={go("/dashboard")} />
      <Route path="/signup" element={go("/dashboard")} />
      <Route path="/forgot-password" element={<ForgotPasswordPage />} />
      <Route path="/reset-password" element={<ResetPasswordPage />} />
      <Route path="/" element={shell}>
        <Route index element={go("/dashboard")} />
        <Route path="dashboard" element={<DashboardPage />} />
        <Route path="chat" element={<AnalystChatPage />} />
        <Route path="know-your-numbers/revenue" element={<RevenuePage />} />
        <Route path="know-your-numbers/expenses" element={<ExpensesPage />} />
        <Route path="know-your-numbers/expenses/vendors" element={<VendorsPage />} />
        <Route path="know-your-numbers/expenses/bank-accounts" element={<BankAccountsPage />} />
        <Route path="know-your-numbers/labor-costs" element={<LaborCostsPage />} />
        <Route path="know-your-numbers/labor-costs/true-cost" element={<TrueCostPage />} />
        <Route path="know-your-numbers/labor-costs/employees" element={<EmployeesPage />} />
        <Route path="know-your-numbers/labor-costs/payroll" element={<PayrollRunsPage />} />
        <Route path="know-your-numbers/labor-costs/payroll/:id" element={<PayrollRunPage />} />
        <Route path="know-your-numbers/profitability" element={<ProfitabilityPage />} />
        <Route path="know-your-numbers/cash-flow" element={<CashFlowPage />} />
        <Route path="know-your-numbers/customers" element={<CustomersPage />} />
        <Route path="know-your-numbers/benchmarks" element={<BenchmarksPage />} />
        <Route path="wardel" element={<WardelPage />} />
        <Route path="data-sources" element={<DataSourcesPage />} />
        <Route path="settings" element={<SettingsPage />} />
        <Route path="account" element={<AccountPage />} />
        {legacyRedirects.map(([path, to]) => (
          <Route key={path} path={path} element={go(to)} />
        ))}
        <Route path="pillars/payroll/:id" element={<LegacyPayrollRedirect />} />
        <Route path="*" element={go("/dashboard")} />
      </Route>
    </Routes>
  );
}

export function OnboardingRoutes({ onComplete }: { onComplete: () => void }) {
  return (
    <Routes>
      <Route path="/onboarding" element={<OnboardingWizard onComplete={onComplete} />} />
      <Route path="*" element={go("/onboarding")} />
    </Routes>
  );
}

export function SignedOutRoutes() {
  return (
    <>
      <RecoveryLinks />
      <Routes>
        <Route path="/login" element={<SignInPage />} />
        <Route path="/signup" element={<SignUpPage />} />
        <Route path="/email-confirmation" element={<EmailConfirmationPage />} />
        <Route path="/forgot-password" element={<ForgotPasswordPage />} />
        <Route path="/reset-password" element={<ResetPasswordPage />} />
        <Route path="*" element={go("/login")} />
      </Routes>
    </>
  );
}
