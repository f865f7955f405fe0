// The signed-in screens and the paths they answer on. Each is loaded on first
// visit, so the sign-in screen carries none of their code; the paths live in
// ./paths, which is what screens import.
import type { ComponentType } from "react";
import { paths } from "../lib/paths";

export type ScreenLoader = () => Promise<ComponentType>;

export interface ScreenRoute {
  /** Child path of "/" in the signed-in table. */
  path: string;
  load: ScreenLoader;
}

const child = (path: string) => path.slice(1);

/** The signed-in screens inside the layout, in table order. */
export const signedInScreens: readonly ScreenRoute[] = [
  { path: child(paths.dashboard), load: () => import("../dashboard/DashboardPage").then((m) => m.DashboardPage) },
  { path: child(paths.chat), load: () => import("../chat/AnalystChatPage").then((m) => m.AnalystChatPage) },
  { path: child(paths.revenue), load: () => import("../analysis/RevenueScreen").then((m) => m.RevenueScreen) },
  { path: child(paths.expenses), load: () => import("../analysis/ExpensesScreen").then((m) => m.ExpensesScreen) },
  { path: child(paths.vendors), load: () => import("../records/VendorsPage").then((m) => m.VendorsPage) },
  { path: child(paths.bankAccounts), load: () => import("../records/BankAccountsPage").then((m) => m.BankAccountsPage) },
  { path: child(paths.laborCosts), load: () => import("../workforce/LaborCostsPage").then((m) => m.LaborCostsPage) },
  { path: child(paths.trueCost), load: () => import("../workforce/TrueCostPage").then((m) => m.TrueCostPage) },
  { path: child(paths.employees), load: () => import("../workforce/EmployeesPage").then((m) => m.EmployeesPage) },
  { path: child(paths.payroll), load: () => import("../workforce/PayrollRunsPage").then((m) => m.PayrollRunsPage) },
  { path: `${child(paths.payroll)}/:id`, load: () => import("../workforce/PayrollRunPage").then((m) => m.PayrollRunPage) },
  { path: child(paths.profitability), load: () => import("../analysis/ProfitabilityScreen").then((m) => m.ProfitabilityScreen) },
  { path: child(paths.cashFlow), load: () => import("../analysis/CashFlowScreen").then((m) => m.CashFlowScreen) },
  { path: child(paths.customers), load: () => import("../analysis/CustomersScreen").then((m) => m.CustomersScreen) },
  { path: child(paths.benchmarks), load: () => import("../analysis/BenchmarksScreen").then((m) => m.BenchmarksScreen) },
  { path: child(paths.wardel), load: () => import("../wardel/WardelPage").then((m) => m.WardelPage) },
  { path: child(paths.dataSources), load: () => import("../dataSources/DataSourcesPage").then((m) => m.DataSourcesPage) },
  { path: child(paths.settings), load: () => import("../settings/SettingsPage").then((m) => m.SettingsPage) },
  { path: child(paths.account), load: () => import("../account/AccountPage").then((m) => m.AccountPage) },
];
