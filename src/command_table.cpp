// The one list of commands. An entry is the command's name, its body and its
// parameters in the order the body takes them:
//   ipc::arg<T>("camelCaseKey")   an argument (std::optional<T>: may be absent or null)
//   ipc::state<T>("key")          managed state, looked up by type
//   ipc::app_handle               the application handle (events, data folder)
// Two commands are answered on the dispatching thread (sync_command); every
// other one runs as a task on the worker pool (command).

#include "command_table.hpp"

#include <fmt/format.h>

#include <array>
#include <vector>

#include "commands/migrations.hpp"
#include "commands/bank_accounts.hpp"
#include "commands/business.hpp"
#include "commands/customers.hpp"
#include "commands/data_sources.hpp"
#include "commands/health.hpp"
#include "commands/organization.hpp"
#include "commands/transactions.hpp"
#include "commands/vendors.hpp"
#include "commands/calculators.hpp"
#include "commands/employees.hpp"
#include "commands/payroll.hpp"
#include "commands/true_cost.hpp"
#include "commands/imports.hpp"
#include "database/connection.hpp"
#include "commands/api_key.hpp"
#include "ai/business_context.hpp"
#include "commands/chat.hpp"
#include "commands/conversations.hpp"
#include "commands/dorro.hpp"
#include "commands/local_model.hpp"
#include "knowledge_pack/store.hpp"
#include "ai/context_plan.hpp"
#include "commands/auth.hpp"
#include "commands/data.hpp"
#include "commands/settings.hpp"
#include "commands/wardel.hpp"
#include "compliance/file_store.hpp"
#include "commands/xero.hpp"
#include "commands/quickbooks.hpp"
#include "commands/quickbooks_sync.hpp"
#include "commands/xero_sync.hpp"
#include "database/connection.hpp"
#include "deep_link.hpp"
#include "plugins/host_commands.hpp"
#include "services/credential_store.hpp"
#include "services/clock.hpp"
#include "services/opener.hpp"

namespace vantrel {

using ipc::app_handle;
using ipc::arg;
using ipc::command;
using ipc::host_command;
using ipc::state;
using ipc::sync_command;

std::string greet(std::string name) {
    return fmt::format("Hello, {}! This greeting came from the Vantrel back end.", name);
}

namespace {

Result<std::string> greet_command(std::string name) { return greet(std::move(name)); }

Result<AuthDeepLink> handle_deeplink(std::string url) { return parse_auth_deep_link(url); }

Result<ContextPlan> debug_context_plan_command(std::string query, std::string mode, std::optional<std::string> industry) {
    return debug_context_plan(std::move(query), std::move(mode), std::move(industry));
}

// Scans of licences and police checks go with the rest of the user's data.
Result<void> sign_out_clear_all_data_and_files(DatabaseConnection& db, CredentialStore& store,
                                               const ipc::AppHandle& app) {
    auto cleared = sign_out_clear_all_data(db, store);
    if (!cleared) return cleared;
    remove_stored_compliance_files(app);
    return {};
}

const std::vector<ipc::CommandEntry>& table() {
    static const std::vector<ipc::CommandEntry> entries = {
        sync_command("greet", greet_command, arg<std::string>("name")),
        sync_command("handle_deeplink", handle_deeplink, arg<std::string>("url")),

        // Settings
        command("get_setting", get_setting, state<DatabaseConnection>("db"), arg<std::string>("key")),
        command("get_all_settings", get_all_settings, state<DatabaseConnection>("db")),
        command("save_setting", save_setting_now, state<DatabaseConnection>("db"), arg<std::string>("key"), arg<std::string>("value")),

        // AI provider key
        command("save_api_key", save_api_key, arg<std::string>("provider"), arg<std::string>("key"), state<ApiKeyCache>("cache"), state<DatabaseConnection>("db"), state<CredentialStore>("keychain")),
        command("get_api_key", get_api_key, state<CredentialStore>("keychain")),
        command("delete_api_key", delete_api_key, state<ApiKeyCache>("cache"), state<DatabaseConnection>("db"), state<CredentialStore>("keychain")),
        command("get_api_key_status", get_api_key_status, state<DatabaseConnection>("db")),
        command("verify_api_key", verify_api_key, arg<std::string>("provider"), arg<std::string>("key")),

        // Analyst chat: answers stream as events; the history is stored per worker
        command("chat_with_kavel", chat_with_kavel, arg<std::vector<ChatMessage>>("messages"), state<DatabaseConnection>("db"), state<ApiKeyCache>("keyCache"), state<CredentialStore>("keychain"), state<KnowledgePackPlaces>("knowledgePacks"), app_handle),
        command("chat_with_kavel_local", chat_with_kavel_local, arg<std::vector<ChatMessage>>("messages"), state<DatabaseConnection>("db"), state<CredentialStore>("keychain"), state<KnowledgePackPlaces>("knowledgePacks"), app_handle),
        command("get_business_context_coverage", get_business_context_coverage, state<DatabaseConnection>("db")),
        command("get_pack_metadata", get_pack_metadata_command, arg<std::string>("workerId"), state<KnowledgePackPlaces>("knowledgePacks")),
        command("load_knowledge_pack", load_knowledge_pack_command, arg<std::string>("workerId"), arg<std::string>("packName"), state<CredentialStore>("keychain"), state<KnowledgePackPlaces>("knowledgePacks")),
        command("debug_context_plan", debug_context_plan_command, arg<std::string>("query"), arg<std::string>("mode"), arg<std::optional<std::string>>("industry")),
        command("get_or_create_conversation", get_or_create_conversation, arg<std::string>("workerId"), state<DatabaseConnection>("db")),
        command("save_message", save_message, arg<std::string>("conversationId"), arg<std::string>("role"), arg<std::string>("content"), state<DatabaseConnection>("db")),
        command("get_messages", get_messages, arg<std::string>("conversationId"), arg<std::optional<std::int64_t>>("limit"), arg<std::optional<std::int64_t>>("offset"), state<DatabaseConnection>("db")),
        command("clear_conversation", clear_conversation, arg<std::string>("conversationId"), state<DatabaseConnection>("db")),
        command("delete_conversation", delete_conversation, arg<std::string>("conversationId"), state<DatabaseConnection>("db")),

        // Local model runtime and the setup and help assistant
        command("check_ollama_installed", check_ollama_installed),
        command("get_ollama_status", get_ollama_status),
        command("start_ollama", start_ollama),
        command("install_ollama", install_ollama, app_handle),
        command("pull_ollama_model", pull_ollama_model, app_handle, arg<std::string>("model")),
        command("get_system_info", get_system_info),
        command("initialize_dorro", initialize_dorro, app_handle),
        command("download_dorro_model", download_dorro_model, app_handle),
        command("dorro_chat", dorro_chat, arg<std::vector<DorroMessage>>("messages"), arg<std::string>("mode")),
        command("get_dorro_history", get_dorro_history, arg<std::string>("mode"), state<DatabaseConnection>("db")),
        command("save_dorro_message", save_dorro_message, arg<std::string>("message"), arg<std::string>("role"), arg<std::string>("mode"), state<DatabaseConnection>("db")),

        // Sign-in tokens
        command("store_auth_tokens", store_auth_tokens, arg<std::string>("accessToken"), arg<std::string>("refreshToken"), state<CredentialStore>("keychain")),
        command("get_auth_tokens", get_auth_tokens, state<CredentialStore>("keychain")),
        command("delete_auth_tokens", delete_auth_tokens, state<CredentialStore>("keychain")),

        // Data clearing
        command("clear_all_data", clear_all_data, state<DatabaseConnection>("db")),
        command("sign_out_clear_all_data", sign_out_clear_all_data_and_files, state<DatabaseConnection>("db"), state<CredentialStore>("keychain"), app_handle),
        command("migrate_add_supabase_columns", migrate_add_supabase_columns, state<DatabaseConnection>("db")),

        // Business records: profile and organisation link, customers, transactions, vendors, bank
        // accounts, health scores, KPI snapshots, data sources
        command("create_business", create_business, arg<std::string>("name", ipc::kLineText),
                arg<std::optional<std::string>>("industry", ipc::kLineText), arg<std::optional<std::int32_t>>("employees"),
                arg<std::optional<double>>("annualRevenue"), arg<std::optional<std::string>>("country", ipc::kLineText),
                arg<std::optional<std::string>>("businessType", ipc::kLineText), arg<std::optional<std::string>>("fairWorkAward", ipc::kLineText),
                state<DatabaseConnection>("db")),
        command("get_business", get_business, state<DatabaseConnection>("db")),
        command("update_business", update_business, arg<std::string>("id"),
                arg<std::optional<std::string>>("name", ipc::kLineText), arg<std::optional<std::string>>("industry", ipc::kLineText),
                arg<std::optional<std::int32_t>>("employees"), arg<std::optional<double>>("annualRevenue"),
                arg<std::optional<std::string>>("country", ipc::kLineText), arg<std::optional<std::string>>("businessType", ipc::kLineText),
                arg<std::optional<std::string>>("fairWorkAward", ipc::kLineText), state<DatabaseConnection>("db")),
        // A copy of the hosted organisation, whose name the sign-up form bounds: a sign-in never
        // fails on a name typed elsewhere.
        command("create_business_with_org", create_business_with_org, arg<std::string>("supabaseOrgId"),
                arg<std::string>("supabaseUserId"), arg<std::string>("name"),
                arg<std::optional<std::string>>("industry"), arg<std::optional<std::string>>("country"),
                arg<std::optional<std::string>>("state"), state<DatabaseConnection>("db")),
        command("get_business_by_org_id", get_business_by_org_id, arg<std::string>("supabaseOrgId"),
                state<DatabaseConnection>("db")),
        command("create_customer", create_customer, arg<std::string>("name", ipc::kLineText),
                arg<std::optional<std::string>>("email", ipc::kLineText), arg<std::optional<std::string>>("phone", ipc::kLineText),
                arg<std::optional<std::string>>("company", ipc::kLineText), state<DatabaseConnection>("db")),
        command("get_customers", get_customers, state<DatabaseConnection>("db")),
        command("create_transaction", create_transaction, arg<std::string>("date"),
                arg<std::string>("transactionType"), arg<double>("amount"),
                arg<std::optional<std::string>>("description", ipc::kNoteText), arg<std::optional<std::string>>("category", ipc::kLineText),
                state<DatabaseConnection>("db")),
        command("get_transactions", get_transactions, arg<std::optional<std::int32_t>>("limit"),
                state<DatabaseConnection>("db")),
        command("create_vendor", create_vendor, arg<CreateVendorInput>("input"), state<DatabaseConnection>("db")),
        command("get_vendor", get_vendor, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("get_vendors", get_vendors, state<DatabaseConnection>("db")),
        command("update_vendor", update_vendor, arg<UpdateVendorInput>("input"), state<DatabaseConnection>("db")),
        command("delete_vendor", delete_vendor, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("create_bank_account", create_bank_account, arg<CreateBankAccountInput>("input"),
                state<DatabaseConnection>("db")),
        command("get_bank_account", get_bank_account, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("get_bank_accounts", get_bank_accounts, state<DatabaseConnection>("db")),
        command("update_bank_account", update_bank_account, arg<UpdateBankAccountInput>("input"),
                state<DatabaseConnection>("db")),
        command("delete_bank_account", delete_bank_account, arg<std::string>("id"),
                state<DatabaseConnection>("db")),
        command("create_health_score", create_health_score, arg<std::string>("dimension"),
                arg<double>("score"), arg<std::string>("severity"), arg<std::optional<std::string>>("detailJson"),
                state<DatabaseConnection>("db")),
        command("get_health_scores", get_health_scores, state<DatabaseConnection>("db")),
        command("get_kpi_snapshots", get_kpi_snapshots, arg<std::optional<std::string>>("kpiName"),
                arg<std::optional<std::int32_t>>("limit"), state<DatabaseConnection>("db")),
        command("create_data_source", create_data_source, arg<std::string>("sourceType"),
                arg<std::string>("name", ipc::kLineText), state<DatabaseConnection>("db")),
        command("get_data_sources", get_data_sources, state<DatabaseConnection>("db")),

        // Workforce costs: employees, payroll, true cost, labour-cost calculations
        command("get_employees", get_employees, state<DatabaseConnection>("db")),
        command("get_employee", get_employee, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("create_employee", create_employee, arg<CreateEmployeeInput>("input"), state<DatabaseConnection>("db")),
        command("update_employee", update_employee, arg<UpdateEmployeeInput>("input"), state<DatabaseConnection>("db")),
        command("delete_employee", delete_employee, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("create_payroll_run", create_payroll_run, arg<CreatePayrollRunInput>("input"), state<DatabaseConnection>("db")),
        command("get_payroll_runs", get_payroll_runs, state<DatabaseConnection>("db")),
        command("get_payroll_run", get_payroll_run, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("delete_payroll_run", delete_payroll_run, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("get_payroll_line_items", get_payroll_line_items, arg<std::string>("payrollRunId"), state<DatabaseConnection>("db")),
        command("create_payroll_line_item", create_payroll_line_item, arg<CreatePayrollLineItemInput>("input"), state<DatabaseConnection>("db")),
        command("calculate_all_true_costs", calculate_all_true_costs, state<DatabaseConnection>("db"),
                state<Clock>("clock")),
        command("calculate_employee_true_cost", calculate_employee_true_cost, arg<std::string>("employeeId"),
                state<DatabaseConnection>("db"), state<Clock>("clock")),
        command("save_labor_cost_calculation", save_labor_cost_calculation, arg<LaborCostCalculation>("calculation"), state<DatabaseConnection>("db")),
        command("load_labor_cost_calculations", load_labor_cost_calculations, state<DatabaseConnection>("db")),
        command("delete_labor_cost_calculation", delete_labor_cost_calculation, arg<std::string>("id"), state<DatabaseConnection>("db")),

        // Data imports
        command("import_file", import_file, arg<std::string>("filePath"), state<DatabaseConnection>("db")),
        command("get_imports", get_imports, state<DatabaseConnection>("db")),
        command("get_import_preview", get_import_preview, arg<std::string>("importId"), state<DatabaseConnection>("db")),
        command("detect_columns", detect_columns, arg<std::string>("importId"), state<DatabaseConnection>("db")),
        command("normalize_import", normalize_import, arg<std::string>("importId"), arg<ColumnMapping>("mapping"),
                state<DatabaseConnection>("db")),
        command("delete_import", delete_import, arg<std::string>("importId"), state<DatabaseConnection>("db")),

        // Compliance documents: register, stored files, categories, export, expiry tracking
        command("create_compliance_document", create_compliance_document, arg<CreateComplianceDocumentInput>("input"),
                arg<std::optional<std::vector<std::uint8_t>>>("fileData", kMaxComplianceFileBytes), app_handle,
                state<DatabaseConnection>("db"),
                state<Clock>("clock")),
        command("get_compliance_document", get_compliance_document, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("get_all_compliance_documents", get_all_compliance_documents, state<DatabaseConnection>("db")),
        command("update_compliance_document", update_compliance_document, arg<UpdateComplianceDocumentInput>("input"),
                state<DatabaseConnection>("db"), state<Clock>("clock")),
        command("delete_compliance_document", delete_compliance_document, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("replace_compliance_document_file", replace_compliance_document_file, arg<std::string>("id"),
                arg<std::vector<std::uint8_t>>("fileData", kMaxComplianceFileBytes), arg<std::string>("fileName", ipc::kLineText),
                arg<std::string>("fileType", ipc::kLineText),
                app_handle, state<DatabaseConnection>("db"), state<Clock>("clock")),
        command("open_compliance_document_file", open_compliance_document_file, arg<std::string>("id"),
                state<DatabaseConnection>("db"), state<Opener>("opener")),
        command("get_compliance_documents_by_status", get_compliance_documents_by_status, arg<std::string>("status"),
                state<DatabaseConnection>("db")),
        command("get_compliance_documents_by_category", get_compliance_documents_by_category, arg<std::string>("category"),
                state<DatabaseConnection>("db")),
        command("search_compliance_documents", search_compliance_documents, arg<std::string>("query"),
                state<DatabaseConnection>("db")),
        command("get_compliance_dashboard_stats", get_compliance_dashboard_stats, state<DatabaseConnection>("db")),
        command("get_compliance_categories", get_compliance_categories, arg<std::optional<std::string>>("industry"),
                state<DatabaseConnection>("db")),
        command("create_custom_compliance_category", create_custom_compliance_category, arg<std::string>("category", ipc::kLineText),
                arg<std::string>("subcategory", ipc::kLineText), arg<std::optional<std::string>>("description", ipc::kNoteText),
                arg<std::optional<std::int32_t>>("typicalValidityMonths"), state<DatabaseConnection>("db"),
                state<Clock>("clock")),
        command("check_expiring_compliance_documents", check_expiring_compliance_documents,
                state<DatabaseConnection>("db"), state<Clock>("clock")),
        command("export_compliance_csv", export_compliance_csv, state<DatabaseConnection>("db")),

        // Xero connection: authorisation with its loopback callback, status, refresh, disconnection
        command("start_xero_auth", start_xero_auth, state<XeroAuthState>("authState"), state<DatabaseConnection>("db"),
                state<CredentialStore>("keychain"), state<Clock>("clock"), app_handle),
        command("handle_xero_callback", handle_xero_callback, arg<std::string>("code"), arg<std::string>("state"),
                state<XeroAuthState>("authState"), state<DatabaseConnection>("db"), state<CredentialStore>("keychain"),
                state<Clock>("clock")),
        command("disconnect_xero", disconnect_xero, state<DatabaseConnection>("db"), state<CredentialStore>("keychain")),
        command("get_xero_connection_status", get_xero_connection_status, state<DatabaseConnection>("db")),
        command("refresh_xero_token", refresh_xero_token_command, state<DatabaseConnection>("db"),
                state<CredentialStore>("keychain"), state<Clock>("clock")),
        command("xero_sync_now", xero_sync_now, state<DatabaseConnection>("db"), state<CredentialStore>("keychain"),
                state<Clock>("clock")),
        command("xero_sync_entity", xero_sync_entity, arg<std::string>("entityType"), state<DatabaseConnection>("db"),
                state<CredentialStore>("keychain"), state<Clock>("clock")),

        // QuickBooks connection: authorisation with its loopback callback, status, refresh, disconnection
        command("start_qbo_auth", start_qbo_auth, state<QboAuthState>("authState"), state<DatabaseConnection>("db"),
                state<CredentialStore>("keychain"), state<Clock>("clock"), app_handle),
        command("handle_qbo_callback", handle_qbo_callback, arg<std::string>("code"), arg<std::string>("state"),
                arg<std::string>("realmId"), arg<std::string>("expectedState"), arg<std::string>("clientId"),
                arg<std::string>("clientSecret"), state<QboAuthState>("authState"), state<DatabaseConnection>("db"),
                state<CredentialStore>("keychain"), state<Clock>("clock")),
        command("disconnect_qbo", disconnect_qbo, state<DatabaseConnection>("db")),
        command("get_qbo_connection_status", get_qbo_connection_status, state<DatabaseConnection>("db")),
        command("refresh_qbo_token", refresh_qbo_token_command, state<DatabaseConnection>("db"),
                state<CredentialStore>("keychain"), state<Clock>("clock")),

        // QuickBooks sync: the whole company, or one kind of record
        command("qbo_sync_now", qbo_sync_now, state<DatabaseConnection>("db"), state<CredentialStore>("keychain"),
                state<Clock>("clock")),
        command("qbo_sync_entity", qbo_sync_entity, arg<std::string>("entityType"), state<DatabaseConnection>("db"),
                state<CredentialStore>("keychain"), state<Clock>("clock")),

        // Served by the window host: its own identity, events and window state, and its plug-ins
        // (opener, dialog, notification, updater, process). Granted to the main window's page
        // unless marked refused.
        host_command("plugin:app|name"),
        host_command("plugin:app|version"),
        host_command("plugin:app|identifier"),
        host_command("plugin:app|runtime_version"),
        host_command("plugin:app|bundle_type"),
        host_command(ipc::host::event_listen),
        host_command(ipc::host::event_unlisten),
        host_command("plugin:event|emit"),
        host_command("plugin:event|emit_to"),
        host_command("plugin:window|title"),
        host_command("plugin:window|inner_size"),
        host_command("plugin:window|outer_size"),
        host_command("plugin:window|inner_position"),
        host_command("plugin:window|outer_position"),
        host_command("plugin:window|scale_factor"),
        host_command("plugin:window|is_maximized"),
        host_command("plugin:window|is_minimized"),
        host_command("plugin:window|is_fullscreen"),
        host_command("plugin:window|is_focused"),
        host_command("plugin:window|is_visible"),
        host_command("plugin:window|is_resizable"),
        host_command("plugin:window|is_decorated"),
        host_command("plugin:window|is_maximizable"),
        host_command("plugin:window|is_minimizable"),
        host_command("plugin:window|is_closable"),
        host_command("plugin:window|is_enabled"),
        host_command("plugin:window|is_always_on_top"),
        host_command("plugin:window|internal_toggle_maximize"),
        host_command("plugin:resources|close"),
        host_command(plugins::host::opener_open_url),
        host_command("plugin:opener|reveal_item_in_dir"),
        host_command("plugin:dialog|ask"),
        host_command(plugins::host::dialog_confirm),
        host_command(plugins::host::dialog_message),
        host_command(plugins::host::dialog_open),
        host_command("plugin:dialog|save"),
        host_command(plugins::host::dialog_save_file),
        host_command("plugin:notification|batch"),
        host_command("plugin:notification|cancel"),
        host_command("plugin:notification|check_permissions"),
        host_command("plugin:notification|create_channel"),
        host_command("plugin:notification|delete_channel"),
        host_command("plugin:notification|get_active"),
        host_command("plugin:notification|get_pending"),
        host_command("plugin:notification|is_permission_granted"),
        host_command("plugin:notification|list_channels"),
        host_command("plugin:notification|notify"),
        host_command("plugin:notification|permission_state"),
        host_command("plugin:notification|register_action_types"),
        host_command("plugin:notification|register_listener"),
        host_command("plugin:notification|remove_active"),
        host_command("plugin:notification|request_permission"),
        host_command("plugin:notification|show"),
        host_command(plugins::host::updater_check),
        host_command("plugin:updater|download"),
        host_command(plugins::host::updater_download_and_install),
        host_command("plugin:updater|install"),
        host_command(plugins::host::process_restart),
        // Ending the process is the host's own business, never the page's.
        host_command("plugin:process|exit", ipc::PageGrant::refused),
    };
    return entries;
}

// Application commands the page will call that are not built yet. The page's
// client may name these (a call answers "Command <name> not found" until the
// command is built); a built command leaves this list.
constexpr std::array<std::string_view, 0> kPlanned{};

}  // namespace

std::span<const ipc::CommandEntry> command_table() { return table(); }

std::span<const std::string_view> planned_commands() { return kPlanned; }

std::vector<std::string_view> host_command_names() {
    std::vector<std::string_view> names;
    for (const auto& entry : command_table())
        if (entry.dispatch == ipc::Dispatch::host) names.push_back(entry.name);
    return names;
}

}  // namespace vantrel
