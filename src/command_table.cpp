// The one list of commands. An entry is the command's name, its body and its
// parameters in the order the body takes them:
//   ipc::arg<T>("camelCaseKey")   an argument (std::optional<T>: may be absent or null)
//   ipc::state<T>("key")          managed state, looked up by type
//   ipc::app_handle               the application handle (events, data folder)
// Two commands are answered on the dispatching thread (sync_command); every
// other one runs as a task on the worker pool (command).

#include "command_table.hpp"

#include <fmt/format.h>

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
#include "commands/auth.hpp"
#include "commands/data.hpp"
#include "commands/settings.hpp"
#include "database/connection.hpp"
#include "deep_link.hpp"
#include "platform/credential_store.hpp"

namespace vantrel {

using ipc::app_handle;
using ipc::arg;
using ipc::command;
using ipc::state;
using ipc::sync_command;

std::string greet(std::string name) {
    return fmt::format("Hello, {}! This greeting came from the Vantrel back end.", name);
}

namespace {

AuthDeepLink handle_deeplink(std::string url) { return parse_auth_deep_link(url); }

const std::vector<ipc::CommandEntry>& table() {
    static const std::vector<ipc::CommandEntry> entries = {
        sync_command("greet", greet, arg<std::string>("name")),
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

        // Sign-in tokens
        command("store_auth_tokens", store_auth_tokens, arg<std::string>("accessToken"), arg<std::string>("refreshToken"), state<CredentialStore>("keychain")),
        command("get_auth_tokens", get_auth_tokens, state<CredentialStore>("keychain")),
        command("delete_auth_tokens", delete_auth_tokens, state<CredentialStore>("keychain")),

        // Data clearing
        command("clear_all_data", clear_all_data, state<DatabaseConnection>("db")),
        command("sign_out_clear_all_data", sign_out_clear_all_data, state<DatabaseConnection>("db"), state<CredentialStore>("keychain")),
        command("migrate_add_supabase_columns", migrate_add_supabase_columns, state<DatabaseConnection>("db")),

        // Business records: profile and organisation link, customers, transactions, vendors, bank
        // accounts, health scores, KPI snapshots, data sources
        command("create_business", handlers::create_business, arg<std::string>("name"),
                arg<std::optional<std::string>>("industry"), arg<std::optional<std::int32_t>>("employees"),
                arg<std::optional<double>>("annualRevenue"), arg<std::optional<std::string>>("country"),
                arg<std::optional<std::string>>("businessType"), arg<std::optional<std::string>>("fairWorkAward"),
                state<DatabaseConnection>("db")),
        command("get_business", handlers::get_business, state<DatabaseConnection>("db")),
        command("update_business", handlers::update_business, arg<std::string>("id"),
                arg<std::optional<std::string>>("name"), arg<std::optional<std::string>>("industry"),
                arg<std::optional<std::int32_t>>("employees"), arg<std::optional<double>>("annualRevenue"),
                arg<std::optional<std::string>>("country"), arg<std::optional<std::string>>("businessType"),
                arg<std::optional<std::string>>("fairWorkAward"), state<DatabaseConnection>("db")),
        command("create_business_with_org", handlers::create_business_with_org, arg<std::string>("supabaseOrgId"),
                arg<std::string>("supabaseUserId"), arg<std::string>("name"),
                arg<std::optional<std::string>>("industry"), arg<std::optional<std::string>>("country"),
                arg<std::optional<std::string>>("state"), state<DatabaseConnection>("db")),
        command("get_business_by_org_id", handlers::get_business_by_org_id, arg<std::string>("supabaseOrgId"),
                state<DatabaseConnection>("db")),
        command("create_customer", handlers::create_customer, arg<std::string>("name"),
                arg<std::optional<std::string>>("email"), arg<std::optional<std::string>>("phone"),
                arg<std::optional<std::string>>("company"), state<DatabaseConnection>("db")),
        command("get_customers", handlers::get_customers, state<DatabaseConnection>("db")),
        command("create_transaction", handlers::create_transaction, arg<std::string>("date"),
                arg<std::string>("transactionType"), arg<double>("amount"),
                arg<std::optional<std::string>>("description"), arg<std::optional<std::string>>("category"),
                state<DatabaseConnection>("db")),
        command("get_transactions", handlers::get_transactions, arg<std::optional<std::int32_t>>("limit"),
                state<DatabaseConnection>("db")),
        command("create_vendor", handlers::create_vendor, arg<CreateVendorInput>("input"), state<DatabaseConnection>("db")),
        command("get_vendor", handlers::get_vendor, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("get_vendors", handlers::get_vendors, state<DatabaseConnection>("db")),
        command("update_vendor", handlers::update_vendor, arg<UpdateVendorInput>("input"), state<DatabaseConnection>("db")),
        command("delete_vendor", handlers::delete_vendor, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("create_bank_account", handlers::create_bank_account, arg<CreateBankAccountInput>("input"),
                state<DatabaseConnection>("db")),
        command("get_bank_account", handlers::get_bank_account, arg<std::string>("id"), state<DatabaseConnection>("db")),
        command("get_bank_accounts", handlers::get_bank_accounts, state<DatabaseConnection>("db")),
        command("update_bank_account", handlers::update_bank_account, arg<UpdateBankAccountInput>("input"),
                state<DatabaseConnection>("db")),
        command("delete_bank_account", handlers::delete_bank_account, arg<std::string>("id"),
                state<DatabaseConnection>("db")),
        command("create_health_score", handlers::create_health_score, arg<std::string>("dimension"),
                arg<double>("score"), arg<std::string>("severity"), arg<std::optional<std::string>>("detailJson"),
                state<DatabaseConnection>("db")),
        command("get_health_scores", handlers::get_health_scores, state<DatabaseConnection>("db")),
        command("get_kpi_snapshots", handlers::get_kpi_snapshots, arg<std::optional<std::string>>("kpiName"),
                arg<std::optional<std::int32_t>>("limit"), state<DatabaseConnection>("db")),
        command("create_data_source", handlers::create_data_source, arg<std::string>("sourceType"),
                arg<std::string>("name"), state<DatabaseConnection>("db")),
        command("get_data_sources", handlers::get_data_sources, state<DatabaseConnection>("db")),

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
        command("calculate_all_true_costs", calculate_all_true_costs, state<DatabaseConnection>("db")),
        command("calculate_employee_true_cost", calculate_employee_true_cost, arg<std::string>("employeeId"), state<DatabaseConnection>("db")),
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
    };
    return entries;
}

}  // namespace

std::span<const ipc::CommandEntry> command_table() { return table(); }

}  // namespace vantrel
