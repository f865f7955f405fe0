// Every path of the page, said once. The route tables, the sidebar and every
// link that names a screen read from here. Screens import this file, never the
// screen table, so no screen depends on the others' code.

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
