// The one object through which screens call the back end's commands. Each
// method makes exactly one invoke and hands the answer back unchanged (two
// labour-cost methods convert the record form); failures reach the caller as
// the command's error text.
import { command } from "../ipc/commands";
import type { CommandArgs, CreateComplianceDocumentInput, UpdateComplianceDocumentInput } from "../ipc/commands.generated";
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

type Bytes = Uint8Array | ArrayLike<number>;

const byteValues = (bytes: Bytes): number[] => Array.from(bytes);

export const CommandClient = {
  // Business records
  getBusiness: <T = unknown>() => command("get_business")<T>({}),
  createBusiness: <T = string>(args: CommandArgs["create_business"]) => command("create_business")<T>(args),
  updateBusiness: (args: CommandArgs["update_business"]) => command("update_business")<null>(args),
  getDataSources: <T = unknown[]>() => command("get_data_sources")<T>({}),
  createDataSource: <T = string>(args: CommandArgs["create_data_source"]) => command("create_data_source")<T>(args),
  getCustomers: <T = unknown[]>() => command("get_customers")<T>({}),
  createCustomer: <T = string>(args: CommandArgs["create_customer"]) => command("create_customer")<T>(args),
  getTransactions: <T = unknown[]>(limit?: number) => command("get_transactions")<T>({ limit }),
  createTransaction: <T = string>(entry: TransactionEntry) =>
    command("create_transaction")<T>({
      date: entry.date,
      transactionType: entry.transaction_type,
      amount: entry.amount,
      description: entry.description,
      category: entry.category,
    }),
  getHealthScores: <T = unknown[]>() => command("get_health_scores")<T>({}),
  createHealthScore: <T = string>(args: CommandArgs["create_health_score"]) => command("create_health_score")<T>(args),
  getKpiSnapshots: <T = unknown[]>(args?: CommandArgs["get_kpi_snapshots"]) => command("get_kpi_snapshots")<T>(args ?? {}),

  // Imports
  importFile: <T = unknown>(filePath: string) => command("import_file")<T>({ filePath }),
  getImports: <T = unknown[]>() => command("get_imports")<T>({}),
  getImportPreview: <T = unknown>(importId: string) => command("get_import_preview")<T>({ importId }),
  deleteImport: (importId: string) => command("delete_import")<null>({ importId }),
  detectColumns: <T = unknown>(importId: string) => command("detect_columns")<T>({ importId }),
  normalizeImport: <T = unknown>(importId: string, mapping: Record<string, string>) =>
    command("normalize_import")<T>({ importId, mapping }),
  clearAllData: () => command("clear_all_data")<null>({}),
  signOutClearAllData: () => command("sign_out_clear_all_data")<null>({}),

  // AI provider key and settings
  saveApiKey: (provider: string, key: string) => command("save_api_key")<null>({ provider, key }),
  getApiKeyStatus: () => command("get_api_key_status")<ApiKeyStatus>({}),
  getApiKey: <T = unknown>() => command("get_api_key")<T>({}),
  deleteApiKey: () => command("delete_api_key")<null>({}),
  verifyApiKey: <T = unknown>(provider: string, key: string) => command("verify_api_key")<T>({ provider, key }),
  getSystemInfo: <T = unknown>() => command("get_system_info")<T>({}),
  checkOllamaInstalled: <T = boolean>() => command("check_ollama_installed")<T>({}),
  getOllamaStatus: <T = unknown>() => command("get_ollama_status")<T>({}),
  startOllama: <T = unknown>() => command("start_ollama")<T>({}),
  installOllama: <T = unknown>() => command("install_ollama")<T>({}),
  pullOllamaModel: <T = unknown>(model: string) => command("pull_ollama_model")<T>({ model }),
  saveSetting: (key: string, value: string) => command("save_setting")<null>({ key, value }),
  getSetting: (key: string) => command("get_setting")<string | null>({ key }),
  getAllSettings: <T = unknown>() => command("get_all_settings")<T>({}),

  // Conversations and knowledge packs
  getOrCreateConversation: <T = unknown>(workerId: string) =>
    command("get_or_create_conversation")<T>({ workerId }),
  saveMessage: <T = unknown>(conversationId: string, role: string, content: string) =>
    command("save_message")<T>({ conversationId, role, content }),
  getMessages: <T = unknown[]>(conversationId: string, limit?: number, offset?: number) =>
    command("get_messages")<T>({ conversationId, limit, offset }),
  clearConversation: (conversationId: string) => command("clear_conversation")<null>({ conversationId }),
  deleteConversation: (conversationId: string) => command("delete_conversation")<null>({ conversationId }),
  loadKnowledgePack: <T = string>(workerId: string, packName: string) =>
    command("load_knowledge_pack")<T>({ workerId, packName }),
  getPackMetadata: <T = unknown>(workerId: string) => command("get_pack_metadata")<T>({ workerId }),
  chatWithKavel: (messages: CommandArgs["chat_with_kavel"]["messages"]) => command("chat_with_kavel")<null>({ messages }),
  chatWithKavelLocal: (messages: CommandArgs["chat_with_kavel_local"]["messages"]) =>
    command("chat_with_kavel_local")<null>({ messages }),
  debugContextPlan: <T = unknown>(query: string, mode: string, industry?: string | null) =>
    command("debug_context_plan")<T>({ query, mode, industry }),

  // Workforce
  getEmployees: <T = unknown[]>() => command("get_employees")<T>({}),
  getEmployee: <T = unknown>(id: string) => command("get_employee")<T>({ id }),
  createEmployee: <T = unknown>(input: CommandArgs["create_employee"]["input"]) => command("create_employee")<T>({ input }),
  updateEmployee: <T = unknown>(input: CommandArgs["update_employee"]["input"]) => command("update_employee")<T>({ input }),
  deleteEmployee: (id: string) => command("delete_employee")<null>({ id }),
  getVendors: <T = unknown[]>() => command("get_vendors")<T>({}),
  getVendor: <T = unknown>(id: string) => command("get_vendor")<T>({ id }),
  createVendor: <T = unknown>(input: CommandArgs["create_vendor"]["input"]) => command("create_vendor")<T>({ input }),
  updateVendor: <T = unknown>(input: CommandArgs["update_vendor"]["input"]) => command("update_vendor")<T>({ input }),
  deleteVendor: (id: string) => command("delete_vendor")<null>({ id }),
  getPayrollRuns: <T = unknown[]>() => command("get_payroll_runs")<T>({}),
  getPayrollRun: <T = unknown>(id: string) => command("get_payroll_run")<T>({ id }),
  createPayrollRun: <T = unknown>(input: CommandArgs["create_payroll_run"]["input"]) => command("create_payroll_run")<T>({ input }),
  deletePayrollRun: (id: string) => command("delete_payroll_run")<null>({ id }),
  getPayrollLineItems: <T = unknown[]>(payrollRunId: string) =>
    command("get_payroll_line_items")<T>({ payrollRunId }),
  createPayrollLineItem: <T = unknown>(input: CommandArgs["create_payroll_line_item"]["input"]) => command("create_payroll_line_item")<T>({ input }),
  getBankAccounts: <T = unknown[]>() => command("get_bank_accounts")<T>({}),
  getBankAccount: <T = unknown>(id: string) => command("get_bank_account")<T>({ id }),
  createBankAccount: <T = unknown>(input: CommandArgs["create_bank_account"]["input"]) => command("create_bank_account")<T>({ input }),
  updateBankAccount: <T = unknown>(input: CommandArgs["update_bank_account"]["input"]) => command("update_bank_account")<T>({ input }),
  deleteBankAccount: (id: string) => command("delete_bank_account")<null>({ id }),
  saveLaborCostCalculation: <T = unknown>(calc: LaborCostCalculation) =>
    command("save_labor_cost_calculation")<T>({
      // Built key by key from the camelCase form, so typed only as a whole.
      calculation: laborCostToRecord(calc) as unknown as CommandArgs["save_labor_cost_calculation"]["calculation"],
    }),
  loadLaborCostCalculations: async (): Promise<LaborCostCalculation[]> => {
    const records = await command("load_labor_cost_calculations")<LaborCostCalculationRecord[]>({});
    return records.map(laborCostFromRecord);
  },
  deleteLaborCostCalculation: (id: string) => command("delete_labor_cost_calculation")<null>({ id }),
  calculateEmployeeTrueCost: <T = unknown>(employeeId: string) =>
    command("calculate_employee_true_cost")<T>({ employeeId }),
  calculateAllTrueCosts: <T = unknown>() => command("calculate_all_true_costs")<T>({}),

  // Xero
  startXeroAuth: () => command("start_xero_auth")<{ auth_url: string }>({}),
  refreshXeroToken: <T = unknown>() => command("refresh_xero_token")<T>({}),
  disconnectXero: () => command("disconnect_xero")<null>({}),
  getXeroConnectionStatus: () => command("get_xero_connection_status")<XeroConnectionInfo | null>({}),
  xeroSyncNow: <T = unknown>() => command("xero_sync_now")<T>({}),
  xeroSyncEntity: <T = unknown>(entityType: string) => command("xero_sync_entity")<T>({ entityType }),

  // QuickBooks
  startQboAuth: () => command("start_qbo_auth")<{ auth_url: string }>({}),
  refreshQboToken: <T = unknown>() => command("refresh_qbo_token")<T>({}),
  disconnectQbo: () => command("disconnect_qbo")<null>({}),
  getQboConnectionStatus: () => command("get_qbo_connection_status")<QboConnectionInfo | null>({}),
  qboSyncNow: <T = unknown>() => command("qbo_sync_now")<T>({}),
  qboSyncEntity: <T = unknown>(entityType: string) => command("qbo_sync_entity")<T>({ entityType }),

  // Setup and help assistant
  initializeDorro: <T = unknown>() => command("initialize_dorro")<T>({}),
  downloadDorroModel: <T = unknown>() => command("download_dorro_model")<T>({}),
  dorroChat: <T = string>(messages: ChatMessage[], mode: string) => command("dorro_chat")<T>({ messages, mode }),
  saveDorroMessage: <T = unknown>(message: string, role: string, mode: string) =>
    command("save_dorro_message")<T>({ message, role, mode }),
  getDorroHistory: <T = unknown[]>(mode: string) => command("get_dorro_history")<T>({ mode }),

  // Compliance documents
  getAllComplianceDocuments: <T = unknown[]>() => command("get_all_compliance_documents")<T>({}),
  getComplianceDocument: <T = unknown>(id: string) => command("get_compliance_document")<T>({ id }),
  createComplianceDocument: <T = unknown>(input: CreateComplianceDocumentInput, bytes?: Bytes | null) =>
    command("create_compliance_document")<T>({ input, fileData: bytes ? byteValues(bytes) : null }),
  updateComplianceDocument: <T = unknown>(input: UpdateComplianceDocumentInput) => command("update_compliance_document")<T>({ input }),
  replaceComplianceDocumentFile: <T = unknown>(id: string, bytes: Bytes, fileName: string, fileType: string) =>
    command("replace_compliance_document_file")<T>({ id, fileData: byteValues(bytes), fileName, fileType }),
  deleteComplianceDocument: (id: string) => command("delete_compliance_document")<null>({ id }),
  openComplianceDocumentFile: (id: string) => command("open_compliance_document_file")<null>({ id }),
  getComplianceDocumentsByStatus: <T = unknown[]>(status: string) =>
    command("get_compliance_documents_by_status")<T>({ status }),
  getComplianceDocumentsByCategory: <T = unknown[]>(category: string) =>
    command("get_compliance_documents_by_category")<T>({ category }),
  searchComplianceDocuments: <T = unknown[]>(query: string) => command("search_compliance_documents")<T>({ query }),
  getComplianceDashboardStats: () => command("get_compliance_dashboard_stats")<ComplianceDashboardStats>({}),
  getComplianceCategories: <T = unknown[]>(industry?: string | null) =>
    command("get_compliance_categories")<T>({ industry: industry ?? null }),
  createCustomComplianceCategory: <T = unknown>(
    category: string,
    subcategory: string,
    description?: string | null,
    typicalValidityMonths?: number | null,
  ) =>
    command("create_custom_compliance_category")<T>({
      category,
      subcategory,
      description: description ?? null,
      typicalValidityMonths: typicalValidityMonths ?? null,
    }),
  checkExpiringComplianceDocuments: <T = unknown>() => command("check_expiring_compliance_documents")<T>({}),
  exportComplianceCsv: () => command("export_compliance_csv")<string>({}),

  // Organisation link
  migrateAddSupabaseColumns: () => command("migrate_add_supabase_columns")<null>({}),
  createBusinessWithOrg: (args: CommandArgs["create_business_with_org"]) => command("create_business_with_org")<string>(args),
  getBusinessByOrgId: <T = unknown>(supabaseOrgId: string) =>
    command("get_business_by_org_id")<T>({ supabaseOrgId }),
} as const;

export type CommandClientType = typeof CommandClient;
