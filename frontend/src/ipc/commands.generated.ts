// Written by vantrel-manifest from the back end's command table; edit the table, not this file:
//   ninja -C build page-declarations

export interface AuthDeepLink {
  link_type: string;
  access_token?: string | null;
  refresh_token?: string | null;
  raw_url: string;
}

export interface ApiKeyStatus {
  configured: boolean;
  provider?: string | null;
  masked_key?: string | null;
}

export interface ChatMessage {
  role: string;
  content: string;
}

export interface ContextCoverage {
  transactions_total: number;
  transactions_listed: number;
  customers_total: number;
  customers_listed: number;
  first_date?: string | null;
  last_date?: string | null;
}

export interface PackMetadata {
  worker_id: string;
  version: string;
  last_updated: string;
  packs: PackInfo[];
}

export interface PackInfo {
  name: string;
  tokens_estimate: number;
  checksum: string;
}

export interface ContextPlan {
  core_pack: string;
  framework_packs: string[];
  benchmark_pack?: string | null;
  estimated_tokens: number;
  mode: string;
  classification_topic: string;
  confidence: number;
  requires_two_pass: boolean;
}

export interface Conversation {
  id: string;
  worker_id?: string | null;
  title?: string | null;
  created_at: string;
  updated_at: string;
}

export interface Message extends ChatMessage {
  id: string;
  conversation_id: string;
  metadata_json?: string | null;
  created_at: string;
}

export interface OllamaStatus {
  installed: boolean;
  running: boolean;
  models: string[];
}

export interface SystemInfo {
  total_ram_gb: number;
  available_disk_gb: number;
  can_run_private: boolean;
  private_warning: boolean;
  recommended_model?: string | null;
}

export interface DorroInitStatus {
  ready: boolean;
  needs_download: boolean;
  model_size_mb: number;
}

export interface AuthTokens {
  access_token: string;
  refresh_token: string;
}

export interface Business {
  id: string;
  name: string;
  industry?: string | null;
  employees?: number | null;
  annual_revenue?: number | null;
  founded_date?: string | null;
  business_model?: string | null;
  country?: string | null;
  business_type?: string | null;
  fair_work_award?: string | null;
  created_at: string;
  updated_at: string;
}

export interface Customer {
  id: string;
  name: string;
  email?: string | null;
  phone?: string | null;
  company?: string | null;
  first_transaction_date?: string | null;
  last_transaction_date?: string | null;
  lifetime_value: number;
  transaction_count: number;
  status: string;
  metadata_json?: string | null;
  created_at: string;
  updated_at: string;
}

export interface Transaction {
  id: string;
  date: string;
  type: string;
  category?: string | null;
  amount: number;
  description?: string | null;
  customer_id?: string | null;
  job_id?: string | null;
  source_id?: string | null;
  metadata_json?: string | null;
  payment_status?: string | null;
  import_id?: string | null;
  created_at: string;
}

export interface CreateVendorInput {
  vendor_name: string;
  vendor_type?: string | null;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  payment_terms?: string | null;
}

export interface Vendor {
  id: string;
  vendor_name: string;
  vendor_type?: string | null;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  payment_terms?: string | null;
  default_account_code?: string | null;
  total_spend: number;
  transaction_count: number;
  outstanding_balance: number;
  xero_contact_id?: string | null;
  source: string;
  created_at: string;
  updated_at: string;
}

export interface UpdateVendorInput {
  id: string;
  vendor_name?: string | null;
  vendor_type?: string | null;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  payment_terms?: string | null;
}

export interface CreateBankAccountInput {
  account_name: string;
  bank_name?: string | null;
  account_number_last4?: string | null;
  account_type?: string | null;
  currency?: string | null;
  current_balance?: number | null;
  is_primary?: boolean | null;
}

export interface BankAccount {
  id: string;
  account_name: string;
  bank_name?: string | null;
  account_number_last4?: string | null;
  account_type?: string | null;
  currency: string;
  current_balance: number;
  is_primary: boolean;
  is_active: boolean;
  xero_account_id?: string | null;
  source: string;
  created_at: string;
  updated_at: string;
}

export interface UpdateBankAccountInput {
  id: string;
  account_name?: string | null;
  bank_name?: string | null;
  account_number_last4?: string | null;
  account_type?: string | null;
  current_balance?: number | null;
  is_primary?: boolean | null;
  is_active?: boolean | null;
}

export interface HealthScore {
  id: string;
  snapshot_date: string;
  dimension: string;
  score: number;
  severity: string;
  detail_json?: string | null;
  created_at: string;
}

export interface KpiSnapshot {
  id: string;
  snapshot_date: string;
  period_type: string;
  kpi_name: string;
  kpi_value: number;
  kpi_category?: string | null;
  metadata_json?: string | null;
  created_at: string;
}

export interface DataSource {
  id: string;
  source_type: string;
  name: string;
  status: string;
  last_sync?: string | null;
  config_json?: string | null;
  created_at: string;
  updated_at: string;
}

export interface Employee {
  id: string;
  employee_number?: string | null;
  first_name: string;
  last_name: string;
  email?: string | null;
  phone?: string | null;
  position?: string | null;
  department?: string | null;
  employment_type?: string | null;
  start_date?: string | null;
  end_date?: string | null;
  status: string;
  pay_rate?: number | null;
  pay_frequency?: string | null;
  pay_schedule?: string | null;
  tfn?: string | null;
  tax_scale?: string | null;
  super_fund_name?: string | null;
  super_member_number?: string | null;
  award_level?: string | null;
  casual_loading_rate?: number | null;
  xero_employee_id?: string | null;
  source: string;
  created_at: string;
  updated_at: string;
}

export interface CreateEmployeeInput {
  employee_number?: string | null;
  first_name: string;
  last_name: string;
  email?: string | null;
  phone?: string | null;
  position?: string | null;
  department?: string | null;
  employment_type?: string | null;
  start_date?: string | null;
  pay_rate?: number | null;
  pay_frequency?: string | null;
  pay_schedule?: string | null;
  award_level?: string | null;
  casual_loading_rate?: number | null;
}

export interface UpdateEmployeeInput {
  id: string;
  employee_number?: string | null;
  first_name?: string | null;
  last_name?: string | null;
  email?: string | null;
  phone?: string | null;
  position?: string | null;
  department?: string | null;
  employment_type?: string | null;
  start_date?: string | null;
  end_date?: string | null;
  status?: string | null;
  pay_rate?: number | null;
  pay_frequency?: string | null;
  pay_schedule?: string | null;
  award_level?: string | null;
  casual_loading_rate?: number | null;
}

export interface CreatePayrollRunInput {
  pay_period_start: string;
  pay_period_end: string;
  payment_date: string;
}

export interface PayrollRun {
  id: string;
  pay_period_start: string;
  pay_period_end: string;
  payment_date: string;
  status: string;
  total_gross_wages: number;
  total_tax_withheld: number;
  total_super: number;
  total_deductions: number;
  total_net_pay: number;
  xero_payrun_id?: string | null;
  source: string;
  created_at: string;
  updated_at: string;
}

export interface PayrollLineItem {
  id: string;
  payroll_run_id: string;
  employee_id: string;
  hours_worked?: number | null;
  regular_hours?: number | null;
  overtime_hours?: number | null;
  gross_wages: number;
  tax_withheld: number;
  super_contribution: number;
  other_deductions: number;
  net_pay: number;
  notes?: string | null;
  created_at: string;
}

export interface CreatePayrollLineItemInput {
  payroll_run_id: string;
  employee_id: string;
  hours_worked?: number | null;
  regular_hours?: number | null;
  overtime_hours?: number | null;
  gross_wages: number;
  tax_withheld: number;
  super_contribution: number;
  other_deductions: number;
  net_pay: number;
  notes?: string | null;
}

export interface TrueCostSummary {
  employees: TrueCostBreakdown[];
  total_annual_cost: number;
  average_markup_pct: number;
  business_state: string;
  business_industry: string;
  not_costed: string[];
}

export interface TrueCostBreakdown {
  employee_id: string;
  employee_name: string;
  base_hourly_rate: number;
  employment_type: string;
  superannuation_rate: number;
  superannuation_per_hour: number;
  workers_comp_rate: number;
  workers_comp_per_hour: number;
  payroll_tax_rate: number;
  payroll_tax_per_hour: number;
  payroll_tax_applies: boolean;
  casual_loading_rate: number;
  casual_loading_per_hour: number;
  annual_leave_pct: number;
  sick_leave_pct: number;
  public_holiday_pct: number;
  total_leave_per_hour: number;
  payroll_processing_per_hour: number;
  training_onboarding_per_hour: number;
  uniform_equipment_per_hour: number;
  total_true_cost_per_hour: number;
  markup_percentage: number;
  annual_cost: number;
}

export interface LaborCostCalculation {
  id: string;
  name: string;
  created_at: string;
  num_employees: number;
  employment_pay_type: string;
  hourly_rate?: number | null;
  weekly_pay?: number | null;
  annual_salary?: number | null;
  hours_per_week: number;
  employment_type: string;
  state: string;
  industry: string;
  super_rate: number;
  workers_comp_rate: number;
  payroll_tax_rate: number;
  leave_loading_rate: number;
  uniforms_cost: number;
  tools_cost: number;
  vehicle_cost: number;
  phone_cost: number;
  training_cost: number;
  base_hourly: number;
  true_hourly_cost: number;
  burden_percentage: number;
  total_weekly_cost: number;
  total_monthly_cost: number;
  total_annual_cost: number;
}

export interface ImportPreview {
  id: string;
  filename: string;
  upload_date: string;
  row_count: number;
  column_names: string[];
  sample_rows: string[][];
  normalized: boolean;
  date_columns: number[];
  sheet?: string | null;
  other_sheets_with_rows: number;
}

export interface ImportRecord {
  id: string;
  filename: string;
  upload_date: string;
  row_count: number;
  column_names: string[];
}

export interface ColumnDetection {
  column_name: string;
  detected_role: string;
  confidence: number;
  sample_values: string[];
  sample_dates: (string | null)[];
  remembered: boolean;
}

export interface ImportResult {
  transactions_created: number;
  customers_created: number;
  import_id: string;
  undated_rows: number;
  duplicate_rows: number;
  undated_examples: string[];
  no_amount_rows: number;
  no_amount_examples: string[];
  multiple_amount_rows: number;
  undated_example_rows: string[][];
  no_amount_example_rows: string[][];
  multiple_amount_example_rows: string[][];
  zero_amount_columns: string[];
  failed_payment_rows: number;
  failed_payment_example_rows: string[][];
  zero_amount_rows: number;
  zero_amount_example_rows: string[][];
  document_line_rows: number;
  document_line_example_rows: string[][];
  document_column?: string | null;
  figure_column?: string | null;
  figure_rows: number;
  no_money_rows: number;
  no_money_example_rows: string[][];
  no_money_column?: string | null;
  refunded_rows: number;
  refunded_example_rows: string[][];
  refund_column?: string | null;
  date_order?: string | null;
}

export interface CreateComplianceDocumentInput {
  user_id: string;
  name: string;
  category: string;
  subcategory?: string | null;
  issuing_authority?: string | null;
  document_number?: string | null;
  holder_name?: string | null;
  issue_date?: string | null;
  expiry_date?: string | null;
  notes?: string | null;
  reminder_days?: string | null;
  file_name?: string | null;
  file_type?: string | null;
}

export interface ComplianceDocument {
  id: string;
  user_id: string;
  name: string;
  category: string;
  subcategory?: string | null;
  issuing_authority?: string | null;
  document_number?: string | null;
  holder_name?: string | null;
  issue_date?: string | null;
  expiry_date?: string | null;
  status: string;
  file_path?: string | null;
  file_name?: string | null;
  file_size?: number | null;
  file_type?: string | null;
  notes?: string | null;
  reminder_days?: string | null;
  created_at: string;
  updated_at: string;
}

export interface UpdateComplianceDocumentInput {
  id: string;
  name?: string | null;
  category?: string | null;
  subcategory?: string | null;
  issuing_authority?: string | null;
  document_number?: string | null;
  holder_name?: string | null;
  issue_date?: string | null;
  expiry_date?: string | null;
  notes?: string | null;
  reminder_days?: string | null;
}

export interface ComplianceDashboardStats {
  total_documents: number;
  expiring_soon: number;
  expiring_very_soon: number;
  expired: number;
  compliance_score: number;
}

export interface ComplianceCategory {
  id: string;
  category: string;
  subcategory: string;
  industry?: string | null;
  description?: string | null;
  typical_validity_months?: number | null;
  is_custom: boolean;
  created_at: string;
}

export interface AuthUrlResponse {
  auth_url: string;
}

export interface XeroConnectionInfo {
  tenant_id: string;
  tenant_name: string;
  organization_id?: string | null;
}

export interface XeroSyncResult {
  contacts_synced: number;
  invoices_synced: number;
  bills_synced: number;
  employees_synced: number;
  payroll_runs_synced: number;
  bank_accounts_synced: number;
  errors: string[];
}

export interface QboConnectionInfo {
  realm_id: string;
  company_name: string;
}

export interface QboSyncResult {
  customers_synced: number;
  vendors_synced: number;
  invoices_synced: number;
  bills_synced: number;
  employees_synced: number;
  bank_accounts_synced: number;
  errors: string[];
}

export interface ListenTarget {
  kind: string;
}

export interface FileDialogOptions {
  title?: string | null;
  defaultPath?: string | null;
  filters?: FileFilter[] | null;
  multiple?: boolean | null;
  directory?: boolean | null;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveFileOptions {
  defaultPath?: string | null;
  filters?: FileFilter[] | null;
}

export interface OfferedUpdate {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
  rawJson: unknown;
}

export interface InstallProgress {
  status: string;
  completed?: number | null;
  total?: number | null;
}

export interface PullProgress {
  status: string;
  completed?: number | null;
  total?: number | null;
}

export interface DroppedFile {
  path: string;
  x: number;
  y: number;
  url: string;
}

/** Each built command's argument object. */
export interface CommandArgs {
  "greet": {
    name: string;
  };
  "handle_deeplink": {
    url: string;
  };
  "get_setting": {
    key: string;
  };
  "get_all_settings": Record<string, never>;
  "save_setting": {
    key: string;
    value: string;
  };
  "save_api_key": {
    provider: string;
    key: string;
  };
  "get_api_key": Record<string, never>;
  "delete_api_key": Record<string, never>;
  "get_api_key_status": Record<string, never>;
  "verify_api_key": {
    provider: string;
    key: string;
  };
  "chat_with_kavel": {
    messages: ChatMessage[];
  };
  "chat_with_kavel_local": {
    messages: ChatMessage[];
  };
  "get_business_context_coverage": Record<string, never>;
  "get_pack_metadata": {
    workerId: string;
  };
  "load_knowledge_pack": {
    workerId: string;
    packName: string;
  };
  "debug_context_plan": {
    query: string;
    mode: string;
    industry?: string | null;
  };
  "get_or_create_conversation": {
    workerId: string;
  };
  "save_message": {
    conversationId: string;
    role: string;
    content: string;
  };
  "get_messages": {
    conversationId: string;
    limit?: number | null;
    offset?: number | null;
  };
  "clear_conversation": {
    conversationId: string;
  };
  "delete_conversation": {
    conversationId: string;
  };
  "check_ollama_installed": Record<string, never>;
  "get_ollama_status": Record<string, never>;
  "start_ollama": Record<string, never>;
  "install_ollama": Record<string, never>;
  "pull_ollama_model": {
    model: string;
  };
  "get_system_info": Record<string, never>;
  "initialize_dorro": Record<string, never>;
  "download_dorro_model": Record<string, never>;
  "dorro_chat": {
    messages: ChatMessage[];
    mode: string;
  };
  "get_dorro_history": {
    mode: string;
  };
  "save_dorro_message": {
    message: string;
    role: string;
    mode: string;
  };
  "store_auth_tokens": {
    accessToken: string;
    refreshToken: string;
  };
  "get_auth_tokens": Record<string, never>;
  "delete_auth_tokens": Record<string, never>;
  "clear_all_data": Record<string, never>;
  "sign_out_clear_all_data": Record<string, never>;
  "migrate_add_supabase_columns": Record<string, never>;
  "create_business": {
    name: string;
    industry?: string | null;
    employees?: number | null;
    annualRevenue?: number | null;
    country?: string | null;
    businessType?: string | null;
    fairWorkAward?: string | null;
  };
  "get_business": Record<string, never>;
  "update_business": {
    id: string;
    name?: string | null;
    industry?: string | null;
    employees?: number | null;
    annualRevenue?: number | null;
    country?: string | null;
    businessType?: string | null;
    fairWorkAward?: string | null;
  };
  "create_business_with_org": {
    supabaseOrgId: string;
    supabaseUserId: string;
    name: string;
    industry?: string | null;
    country?: string | null;
    state?: string | null;
  };
  "get_business_by_org_id": {
    supabaseOrgId: string;
  };
  "create_customer": {
    name: string;
    email?: string | null;
    phone?: string | null;
    company?: string | null;
  };
  "get_customers": Record<string, never>;
  "create_transaction": {
    date: string;
    transactionType: string;
    amount: number;
    description?: string | null;
    category?: string | null;
  };
  "get_transactions": {
    limit?: number | null;
  };
  "create_vendor": {
    input: CreateVendorInput;
  };
  "get_vendor": {
    id: string;
  };
  "get_vendors": Record<string, never>;
  "update_vendor": {
    input: UpdateVendorInput;
  };
  "delete_vendor": {
    id: string;
  };
  "create_bank_account": {
    input: CreateBankAccountInput;
  };
  "get_bank_account": {
    id: string;
  };
  "get_bank_accounts": Record<string, never>;
  "update_bank_account": {
    input: UpdateBankAccountInput;
  };
  "delete_bank_account": {
    id: string;
  };
  "create_health_score": {
    dimension: string;
    score: number;
    severity: string;
    detailJson?: string | null;
  };
  "get_health_scores": Record<string, never>;
  "get_kpi_snapshots": {
    kpiName?: string | null;
    limit?: number | null;
  };
  "create_data_source": {
    sourceType: string;
    name: string;
  };
  "get_data_sources": Record<string, never>;
  "get_employees": Record<string, never>;
  "get_employee": {
    id: string;
  };
  "create_employee": {
    input: CreateEmployeeInput;
  };
  "update_employee": {
    input: UpdateEmployeeInput;
  };
  "delete_employee": {
    id: string;
  };
  "create_payroll_run": {
    input: CreatePayrollRunInput;
  };
  "get_payroll_runs": Record<string, never>;
  "get_payroll_run": {
    id: string;
  };
  "delete_payroll_run": {
    id: string;
  };
  "get_payroll_line_items": {
    payrollRunId: string;
  };
  "create_payroll_line_item": {
    input: CreatePayrollLineItemInput;
  };
  "calculate_all_true_costs": Record<string, never>;
  "calculate_employee_true_cost": {
    employeeId: string;
  };
  "save_labor_cost_calculation": {
    calculation: LaborCostCalculation;
  };
  "load_labor_cost_calculations": Record<string, never>;
  "delete_labor_cost_calculation": {
    id: string;
  };
  "import_file": {
    filePath: string;
  };
  "get_imports": Record<string, never>;
  "get_import_preview": {
    importId: string;
  };
  "detect_columns": {
    importId: string;
  };
  "normalize_import": {
    importId: string;
    mapping: Record<string, string>;
  };
  "delete_import": {
    importId: string;
  };
  "create_compliance_document": {
    input: CreateComplianceDocumentInput;
    fileData?: number[] | null;
  };
  "get_compliance_document": {
    id: string;
  };
  "get_all_compliance_documents": Record<string, never>;
  "update_compliance_document": {
    input: UpdateComplianceDocumentInput;
  };
  "delete_compliance_document": {
    id: string;
  };
  "replace_compliance_document_file": {
    id: string;
    fileData: number[];
    fileName: string;
    fileType: string;
  };
  "open_compliance_document_file": {
    id: string;
  };
  "get_compliance_documents_by_status": {
    status: string;
  };
  "get_compliance_documents_by_category": {
    category: string;
  };
  "search_compliance_documents": {
    query: string;
  };
  "get_compliance_dashboard_stats": Record<string, never>;
  "get_compliance_categories": {
    industry?: string | null;
  };
  "create_custom_compliance_category": {
    category: string;
    subcategory: string;
    description?: string | null;
    typicalValidityMonths?: number | null;
  };
  "check_expiring_compliance_documents": Record<string, never>;
  "export_compliance_csv": Record<string, never>;
  "start_xero_auth": Record<string, never>;
  "handle_xero_callback": {
    code: string;
    state: string;
  };
  "disconnect_xero": Record<string, never>;
  "get_xero_connection_status": Record<string, never>;
  "refresh_xero_token": Record<string, never>;
  "xero_sync_now": Record<string, never>;
  "xero_sync_entity": {
    entityType: string;
  };
  "start_qbo_auth": Record<string, never>;
  "handle_qbo_callback": {
    code: string;
    state: string;
    realmId: string;
    expectedState: string;
    clientId: string;
    clientSecret: string;
  };
  "disconnect_qbo": Record<string, never>;
  "get_qbo_connection_status": Record<string, never>;
  "refresh_qbo_token": Record<string, never>;
  "qbo_sync_now": Record<string, never>;
  "qbo_sync_entity": {
    entityType: string;
  };
  "plugin:app|name": Record<string, unknown>;
  "plugin:app|version": Record<string, unknown>;
  "plugin:app|identifier": Record<string, unknown>;
  "plugin:app|runtime_version": Record<string, unknown>;
  "plugin:app|bundle_type": Record<string, unknown>;
  "plugin:event|listen": {
    event: string;
    target: ListenTarget;
    handler: number;
  };
  "plugin:event|unlisten": {
    event: string;
    eventId: number;
  };
  "plugin:event|emit": Record<string, unknown>;
  "plugin:event|emit_to": Record<string, unknown>;
  "plugin:window|title": Record<string, unknown>;
  "plugin:window|inner_size": Record<string, unknown>;
  "plugin:window|outer_size": Record<string, unknown>;
  "plugin:window|inner_position": Record<string, unknown>;
  "plugin:window|outer_position": Record<string, unknown>;
  "plugin:window|scale_factor": Record<string, unknown>;
  "plugin:window|is_maximized": Record<string, unknown>;
  "plugin:window|is_minimized": Record<string, unknown>;
  "plugin:window|is_fullscreen": Record<string, unknown>;
  "plugin:window|is_focused": Record<string, unknown>;
  "plugin:window|is_visible": Record<string, unknown>;
  "plugin:window|is_resizable": Record<string, unknown>;
  "plugin:window|is_decorated": Record<string, unknown>;
  "plugin:window|is_maximizable": Record<string, unknown>;
  "plugin:window|is_minimizable": Record<string, unknown>;
  "plugin:window|is_closable": Record<string, unknown>;
  "plugin:window|is_enabled": Record<string, unknown>;
  "plugin:window|is_always_on_top": Record<string, unknown>;
  "plugin:window|internal_toggle_maximize": Record<string, unknown>;
  "plugin:resources|close": Record<string, unknown>;
  "plugin:opener|open_url": {
    url: string;
  };
  "plugin:opener|reveal_item_in_dir": Record<string, unknown>;
  "plugin:dialog|ask": Record<string, unknown>;
  "plugin:dialog|confirm": {
    message: string;
    title?: string | null;
    kind?: string | null;
    okButtonLabel?: string | null;
    cancelButtonLabel?: string | null;
  };
  "plugin:dialog|message": {
    message: string;
    title?: string | null;
    kind?: string | null;
    okButtonLabel?: string | null;
    cancelButtonLabel?: string | null;
  };
  "plugin:dialog|open": {
    options?: FileDialogOptions | null;
  };
  "plugin:dialog|save": Record<string, unknown>;
  "plugin:dialog|save_file": {
    options: SaveFileOptions;
    contents: string;
  };
  "plugin:notification|batch": Record<string, unknown>;
  "plugin:notification|cancel": Record<string, unknown>;
  "plugin:notification|check_permissions": Record<string, unknown>;
  "plugin:notification|create_channel": Record<string, unknown>;
  "plugin:notification|delete_channel": Record<string, unknown>;
  "plugin:notification|get_active": Record<string, unknown>;
  "plugin:notification|get_pending": Record<string, unknown>;
  "plugin:notification|is_permission_granted": Record<string, unknown>;
  "plugin:notification|list_channels": Record<string, unknown>;
  "plugin:notification|notify": Record<string, unknown>;
  "plugin:notification|permission_state": Record<string, unknown>;
  "plugin:notification|register_action_types": Record<string, unknown>;
  "plugin:notification|register_listener": Record<string, unknown>;
  "plugin:notification|remove_active": Record<string, unknown>;
  "plugin:notification|request_permission": Record<string, unknown>;
  "plugin:notification|show": Record<string, unknown>;
  "plugin:updater|check": Record<string, never>;
  "plugin:updater|download": Record<string, unknown>;
  "plugin:updater|download_and_install": {
    onEvent: string;
    rid: number;
  };
  "plugin:updater|install": Record<string, unknown>;
  "plugin:process|restart": Record<string, never>;
  "plugin:process|exit": Record<string, unknown>;
}

/** Each built command's reply. */
export interface CommandReplies {
  "greet": string;
  "handle_deeplink": AuthDeepLink;
  "get_setting": string | null;
  "get_all_settings": [string, string][];
  "save_setting": null;
  "save_api_key": null;
  "get_api_key": [string, string];
  "delete_api_key": null;
  "get_api_key_status": ApiKeyStatus;
  "verify_api_key": string;
  "chat_with_kavel": null;
  "chat_with_kavel_local": null;
  "get_business_context_coverage": ContextCoverage;
  "get_pack_metadata": PackMetadata;
  "load_knowledge_pack": string;
  "debug_context_plan": ContextPlan;
  "get_or_create_conversation": Conversation;
  "save_message": Message;
  "get_messages": Message[];
  "clear_conversation": null;
  "delete_conversation": null;
  "check_ollama_installed": boolean;
  "get_ollama_status": OllamaStatus;
  "start_ollama": null;
  "install_ollama": null;
  "pull_ollama_model": null;
  "get_system_info": SystemInfo;
  "initialize_dorro": DorroInitStatus;
  "download_dorro_model": null;
  "dorro_chat": string;
  "get_dorro_history": ChatMessage[];
  "save_dorro_message": null;
  "store_auth_tokens": null;
  "get_auth_tokens": AuthTokens | null;
  "delete_auth_tokens": null;
  "clear_all_data": null;
  "sign_out_clear_all_data": null;
  "migrate_add_supabase_columns": null;
  "create_business": Business;
  "get_business": Business | null;
  "update_business": null;
  "create_business_with_org": string;
  "get_business_by_org_id": Business | null;
  "create_customer": Customer;
  "get_customers": Customer[];
  "create_transaction": Transaction;
  "get_transactions": Transaction[];
  "create_vendor": Vendor;
  "get_vendor": Vendor | null;
  "get_vendors": Vendor[];
  "update_vendor": Vendor;
  "delete_vendor": null;
  "create_bank_account": BankAccount;
  "get_bank_account": BankAccount | null;
  "get_bank_accounts": BankAccount[];
  "update_bank_account": BankAccount;
  "delete_bank_account": null;
  "create_health_score": HealthScore;
  "get_health_scores": HealthScore[];
  "get_kpi_snapshots": KpiSnapshot[];
  "create_data_source": DataSource;
  "get_data_sources": DataSource[];
  "get_employees": Employee[];
  "get_employee": Employee | null;
  "create_employee": Employee;
  "update_employee": Employee;
  "delete_employee": null;
  "create_payroll_run": PayrollRun;
  "get_payroll_runs": PayrollRun[];
  "get_payroll_run": PayrollRun | null;
  "delete_payroll_run": null;
  "get_payroll_line_items": PayrollLineItem[];
  "create_payroll_line_item": PayrollLineItem;
  "calculate_all_true_costs": TrueCostSummary;
  "calculate_employee_true_cost": TrueCostBreakdown;
  "save_labor_cost_calculation": string;
  "load_labor_cost_calculations": LaborCostCalculation[];
  "delete_labor_cost_calculation": null;
  "import_file": ImportPreview;
  "get_imports": ImportRecord[];
  "get_import_preview": ImportPreview;
  "detect_columns": ColumnDetection[];
  "normalize_import": ImportResult;
  "delete_import": null;
  "create_compliance_document": ComplianceDocument;
  "get_compliance_document": ComplianceDocument | null;
  "get_all_compliance_documents": ComplianceDocument[];
  "update_compliance_document": ComplianceDocument;
  "delete_compliance_document": null;
  "replace_compliance_document_file": ComplianceDocument;
  "open_compliance_document_file": null;
  "get_compliance_documents_by_status": ComplianceDocument[];
  "get_compliance_documents_by_category": ComplianceDocument[];
  "search_compliance_documents": ComplianceDocument[];
  "get_compliance_dashboard_stats": ComplianceDashboardStats;
  "get_compliance_categories": ComplianceCategory[];
  "create_custom_compliance_category": ComplianceCategory;
  "check_expiring_compliance_documents": ComplianceDocument[];
  "export_compliance_csv": string;
  "start_xero_auth": AuthUrlResponse;
  "handle_xero_callback": XeroConnectionInfo;
  "disconnect_xero": null;
  "get_xero_connection_status": XeroConnectionInfo | null;
  "refresh_xero_token": null;
  "xero_sync_now": XeroSyncResult;
  "xero_sync_entity": number;
  "start_qbo_auth": AuthUrlResponse;
  "handle_qbo_callback": QboConnectionInfo;
  "disconnect_qbo": null;
  "get_qbo_connection_status": QboConnectionInfo | null;
  "refresh_qbo_token": null;
  "qbo_sync_now": QboSyncResult;
  "qbo_sync_entity": number;
  "plugin:app|name": unknown;
  "plugin:app|version": unknown;
  "plugin:app|identifier": unknown;
  "plugin:app|runtime_version": unknown;
  "plugin:app|bundle_type": unknown;
  "plugin:event|listen": number;
  "plugin:event|unlisten": null;
  "plugin:event|emit": unknown;
  "plugin:event|emit_to": unknown;
  "plugin:window|title": unknown;
  "plugin:window|inner_size": unknown;
  "plugin:window|outer_size": unknown;
  "plugin:window|inner_position": unknown;
  "plugin:window|outer_position": unknown;
  "plugin:window|scale_factor": unknown;
  "plugin:window|is_maximized": unknown;
  "plugin:window|is_minimized": unknown;
  "plugin:window|is_fullscreen": unknown;
  "plugin:window|is_focused": unknown;
  "plugin:window|is_visible": unknown;
  "plugin:window|is_resizable": unknown;
  "plugin:window|is_decorated": unknown;
  "plugin:window|is_maximizable": unknown;
  "plugin:window|is_minimizable": unknown;
  "plugin:window|is_closable": unknown;
  "plugin:window|is_enabled": unknown;
  "plugin:window|is_always_on_top": unknown;
  "plugin:window|internal_toggle_maximize": unknown;
  "plugin:resources|close": unknown;
  "plugin:opener|open_url": null;
  "plugin:opener|reveal_item_in_dir": unknown;
  "plugin:dialog|ask": unknown;
  "plugin:dialog|confirm": boolean;
  "plugin:dialog|message": null;
  "plugin:dialog|open": string | string[] | null;
  "plugin:dialog|save": unknown;
  "plugin:dialog|save_file": string | null;
  "plugin:notification|batch": unknown;
  "plugin:notification|cancel": unknown;
  "plugin:notification|check_permissions": unknown;
  "plugin:notification|create_channel": unknown;
  "plugin:notification|delete_channel": unknown;
  "plugin:notification|get_active": unknown;
  "plugin:notification|get_pending": unknown;
  "plugin:notification|is_permission_granted": unknown;
  "plugin:notification|list_channels": unknown;
  "plugin:notification|notify": unknown;
  "plugin:notification|permission_state": unknown;
  "plugin:notification|register_action_types": unknown;
  "plugin:notification|register_listener": unknown;
  "plugin:notification|remove_active": unknown;
  "plugin:notification|request_permission": unknown;
  "plugin:notification|show": unknown;
  "plugin:updater|check": OfferedUpdate | null;
  "plugin:updater|download": unknown;
  "plugin:updater|download_and_install": null;
  "plugin:updater|install": unknown;
  "plugin:process|restart": null;
  "plugin:process|exit": unknown;
}

export type BuiltCommand = keyof CommandArgs;

/** Each event the back end sends, with its payload. */
export interface EventPayloads {
  "deep-link-received": string;
  "xero-auth-success": XeroConnectionInfo;
  "xero-auth-error": string;
  "qbo-auth-success": QboConnectionInfo;
  "qbo-auth-error": string;
  "kavel-stream": string;
  "kavel-stream-done": null;
  "kavel-stream-error": string;
  "kavel-stream-packs": string[];
  "ollama-install-progress": InstallProgress;
  "ollama-install-done": null;
  "ollama-pull-progress": PullProgress;
  "ollama-pull-done": null;
  "ollama-pull-error": string;
  "dorro-download-progress": PullProgress;
  "dorro-download-complete": null;
  "wardel-stats-updated": ComplianceDashboardStats;
  "window-file-dropped": DroppedFile;
}

export type EventName = keyof EventPayloads;

/** Application commands the page may name that are not built yet. */
export const PLANNED_COMMANDS = [
] as const;

export type PlannedCommand = (typeof PLANNED_COMMANDS)[number];

/** Host commands the main window's page is granted (some not built yet). */
export const PAGE_GRANTS = [
  "plugin:app|bundle_type",
  "plugin:app|identifier",
  "plugin:app|name",
  "plugin:app|register_listener",
  "plugin:app|remove_listener",
  "plugin:app|runtime_version",
  "plugin:app|version",
  "plugin:dialog|ask",
  "plugin:dialog|confirm",
  "plugin:dialog|message",
  "plugin:dialog|open",
  "plugin:dialog|save",
  "plugin:dialog|save_file",
  "plugin:event|emit",
  "plugin:event|emit_to",
  "plugin:event|listen",
  "plugin:event|unlisten",
  "plugin:image|from_bytes",
  "plugin:image|from_path",
  "plugin:image|new",
  "plugin:image|rgba",
  "plugin:image|size",
  "plugin:menu|append",
  "plugin:menu|create_default",
  "plugin:menu|get",
  "plugin:menu|insert",
  "plugin:menu|is_checked",
  "plugin:menu|is_enabled",
  "plugin:menu|items",
  "plugin:menu|new",
  "plugin:menu|popup",
  "plugin:menu|prepend",
  "plugin:menu|remove",
  "plugin:menu|remove_at",
  "plugin:menu|set_accelerator",
  "plugin:menu|set_as_app_menu",
  "plugin:menu|set_as_help_menu_for_nsapp",
  "plugin:menu|set_as_window_menu",
  "plugin:menu|set_as_windows_menu_for_nsapp",
  "plugin:menu|set_checked",
  "plugin:menu|set_enabled",
  "plugin:menu|set_icon",
  "plugin:menu|set_text",
  "plugin:menu|text",
  "plugin:notification|batch",
  "plugin:notification|cancel",
  "plugin:notification|check_permissions",
  "plugin:notification|create_channel",
  "plugin:notification|delete_channel",
  "plugin:notification|get_active",
  "plugin:notification|get_pending",
  "plugin:notification|is_permission_granted",
  "plugin:notification|list_channels",
  "plugin:notification|notify",
  "plugin:notification|permission_state",
  "plugin:notification|register_action_types",
  "plugin:notification|register_listener",
  "plugin:notification|remove_active",
  "plugin:notification|request_permission",
  "plugin:notification|show",
  "plugin:opener|open_url",
  "plugin:opener|reveal_item_in_dir",
  "plugin:path|basename",
  "plugin:path|dirname",
  "plugin:path|extname",
  "plugin:path|is_absolute",
  "plugin:path|join",
  "plugin:path|normalize",
  "plugin:path|resolve",
  "plugin:path|resolve_directory",
  "plugin:process|restart",
  "plugin:resources|close",
  "plugin:tray|get_by_id",
  "plugin:tray|new",
  "plugin:tray|remove_by_id",
  "plugin:tray|set_icon",
  "plugin:tray|set_icon_as_template",
  "plugin:tray|set_menu",
  "plugin:tray|set_show_menu_on_left_click",
  "plugin:tray|set_temp_dir_path",
  "plugin:tray|set_title",
  "plugin:tray|set_tooltip",
  "plugin:tray|set_visible",
  "plugin:updater|check",
  "plugin:updater|download",
  "plugin:updater|download_and_install",
  "plugin:updater|install",
  "plugin:webview|get_all_webviews",
  "plugin:webview|internal_toggle_devtools",
  "plugin:webview|webview_position",
  "plugin:webview|webview_size",
  "plugin:window|available_monitors",
  "plugin:window|current_monitor",
  "plugin:window|cursor_position",
  "plugin:window|get_all_windows",
  "plugin:window|inner_position",
  "plugin:window|inner_size",
  "plugin:window|internal_toggle_maximize",
  "plugin:window|is_always_on_top",
  "plugin:window|is_closable",
  "plugin:window|is_decorated",
  "plugin:window|is_enabled",
  "plugin:window|is_focused",
  "plugin:window|is_fullscreen",
  "plugin:window|is_maximizable",
  "plugin:window|is_maximized",
  "plugin:window|is_minimizable",
  "plugin:window|is_minimized",
  "plugin:window|is_resizable",
  "plugin:window|is_visible",
  "plugin:window|monitor_from_point",
  "plugin:window|outer_position",
  "plugin:window|outer_size",
  "plugin:window|primary_monitor",
  "plugin:window|scale_factor",
  "plugin:window|theme",
  "plugin:window|title",
] as const;

export type GrantedHostCommand = (typeof PAGE_GRANTS)[number];

/** The extensions `import_file` reads (in lower case; a file's matches in any letter case). */
export const IMPORT_EXTENSIONS = [
  "csv",
  "xlsx",
  "xls",
  "txt",
] as const;

export type ImportExtension = (typeof IMPORT_EXTENSIONS)[number];

/** The most characters the commands take of a text the owner types: a line (a name, a title) and notes. */
export const TEXT_LIMITS = { line: 200, note: 5000 } as const;

/**
 * The rules `normalize_import` refuses a mapping by: the roles in the order offered, the words headers
 * are split into, the words of a bank's money-out and money-in headers, the words of a settlement's
 * amount columns by kind, the names of numbered columns and the refusal's texts ("{needed}",
 * "{role}" and "{columns}" filled in).
 */
export const IMPORT_MAPPING_RULES = {
  "roles": [
    {
      "value": "date",
      "label": "Date"
    },
    {
      "value": "customer",
      "label": "Customer"
    },
    {
      "value": "service",
      "label": "Service / Job"
    },
    {
      "value": "amount",
      "label": "Amount"
    },
    {
      "value": "category",
      "label": "Category"
    },
    {
      "value": "payment_status",
      "label": "Payment Status"
    },
    {
      "value": "ignore",
      "label": "Ignore"
    }
  ],
  "ignoreRole": "ignore",
  "requiredRoles": [
    {
      "role": "date",
      "phrase": "a Date column"
    },
    {
      "role": "amount",
      "phrase": "an Amount column"
    }
  ],
  "pairRole": "amount",
  "headerWords": {
    "words": [
      "account",
      "acst",
      "address",
      "adjustment",
      "aedt",
      "aest",
      "age",
      "agent",
      "amount",
      "and",
      "arrival",
      "at",
      "aud",
      "ausgehend",
      "available",
      "awst",
      "balance",
      "bank",
      "barcode",
      "bill",
      "billing",
      "birth",
      "booked",
      "booking",
      "branch",
      "brand",
      "bsb",
      "buyer",
      "buyers",
      "by",
      "cad",
      "campaign",
      "canceled",
      "cancelled",
      "card",
      "carrier",
      "categories",
      "category",
      "channel",
      "charge",
      "charges",
      "city",
      "class",
      "classification",
      "client",
      "clients",
      "closed",
      "code",
      "collected",
      "comment",
      "comments",
      "commission",
      "company",
      "completed",
      "completion",
      "contact",
      "cost",
      "count",
      "country",
      "coupon",
      "cr",
      "created",
      "creation",
      "credit",
      "credits",
      "currency",
      "customer",
      "customers",
      "date",
      "dated",
      "dates",
      "datetime",
      "day",
      "debit",
      "debits",
      "deleted",
      "delivered",
      "delivery",
      "department",
      "deposit",
      "deposits",
      "desc",
      "description",
      "descriptions",
      "detail",
      "details",
      "device",
      "digits",
      "disbursements",
      "discount",
      "discounts",
      "dispatch",
      "dispatched",
      "division",
      "doc",
      "document",
      "dr",
      "due",
      "each",
      "effective",
      "eingehend",
      "email",
      "emails",
      "employee",
      "end",
      "entry",
      "estimated",
      "eur",
      "event",
      "exchange",
      "expiration",
      "expire",
      "expires",
      "expiry",
      "fax",
      "fee",
      "feedback",
      "fees",
      "field",
      "file",
      "financial",
      "first",
      "flag",
      "for",
      "freight",
      "fulfilled",
      "fulfillment",
      "gbp",
      "gl",
      "gmt",
      "gratuity",
      "gross",
      "group",
      "gst",
      "guest",
      "guid",
      "handle",
      "handling",
      "hash",
      "hours",
      "hrs",
      "id",
      "identifier",
      "ids",
      "image",
      "in",
      "income",
      "incoming",
      "insurance",
      "invoice",
      "invoiced",
      "ip",
      "is",
      "issue",
      "issued",
      "item",
      "items",
      "job",
      "jobs",
      "key",
      "kg",
      "kind",
      "km",
      "last",
      "latitude",
      "ledger",
      "level",
      "line",
      "lineitem",
      "link",
      "list",
      "local",
      "location",
      "login",
      "longitude",
      "mail",
      "marketing",
      "marketplace",
      "maximum",
      "memo",
      "merchant",
      "method",
      "middle",
      "minimum",
      "minutes",
      "mobile",
      "model",
      "modified",
      "modifier",
      "money",
      "name",
      "narration",
      "narrative",
      "nbr",
      "net",
      "nickname",
      "no",
      "note",
      "notes",
      "num",
      "number",
      "nzd",
      "of",
      "on",
      "option",
      "order",
      "out",
      "outgoing",
      "outlet",
      "outstanding",
      "owing",
      "paid",
      "particulars",
      "patient",
      "payee",
      "payer",
      "payment",
      "payments",
      "payout",
      "pct",
      "percent",
      "percentage",
      "period",
      "phone",
      "photo",
      "plan",
      "point",
      "points",
      "postage",
      "postcode",
      "posted",
      "posting",
      "price",
      "product",
      "products",
      "program",
      "project",
      "province",
      "purchase",
      "purchaser",
      "qty",
      "quantities",
      "quantity",
      "rate",
      "receipt",
      "receipts",
      "received",
      "recipient",
      "ref",
      "reference",
      "refund",
      "refunded",
      "refunds",
      "region",
      "register",
      "remaining",
      "rep",
      "requires",
      "revenue",
      "round",
      "rounding",
      "sale",
      "sales",
      "salesperson",
      "score",
      "seller",
      "serial",
      "service",
      "services",
      "sheet",
      "ship",
      "shipped",
      "shipping",
      "shop",
      "site",
      "sku",
      "sold",
      "source",
      "spent",
      "staff",
      "start",
      "started",
      "state",
      "status",
      "store",
      "street",
      "sub",
      "subject",
      "subtotal",
      "suburb",
      "suffix",
      "sum",
      "supplier",
      "surcharge",
      "tag",
      "tags",
      "task",
      "tax",
      "taxes",
      "team",
      "terminal",
      "time",
      "timestamp",
      "timezone",
      "tip",
      "tips",
      "title",
      "to",
      "token",
      "total",
      "town",
      "tracking",
      "trans",
      "transaction",
      "txn",
      "type",
      "unit",
      "units",
      "update",
      "updated",
      "url",
      "usd",
      "user",
      "username",
      "utc",
      "uuid",
      "value",
      "variant",
      "vat",
      "vendor",
      "version",
      "website",
      "weight",
      "when",
      "withdrawal",
      "withdrawals",
      "work",
      "year",
      "zip",
      "zipcode",
      "zone"
    ],
    "joinedWordLength": 6,
    "joinedPartLength": 2
  },
  "moneyOut": {
    "words": [
      "debit",
      "debits",
      "withdrawal",
      "withdrawals",
      "payments",
      "spent",
      "dr",
      "disbursements",
      "outgoing",
      "ausgehend"
    ],
    "pairs": [
      [
        "money",
        "out"
      ],
      [
        "paid",
        "out"
      ]
    ]
  },
  "moneyIn": {
    "words": [
      "credit",
      "credits",
      "deposit",
      "deposits",
      "receipts",
      "received",
      "cr",
      "incoming",
      "eingehend"
    ],
    "pairs": [
      [
        "money",
        "in"
      ],
      [
        "paid",
        "in"
      ]
    ]
  },
  "components": {
    "amountWord": "amount",
    "typeWord": "type",
    "wholeWords": [
      "total",
      "subtotal",
      "gross",
      "net",
      "balance"
    ],
    "pairs": 2
  },
  "numberedColumnPrefix": "Column ",
  "paymentWords": [
    {
      "word": "failed",
      "meaning": "not_made"
    },
    {
      "word": "declined",
      "meaning": "not_made"
    },
    {
      "word": "void",
      "meaning": "not_made"
    },
    {
      "word": "voided",
      "meaning": "not_made"
    },
    {
      "word": "cancelled",
      "meaning": "not_made"
    },
    {
      "word": "canceled",
      "meaning": "not_made"
    },
    {
      "word": "deleted",
      "meaning": "not_made"
    },
    {
      "word": "dishonoured",
      "meaning": "not_made"
    },
    {
      "word": "dishonored",
      "meaning": "not_made"
    },
    {
      "word": "rejected",
      "meaning": "not_made"
    },
    {
      "word": "requires",
      "meaning": "not_made"
    },
    {
      "word": "incomplete",
      "meaning": "not_made"
    },
    {
      "word": "uncaptured",
      "meaning": "not_made"
    },
    {
      "word": "pending",
      "meaning": "pending"
    },
    {
      "word": "awaiting",
      "meaning": "pending"
    },
    {
      "word": "authorised",
      "meaning": "pending"
    },
    {
      "word": "authorized",
      "meaning": "pending"
    },
    {
      "word": "processing",
      "meaning": "pending"
    },
    {
      "word": "draft",
      "meaning": "pending"
    },
    {
      "word": "paid",
      "meaning": "made"
    },
    {
      "word": "completed",
      "meaning": "made"
    },
    {
      "word": "complete",
      "meaning": "made"
    },
    {
      "word": "succeeded",
      "meaning": "made"
    },
    {
      "word": "successful",
      "meaning": "made"
    },
    {
      "word": "settled",
      "meaning": "made"
    },
    {
      "word": "approved",
      "meaning": "made"
    },
    {
      "word": "captured",
      "meaning": "made"
    },
    {
      "word": "unpaid",
      "meaning": "owed"
    },
    {
      "word": "overdue",
      "meaning": "owed"
    },
    {
      "word": "outstanding",
      "meaning": "owed"
    },
    {
      "word": "due",
      "meaning": "owed"
    },
    {
      "word": "partial",
      "meaning": "owed"
    },
    {
      "word": "partially",
      "meaning": "owed"
    },
    {
      "word": "refunded",
      "meaning": "refunded"
    },
    {
      "word": "refund",
      "meaning": "refunded"
    },
    {
      "word": "chargeback",
      "meaning": "refunded"
    },
    {
      "word": "disputed",
      "meaning": "refunded"
    },
    {
      "word": "reversed",
      "meaning": "refunded"
    },
    {
      "word": "reversal",
      "meaning": "refunded"
    },
    {
      "word": "autorizzato",
      "meaning": "pending"
    },
    {
      "word": "autorizzata",
      "meaning": "pending"
    },
    {
      "word": "autorisé",
      "meaning": "pending"
    },
    {
      "word": "autorisée",
      "meaning": "pending"
    },
    {
      "word": "attente",
      "meaning": "pending"
    },
    {
      "word": "autorisiert",
      "meaning": "pending"
    },
    {
      "word": "vorgemerkt",
      "meaning": "pending"
    },
    {
      "word": "autorizado",
      "meaning": "pending"
    },
    {
      "word": "autorizada",
      "meaning": "pending"
    },
    {
      "word": "pendiente",
      "meaning": "pending"
    },
    {
      "word": "booked",
      "meaning": "booked"
    },
    {
      "word": "posted",
      "meaning": "booked"
    },
    {
      "word": "contabilizzato",
      "meaning": "booked"
    },
    {
      "word": "contabilizzata",
      "meaning": "booked"
    },
    {
      "word": "comptabilisé",
      "meaning": "booked"
    },
    {
      "word": "comptabilisée",
      "meaning": "booked"
    },
    {
      "word": "gebucht",
      "meaning": "booked"
    },
    {
      "word": "contabilizado",
      "meaning": "booked"
    },
    {
      "word": "contabilizada",
      "meaning": "booked"
    }
  ],
  "placeholders": [
    "--",
    "-",
    "n/a",
    "na",
    "none",
    "null",
    "nil",
    "unknown",
    "not applicable",
    "uncategorised",
    "uncategorized",
    "...",
    "0"
  ],
  "texts": {
    "missingRoles": "Please map {needed} before confirming.",
    "severalColumns": "{role} is mapped to several columns ({columns}). Map it to one of them and set the others to Ignore.",
    "severalAmountColumns": "{role} is mapped to several columns ({columns}). Only a bank's money out and money in columns (such as Debit and Credit) may both be Amount: map the column that holds the amounts, or that pair, and set the others to Ignore."
  }
} as const;
