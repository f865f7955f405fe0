// Every path of the page, said once. The route tables, the sidebar and every
// link that names a screen read from here; the signed-in screens are loaded on
// first visit, so the sign-in screen carries none of their code.
import type { ComponentType } from "react";

export const paths = {
  login: "/login",
  signup: "/signup",
  emailConfirmation: "/email-confirmation",
  forgotPassword: "/forgot-password",
  resetPassword: "/reset-password",
  onboarding: "/onboarding",
  dashboard: "/dashboard",
  chat: "/chat",
  revenue: "/know-your-numbers/revenue",
  expenses: "/know-your-numbers/expenses",
  vendors: "/know-your-numbers/expenses/vendors",
  bankAccounts: "/know-your-numbers/expenses/bank-accounts",
  laborCosts: "/know-your-numbers/labor-costs",
  trueCost: "/know-your-numbers/labor-costs/true-cost",
  employees: "/know-your-numbers/labor-costs/employees",
  payroll: "/know-your-numbers/labor-costs/payroll",
  profitability: "/know-your-numbers/profitability",
  cashFlow: "/know-your-numbers/cash-flow",
  customers: "/know-your-numbers/customers",
  benchmarks: "/know-your-numbers/benchmarks",
  wardel: "/wardel",
  dataSources: "/data-sources",
  settings: "/settings",
  account: "/account",
} as const;

export type PathKey = keyof typeof paths;

/** The screens under Know Your Numbers share this prefix. */
export const numbersPrefix = "/know-your-numbers";

/** One payroll run's screen. */
export const payrollRunPath = (id: string) => `${paths.payroll}/${id}`;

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

export type NavIcon =
  | "dashboard" | "chat" | "numbers" | "revenue" | "expenses" | "labor" | "profit" | "cashflow"
  | "customers" | "metrics" | "data" | "wardel" | "settings";

/** The sidebar's "Know Your Numbers" group, in sidebar order. */
export const numbersNav: readonly { key: string; label: string; path: PathKey; icon: NavIcon }[] = [
  { key: "revenue", label: "Revenue & Sales", path: "revenue", icon: "revenue" },
  { key: "expenses", label: "Expenses & Costs", path: "expenses", icon: "expenses" },
  { key: "labor", label: "Labor Costs", path: "laborCosts", icon: "labor" },
  { key: "profit", label: "Profitability", path: "profitability", icon: "profit" },
  { key: "cashflow", label: "Cash Flow", path: "cashFlow", icon: "cashflow" },
  { key: "customers", label: "Customers", path: "customers", icon: "customers" },
  { key: "metrics", label: "Key Metrics", path: "benchmarks", icon: "metrics" },
];

/** Old child paths of "/" and the paths they now lead to (payroll runs by id are handled apart). */
export const legacyRedirects: readonly [path: string, to: string][] = [
  ["settings/xero", paths.dataSources],
  ["workers", paths.dashboard],
  ["chat/:workerId", paths.chat],
  ["workspace/:workerId", paths.dashboard],
  ["workspace/:workerId/chat", paths.chat],
  ["pillars", paths.revenue],
  ["pillars/employees", paths.employees],
  ["pillars/vendors", paths.vendors],
  ["pillars/payroll", paths.payroll],
  ["pillars/bank-accounts", paths.bankAccounts],
  ["calculators", paths.laborCosts],
  ["calculators/*", paths.laborCosts],
  ["reports", paths.dashboard],
];
