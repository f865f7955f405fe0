import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setTransportForTests } from "../ipc/core";
import { CommandClient } from "./commandClient";
import type { LaborCostCalculation } from "./types";

type Sent = { cmd: string; args: Record<string, unknown> };
let sent: Sent[] = [];
let reply: unknown = null;

beforeEach(() => {
  sent = [];
  reply = null;
  setTransportForTests(async (cmd, args) => {
    sent.push({ cmd, args });
    return reply;
  });
});
afterEach(() => setTransportForTests(null));

const calc: LaborCostCalculation = {
  id: "c1", name: "Chef", createdAt: "2024-01-01T00:00:00Z", numEmployees: 2, employmentPayType: "hourly",
  hourlyRate: 30, weeklyPay: null, hoursPerWeek: 38, employmentType: "full-time", state: "NSW",
  industry: "hospitality", superRate: 0.115, workersCompRate: 0.02, payrollTaxRate: 0.0545, leaveLoadingRate: 0.175,
  uniformsCost: 1, toolsCost: 2, vehicleCost: 3, phoneCost: 4, trainingCost: 5, baseHourly: 30, trueHourlyCost: 41.2,
  burdenPercentage: 0.37, totalWeeklyCost: 100, totalMonthlyCost: 400, totalAnnualCost: 5000,
};
const calcRecord = {
  id: "c1", name: "Chef", created_at: "2024-01-01T00:00:00Z", num_employees: 2, employment_pay_type: "hourly",
  hourly_rate: 30, weekly_pay: null, annual_salary: null, hours_per_week: 38, employment_type: "full-time",
  state: "NSW", industry: "hospitality", super_rate: 0.115, workers_comp_rate: 0.02, payroll_tax_rate: 0.0545,
  leave_loading_rate: 0.175, uniforms_cost: 1, tools_cost: 2, vehicle_cost: 3, phone_cost: 4, training_cost: 5,
  base_hourly: 30, true_hourly_cost: 41.2, burden_percentage: 0.37, total_weekly_cost: 100,
  total_monthly_cost: 400, total_annual_cost: 5000,
};

const biz = { name: "Acme", industry: "Retail", extra: 1 };
const input = { first_name: "Ann" };

// method, call arguments, command sent, exact argument object sent
const table: [keyof typeof CommandClient, unknown[], string, Record<string, unknown>][] = [
  ["getBusiness", [], "get_business", {}],
  ["createBusiness", [biz], "create_business", biz],
  ["updateBusiness", [{ id: "b1", name: "N" }], "update_business", { id: "b1", name: "N" }],
  ["getDataSources", [], "get_data_sources", {}],
  ["createDataSource", [{ sourceType: "csv", name: "x" }], "create_data_source", { sourceType: "csv", name: "x" }],
  ["getCustomers", [], "get_customers", {}],
  ["createCustomer", [{ name: "C", email: "e" }], "create_customer", { name: "C", email: "e" }],
  ["getTransactions", [], "get_transactions", {}],
  ["getTransactions", [10000], "get_transactions", { limit: 10000 }],
  ["createTransaction", [{ date: "2024-01-02", transaction_type: "income", amount: 5, description: "d", category: "c" }],
    "create_transaction", { date: "2024-01-02", transactionType: "income", amount: 5, description: "d", category: "c" }],
  ["createTransaction", [{ date: "2024-01-02", transaction_type: "expense", amount: -5 }],
    "create_transaction", { date: "2024-01-02", transactionType: "expense", amount: -5 }],
  ["getHealthScores", [], "get_health_scores", {}],
  ["createHealthScore", [{ dimension: "d", score: 1, severity: "s", detailJson: "{}" }], "create_health_score",
    { dimension: "d", score: 1, severity: "s", detailJson: "{}" }],
  ["getKpiSnapshots", [], "get_kpi_snapshots", {}],
  ["getKpiSnapshots", [{ kpiName: "k", limit: 3 }], "get_kpi_snapshots", { kpiName: "k", limit: 3 }],
  ["importFile", ["/tmp/a.csv"], "import_file", { filePath: "/tmp/a.csv" }],
  ["getImports", [], "get_imports", {}],
  ["getImportPreview", ["i1"], "get_import_preview", { importId: "i1" }],
  ["deleteImport", ["i1"], "delete_import", { importId: "i1" }],
  ["detectColumns", ["i1"], "detect_columns", { importId: "i1" }],
  ["normalizeImport", ["i1", { A: "date" }], "normalize_import", { importId: "i1", mapping: { A: "date" } }],
  ["clearAllData", [], "clear_all_data", {}],
  ["signOutClearAllData", [], "sign_out_clear_all_data", {}],
  ["saveApiKey", ["openai", "sk"], "save_api_key", { provider: "openai", key: "sk" }],
  ["getApiKeyStatus", [], "get_api_key_status", {}],
  ["getApiKey", [], "get_api_key", {}],
  ["deleteApiKey", [], "delete_api_key", {}],
  ["verifyApiKey", ["anthropic", "k"], "verify_api_key", { provider: "anthropic", key: "k" }],
  ["getSystemInfo", [], "get_system_info", {}],
  ["checkOllamaInstalled", [], "check_ollama_installed", {}],
  ["getOllamaStatus", [], "get_ollama_status", {}],
  ["startOllama", [], "start_ollama", {}],
  ["installOllama", [], "install_ollama", {}],
  ["pullOllamaModel", ["llama3"], "pull_ollama_model", { model: "llama3" }],
  ["saveSetting", ["ai_name", "Kavel"], "save_setting", { key: "ai_name", value: "Kavel" }],
  ["getSetting", ["ai_mode"], "get_setting", { key: "ai_mode" }],
  ["getAllSettings", [], "get_all_settings", {}],
  ["getOrCreateConversation", ["kavel"], "get_or_create_conversation", { workerId: "kavel" }],
  ["saveMessage", ["cv", "user", "hi"], "save_message", { conversationId: "cv", role: "user", content: "hi" }],
  ["getMessages", ["cv", 50, 0], "get_messages", { conversationId: "cv", limit: 50, offset: 0 }],
  ["getMessages", ["cv"], "get_messages", { conversationId: "cv" }],
  ["clearConversation", ["cv"], "clear_conversation", { conversationId: "cv" }],
  ["deleteConversation", ["cv"], "delete_conversation", { conversationId: "cv" }],
  ["loadKnowledgePack", ["kavel", "core"], "load_knowledge_pack", { workerId: "kavel", packName: "core" }],
  ["getPackMetadata", ["kavel"], "get_pack_metadata", { workerId: "kavel" }],
  ["chatWithKavel", [[{ role: "user", content: "hi" }]], "chat_with_kavel", { messages: [{ role: "user", content: "hi" }] }],
  ["chatWithKavelLocal", [[{ role: "user", content: "hi" }]], "chat_with_kavel_local", { messages: [{ role: "user", content: "hi" }] }],
  ["debugContextPlan", ["q", "cloud", "Retail"], "debug_context_plan", { query: "q", mode: "cloud", industry: "Retail" }],
  ["getEmployees", [], "get_employees", {}],
  ["getEmployee", ["e1"], "get_employee", { id: "e1" }],
  ["createEmployee", [input], "create_employee", { input }],
  ["updateEmployee", [input], "update_employee", { input }],
  ["deleteEmployee", ["e1"], "delete_employee", { id: "e1" }],
  ["getVendors", [], "get_vendors", {}],
  ["getVendor", ["v1"], "get_vendor", { id: "v1" }],
  ["createVendor", [input], "create_vendor", { input }],
  ["updateVendor", [input], "update_vendor", { input }],
  ["deleteVendor", ["v1"], "delete_vendor", { id: "v1" }],
  ["getPayrollRuns", [], "get_payroll_runs", {}],
  ["getPayrollRun", ["p1"], "get_payroll_run", { id: "p1" }],
  ["createPayrollRun", [input], "create_payroll_run", { input }],
  ["deletePayrollRun", ["p1"], "delete_payroll_run", { id: "p1" }],
  ["getPayrollLineItems", ["p1"], "get_payroll_line_items", { payrollRunId: "p1" }],
  ["createPayrollLineItem", [input], "create_payroll_line_item", { input }],
  ["getBankAccounts", [], "get_bank_accounts", {}],
  ["getBankAccount", ["a1"], "get_bank_account", { id: "a1" }],
  ["createBankAccount", [input], "create_bank_account", { input }],
  ["updateBankAccount", [input], "update_bank_account", { input }],
  ["deleteBankAccount", ["a1"], "delete_bank_account", { id: "a1" }],
  ["saveLaborCostCalculation", [calc], "save_labor_cost_calculation", { calculation: calcRecord }],
  ["loadLaborCostCalculations", [], "load_labor_cost_calculations", {}],
  ["deleteLaborCostCalculation", ["c1"], "delete_labor_cost_calculation", { id: "c1" }],
  ["calculateEmployeeTrueCost", ["e1"], "calculate_employee_true_cost", { employeeId: "e1" }],
  ["calculateAllTrueCosts", [], "calculate_all_true_costs", {}],
  ["startXeroAuth", [], "start_xero_auth", {}],
  ["refreshXeroToken", [], "refresh_xero_token", {}],
  ["disconnectXero", [], "disconnect_xero", {}],
  ["getXeroConnectionStatus", [], "get_xero_connection_status", {}],
  ["xeroSyncNow", [], "xero_sync_now", {}],
  ["xeroSyncEntity", ["contacts"], "xero_sync_entity", { entityType: "contacts" }],
  ["startQboAuth", [], "start_qbo_auth", {}],
  ["refreshQboToken", [], "refresh_qbo_token", {}],
  ["disconnectQbo", [], "disconnect_qbo", {}],
  ["getQboConnectionStatus", [], "get_qbo_connection_status", {}],
  ["qboSyncNow", [], "qbo_sync_now", {}],
  ["qboSyncEntity", ["customers"], "qbo_sync_entity", { entityType: "customers" }],
  ["initializeDorro", [], "initialize_dorro", {}],
  ["downloadDorroModel", [], "download_dorro_model", {}],
  ["dorroChat", [[{ role: "user", content: "hi" }], "help"], "dorro_chat",
    { messages: [{ role: "user", content: "hi" }], mode: "help" }],
  ["saveDorroMessage", ["hi", "user", "help"], "save_dorro_message", { message: "hi", role: "user", mode: "help" }],
  ["getDorroHistory", ["help"], "get_dorro_history", { mode: "help" }],
  ["getAllComplianceDocuments", [], "get_all_compliance_documents", {}],
  ["getComplianceDocument", ["d1"], "get_compliance_document", { id: "d1" }],
  ["createComplianceDocument", [input, new Uint8Array([0, 7, 255])], "create_compliance_document",
    { input, fileData: [0, 7, 255] }],
  ["createComplianceDocument", [input], "create_compliance_document", { input, fileData: null }],
  ["updateComplianceDocument", [input], "update_compliance_document", { input }],
  ["replaceComplianceDocumentFile", ["d1", new Uint8Array([1, 2]), "a.pdf", "application/pdf"],
    "replace_compliance_document_file", { id: "d1", fileData: [1, 2], fileName: "a.pdf", fileType: "application/pdf" }],
  ["deleteComplianceDocument", ["d1"], "delete_compliance_document", { id: "d1" }],
  ["openComplianceDocumentFile", ["d1"], "open_compliance_document_file", { id: "d1" }],
  ["getComplianceDocumentsByStatus", ["expired"], "get_compliance_documents_by_status", { status: "expired" }],
  ["getComplianceDocumentsByCategory", ["cat_1"], "get_compliance_documents_by_category", { category: "cat_1" }],
  ["searchComplianceDocuments", ["fire"], "search_compliance_documents", { query: "fire" }],
  ["getComplianceDashboardStats", [], "get_compliance_dashboard_stats", {}],
  ["getComplianceCategories", [], "get_compliance_categories", { industry: null }],
  ["getComplianceCategories", ["Retail"], "get_compliance_categories", { industry: "Retail" }],
  ["createCustomComplianceCategory", ["Safety", "Fire"], "create_custom_compliance_category",
    { category: "Safety", subcategory: "Fire", description: null, typicalValidityMonths: null }],
  ["createCustomComplianceCategory", ["Safety", "Fire", "d", 12], "create_custom_compliance_category",
    { category: "Safety", subcategory: "Fire", description: "d", typicalValidityMonths: 12 }],
  ["checkExpiringComplianceDocuments", [], "check_expiring_compliance_documents", {}],
  ["exportComplianceCsv", [], "export_compliance_csv", {}],
  ["migrateAddSupabaseColumns", [], "migrate_add_supabase_columns", {}],
  ["createBusinessWithOrg", [{ supabaseOrgId: "o", supabaseUserId: "u", name: "n", industry: null, country: null, state: null }],
    "create_business_with_org", { supabaseOrgId: "o", supabaseUserId: "u", name: "n", industry: null, country: null, state: null }],
  ["getBusinessByOrgId", ["o1"], "get_business_by_org_id", { supabaseOrgId: "o1" }],
];

describe("CommandClient", () => {
  it("has exactly 105 methods, each covered by the table", () => {
    const methods = Object.keys(CommandClient);
    expect(methods).toHaveLength(105);
    expect(new Set(table.map(([m]) => m))).toEqual(new Set(methods));
  });

  it.each(table)("%s sends the command and exact arguments", async (method, callArgs, cmd, args) => {
    reply = method === "loadLaborCostCalculations" ? [] : null;
    await (CommandClient[method] as (...a: unknown[]) => Promise<unknown>)(...callArgs);
    expect(sent).toEqual([{ cmd, args }]);
  });

  it("returns the command's value unchanged and passes rejections through", async () => {
    reply = { id: "b1", name: "Acme" };
    await expect(CommandClient.getBusiness()).resolves.toEqual({ id: "b1", name: "Acme" });
    setTransportForTests(async () => {
      throw "Failed to query customers: disk I/O error";
    });
    await expect(CommandClient.getCustomers()).rejects.toBe("Failed to query customers: disk I/O error");
  });

  it("turns loaded labour-cost records into the page form", async () => {
    reply = [calcRecord];
    const [loaded] = await CommandClient.loadLaborCostCalculations();
    expect(loaded).not.toHaveProperty("weeklyPay");
    expect(loaded).not.toHaveProperty("annualSalary");
    expect(loaded).toMatchObject({ hourlyRate: 30, createdAt: calc.createdAt, totalAnnualCost: 5000 });
    expect(Object.keys(loaded)).toHaveLength(25);
  });

  it("sends a missing hourly rate as null", async () => {
    const { hourlyRate: _omit, ...rest } = calc;
    await CommandClient.saveLaborCostCalculation(rest as LaborCostCalculation);
    expect((sent[0].args.calculation as Record<string, unknown>).hourly_rate).toBeNull();
  });
});
