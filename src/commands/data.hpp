#pragma once
// Bulk clearing of the local store.

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include "error.hpp"

namespace vantrel {

class CredentialStore;
class DatabaseConnection;

// Empties the imported and transactional business data: transactions, customers, imports and the
// remembered column mappings, in that order; the first failure ends the command.
Result<void> clear_all_data(DatabaseConnection& db);

// The tables sign_out_clear_all_data empties, in order: every table before the tables its foreign
// keys point to, so that the business row, last, always goes. The seeded reference tables and the
// compliance categories stay.
inline constexpr std::array<std::string_view, 29> kSignOutClearedTables = {
    "messages", "conversations", "dorro_chats",
    "payroll_line_items", "payroll_runs", "employee_cost_breakdown", "employees",
    "inventory_movements", "inventory_items",
    "transactions", "jobs", "customers", "vendors", "bank_accounts",
    "imports", "column_mappings",
    "kpi_snapshots", "health_scores", "recommendations", "alerts", "monthly_metrics",
    "labor_cost_calculations",
    "xero_sync_log", "xero_tokens", "quickbooks_tokens",
    "data_sources", "settings", "compliance_documents",
    "business",
};

// Empties one user's data at sign-out or before a new sign-in, and removes the stored QuickBooks
// app credentials. A table that cannot be emptied is skipped; only a poisoned lock fails it.
Result<void> sign_out_clear_all_data(DatabaseConnection& db, CredentialStore& store);

}  // namespace vantrel
