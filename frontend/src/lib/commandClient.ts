// The one object through which screens call the back end's commands. Each
// method makes exactly one invoke and hands the answer back unchanged (two
// labour-cost methods convert the record form); failures reach the caller as
// the command's error text.
import { invoke } from "../ipc/core";
import { laborCostFromRecord, laborCostToRecord } from "./laborCost";
import type {
  ApiKeyStatus,
  ChatMessage,
  ComplianceDashboardStats,
  LaborCostCalculation,
  LaborCostCalculationRecord,
  QboConnectionInfo,
  TransactionEntry,
  XeroConnectionInfo,
} from "./types";

type Args = Record<string, unknown>;
type Bytes = Uint8Array | ArrayLike<number>;

const byteValues = (bytes: Bytes): number[] => Array.from(bytes);

export const CommandClient = {
  // Business records
  getBusiness: <T = unknown>() => invoke<T>("get_business", {}),
  createBusiness: <T = string>(args: Args) => invoke<T>("create_business", args),
  updateBusiness: (args: Args) => invoke<null>("update_business", args),
  getDataSources: <T = unknown[]>() => invoke<T>("get_data_sources", {}),
  createDataSource: <T = string>(args: Args) => invoke<T>("create_data_source", args),
  getCustomers: <T = unknown[]>() => invoke<T>("get_customers", {}),
  createCustomer: <T = string>(args: Args) => invoke<T>("create_customer", args),
  getTransactions: <T = unknown[]>(limit?: number) => invoke<T>("get_transactions", { limit }),
  createTransaction: <T = string>(entry: TransactionEntry) =>
    invoke<T>("create_transaction", {
      date: entry.date,
      transactionType: entry.transaction_type,
      amount: entry.amount,
      description: entry.description,
      category: entry.category,
    }),
  getHealthScores: <T = unknown[]>() => invoke<T>("get_health_scores", {}),
  createHealthScore: <T = string>(args: Args) => invoke<T>("create_health_score", args),
  getKpiSnapshots: <T = unknown[]>(args?: Args) => invoke<T>("get_kpi_snapshots", args ?? {}),

  // Imports
  importFile: <T = unknown>(filePath: string) => invoke<T>("import_file", { filePath }),
  getImports: <T = unknown[]>() => invoke<T>("get_imports", {}),
  getImportPreview: <T = unknown>(importId: string) => invoke<T>("get_import_preview", { importId }),
  deleteImport: (importId: string) => invoke<null>("delete_import", { importId }),
  detectColumns: <T = unknown>(importId: string) => invoke<T>("detect_columns", { importId }),
  normalizeImport: <T = unknown>(importId: string, mapping: Record<string, string>) =>
    invoke<T>("normalize_import", { importId, mapping }),
  clearAllData: () => invoke<null>("clear_all_data", {}),
  signOutClearAllData: () => invoke<null>("sign_out_clear_all_data", {}),

  // AI provider key and settings
  saveApiKey: (provider: string, key: string) => invoke<null>("save_api_key", { provider, key }),
  getApiKeyStatus: () => invoke<ApiKeyStatus>("get_api_key_status", {}),
  getApiKey: <T = unknown>() => invoke<T>("get_api_key", {}),
  deleteApiKey: () => invoke<null>("delete_api_key", {}),
  verifyApiKey: <T = unknown>(provider: string, key: string) => invoke<T>("verify_api_key", { provider, key }),
  getSystemInfo: <T = unknown>() => invoke<T>("get_system_info", {}),
  checkOllamaInstalled: <T = boolean>() => invoke<T>("check_ollama_installed", {}),
  getOllamaStatus: <T = unknown>() => invoke<T>("get_ollama_status", {}),
  startOllama: <T = unknown>() => invoke<T>("start_ollama", {}),
  installOllama: <T = unknown>() => invoke<T>("install_ollama", {}),
  pullOllamaModel: <T = unknown>(model: string) => invoke<T>("pull_ollama_model", { model }),
  saveSetting: (key: string, value: string) => invoke<null>("save_setting", { key, value }),
  getSetting: (key: string) => invoke<string | null>("get_setting", { key }),
  getAllSettings: <T = unknown>() => invoke<T>("get_all_settings", {}),

  // Conversations and knowledge packs
  getOrCreateConversation: <T = unknown>(workerId: string) =>
    invoke<T>("get_or_create_conversation", { workerId }),
  saveMessage: <T = unknown>(conversationId: string, role: string, content: string) =>
    invoke<T>("save_message", { conversationId, role, content }),
  getMessages: <T = unknown[]>(conversationId: string, limit?: number, offset?: number) =>
    invoke<T>("get_messages", { conversationId, limit, offset }),
  clearConversation: (conversationId: string) => invoke<null>("clear_conversation", { conversationId }),
  deleteConversation: (conversationId: string) => invoke<null>("delete_conversation", { conversationId }),
  loadKnowledgePack: <T = string>(workerId: string, packName: string) =>
    invoke<T>("load_knowledge_pack", { workerId, packName }),
  getPackMetadata: <T = unknown>(workerId: string) => invoke<T>("get_pack_metadata", { workerId }),
  debugContextPlan: <T = unknown>(query: string, mode?: string, industry?: string | null) =>
    invoke<T>("debug_context_plan", { query, mode, industry }),

  // Workforce
  getEmployees: <T = unknown[]>() => invoke<T>("get_employees", {}),
  getEmployee: <T = unknown>(id: string) => invoke<T>("get_employee", { id }),
  createEmployee: <T = unknown>(input: Args) => invoke<T>("create_employee", { input }),
  updateEmployee: <T = unknown>(input: Args) => invoke<T>("update_employee", { input }),
  deleteEmployee: (id: string) => invoke<null>("delete_employee", { id }),
  getVendors: <T = unknown[]>() => invoke<T>("get_vendors", {}),
  getVendor: <T = unknown>(id: string) => invoke<T>("get_vendor", { id }),
  createVendor: <T = unknown>(input: Args) => invoke<T>("create_vendor", { input }),
  updateVendor: <T = unknown>(input: Args) => invoke<T>("update_vendor", { input }),
  deleteVendor: (id: string) => invoke<null>("delete_vendor", { id }),
  getPayrollRuns: <T = unknown[]>() => invoke<T>("get_payroll_runs", {}),
  getPayrollRun: <T = unknown>(id: string) => invoke<T>("get_payroll_run", { id }),
  createPayrollRun: <T = unknown>(input: Args) => invoke<T>("create_payroll_run", { input }),
  deletePayrollRun: (id: string) => invoke<null>("delete_payroll_run", { id }),
  getPayrollLineItems: <T = unknown[]>(payrollRunId: string) =>
    invoke<T>("get_payroll_line_items", { payrollRunId }),
  createPayrollLineItem: <T = unknown>(input: Args) => invoke<T>("create_payroll_line_item", { input }),
  getBankAccounts: <T = unknown[]>() => invoke<T>("get_bank_accounts", {}),
  getBankAccount: <T = unknown>(id: string) => invoke<T>("get_bank_account", { id }),
  createBankAccount: <T = unknown>(input: Args) => invoke<T>("create_bank_account", { input }),
  updateBankAccount: <T = unknown>(input: Args) => invoke<T>("update_bank_account", { input }),
  deleteBankAccount: (id: string) => invoke<null>("delete_bank_account", { id }),
  saveLaborCostCalculation: <T = unknown>(calc: LaborCostCalculation) =>
    invoke<T>("save_labor_cost_calculation", { calculation: laborCostToRecord(calc) }),
  loadLaborCostCalculations: async (): Promise<LaborCostCalculation[]> => {
    const records = await invoke<LaborCostCalculationRecord[]>("load_labor_cost_calculations", {});
    return records.map(laborCostFromRecord);
  },
  deleteLaborCostCalculation: (id: string) => invoke<null>("delete_labor_cost_calculation", { id }),
  calculateEmployeeTrueCost: <T = unknown>(employeeId: string) =>
    invoke<T>("calculate_employee_true_cost", { employeeId }),
  calculateAllTrueCosts: <T = unknown>() => invoke<T>("calculate_all_true_costs", {}),

  // Xero
  startXeroAuth: () => invoke<{ auth_url: string }>("start_xero_auth", {}),
  refreshXeroToken: <T = unknown>() => invoke<T>("refresh_xero_token", {}),
  disconnectXero: () => invoke<null>("disconnect_xero", {}),
  getXeroConnectionStatus: () => invoke<XeroConnectionInfo | null>("get_xero_connection_status", {}),
  xeroSyncNow: <T = unknown>() => invoke<T>("xero_sync_now", {}),
  xeroSyncEntity: <T = unknown>(entityType: string) => invoke<T>("xero_sync_entity", { entityType }),

  // QuickBooks
  startQboAuth: () => invoke<{ auth_url: string }>("start_qbo_auth", {}),
  refreshQboToken: <T = unknown>() => invoke<T>("refresh_qbo_token", {}),
  disconnectQbo: () => invoke<null>("disconnect_qbo", {}),
  getQboConnectionStatus: () => invoke<QboConnectionInfo | null>("get_qbo_connection_status", {}),
  qboSyncNow: <T = unknown>() => invoke<T>("qbo_sync_now", {}),
  qboSyncEntity: <T = unknown>(entityType: string) => invoke<T>("qbo_sync_entity", { entityType }),

  // Setup and help assistant
  initializeDorro: <T = unknown>() => invoke<T>("initialize_dorro", {}),
  downloadDorroModel: <T = unknown>() => invoke<T>("download_dorro_model", {}),
  dorroChat: <T = string>(messages: ChatMessage[], mode: string) => invoke<T>("dorro_chat", { messages, mode }),
  saveDorroMessage: <T = unknown>(message: string, role: string, mode: string) =>
    invoke<T>("save_dorro_message", { message, role, mode }),
  getDorroHistory: <T = unknown[]>(mode: string) => invoke<T>("get_dorro_history", { mode }),

  // Compliance documents
  getAllComplianceDocuments: <T = unknown[]>() => invoke<T>("get_all_compliance_documents", {}),
  getComplianceDocument: <T = unknown>(id: string) => invoke<T>("get_compliance_document", { id }),
  createComplianceDocument: <T = unknown>(input: Args, bytes?: Bytes | null) =>
    invoke<T>("create_compliance_document", { input, fileData: bytes ? byteValues(bytes) : null }),
  updateComplianceDocument: <T = unknown>(input: Args) => invoke<T>("update_compliance_document", { input }),
  replaceComplianceDocumentFile: <T = unknown>(id: string, bytes: Bytes, fileName: string, fileType: string) =>
    invoke<T>("replace_compliance_document_file", { id, fileData: byteValues(bytes), fileName, fileType }),
  deleteComplianceDocument: (id: string) => invoke<null>("delete_compliance_document", { id }),
  openComplianceDocumentFile: (id: string) => invoke<null>("open_compliance_document_file", { id }),
  getComplianceDocumentsByStatus: <T = unknown[]>(status: string) =>
    invoke<T>("get_compliance_documents_by_status", { status }),
  getComplianceDocumentsByCategory: <T = unknown[]>(category: string) =>
    invoke<T>("get_compliance_documents_by_category", { category }),
  searchComplianceDocuments: <T = unknown[]>(query: string) => invoke<T>("search_compliance_documents", { query }),
  getComplianceDashboardStats: () => invoke<ComplianceDashboardStats>("get_compliance_dashboard_stats", {}),
  getComplianceCategories: <T = unknown[]>(industry?: string | null) =>
    invoke<T>("get_compliance_categories", { industry: industry ?? null }),
  createCustomComplianceCategory: <T = unknown>(
    category: string,
    subcategory: string,
    description?: string | null,
    typicalValidityMonths?: number | null,
  ) =>
    invoke<T>("create_custom_compliance_category", {
      category,
      subcategory,
      description: description ?? null,
      typicalValidityMonths: typicalValidityMonths ?? null,
    }),
  checkExpiringComplianceDocuments: <T = unknown>() => invoke<T>("check_expiring_compliance_documents", {}),
  exportComplianceCsv: () => invoke<string>("export_compliance_csv", {}),

  // Organisation link
  migrateAddSupabaseColumns: () => invoke<null>("migrate_add_supabase_columns", {}),
  createBusinessWithOrg: (args: Args) => invoke<string>("create_business_with_org", args),
  getBusinessByOrgId: <T = unknown>(supabaseOrgId: string) =>
    invoke<T>("get_business_by_org_id", { supabaseOrgId }),
} as const;

export type CommandClientType = typeof CommandClient;
