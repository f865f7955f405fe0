// Records the shell itself reads. Screens of other areas declare their own
// record types next to their code; the command client hands those through.

export interface AuthTokens {
  access_token: string;
  refresh_token: string;
}

export interface AuthDeepLink {
  link_type: string;
  access_token: string | null;
  refresh_token: string | null;
  raw_url: string;
}

export interface ApiKeyStatus {
  configured: boolean;
  provider: string | null;
  masked_key: string | null;
}

export interface ComplianceDashboardStats {
  total_documents: number;
  expiring_soon: number;
  expiring_very_soon: number;
  expired: number;
  compliance_score: number;
}

export interface XeroConnectionInfo {
  tenant_id: string;
  tenant_name: string;
  organization_id: string | null;
}

export interface QboConnectionInfo {
  realm_id: string;
  company_name: string;
}

export interface TransactionEntry {
  date: string;
  transaction_type: string;
  amount: number;
  description?: string | null;
  category?: string | null;
}

export interface ChatMessage {
  role: string;
  content: string;
}

/** A labour-cost calculation as the page holds it. */
export interface LaborCostCalculation {
  id: string;
  name: string;
  createdAt: string;
  numEmployees: number;
  employmentPayType: string;
  hourlyRate?: number | null;
  weeklyPay?: number | null;
  annualSalary?: number | null;
  hoursPerWeek: number;
  employmentType: string;
  state: string;
  industry: string;
  superRate: number;
  workersCompRate: number;
  payrollTaxRate: number;
  leaveLoadingRate: number;
  uniformsCost: number;
  toolsCost: number;
  vehicleCost: number;
  phoneCost: number;
  trainingCost: number;
  baseHourly: number;
  trueHourlyCost: number;
  burdenPercentage: number;
  totalWeeklyCost: number;
  totalMonthlyCost: number;
  totalAnnualCost: number;
}

/** The same calculation as the commands exchange it (snake_case keys). */
export type LaborCostCalculationRecord = Record<string, unknown>;

/** The update description that "plugin:updater|check" answers with. */
export interface UpdateInfo {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
  rawJson?: unknown;
}
