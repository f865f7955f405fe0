#pragma once
// The plain-text summary of the business's own numbers that goes to the analyst's model with
// every request: profile, active bank accounts, newest transactions with totals, customers by
// lifetime value and a few key metrics. Built fresh per request; never shown or stored.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel {

class Connection;
class DatabaseConnection;

struct ContextBusinessRow {
    std::string name;
    std::optional<std::string> industry;
    std::optional<std::int32_t> employees;
    std::optional<double> annual_revenue;
};
VANTREL_RECORD(ContextBusinessRow, VANTREL_FIELD(name), VANTREL_FIELD(industry), VANTREL_FIELD(employees),
               VANTREL_FIELD(annual_revenue));

struct ContextCustomerRow {
    std::string name;
    std::int32_t transaction_count = 0;
    double lifetime_value = 0;
    std::optional<std::string> first_transaction_date;
    std::optional<std::string> last_transaction_date;
};
VANTREL_RECORD(ContextCustomerRow, VANTREL_FIELD(name), VANTREL_FIELD(transaction_count),
               VANTREL_FIELD(lifetime_value), VANTREL_FIELD(first_transaction_date),
               VANTREL_FIELD(last_transaction_date));

struct ContextTransactionRow {
    std::string date;
    std::string type;
    double amount = 0;
    std::optional<std::string> description;
    std::optional<std::string> category;
    std::optional<std::string> payment_status;
};
VANTREL_RECORD(ContextTransactionRow, VANTREL_FIELD(date), VANTREL_FIELD(type), VANTREL_FIELD(amount),
               VANTREL_FIELD(description), VANTREL_FIELD(category), VANTREL_FIELD(payment_status));

struct ContextBankAccountRow {
    std::string account_name;
    std::optional<std::string> account_type;
    std::string currency;
    double current_balance = 0;
    std::int32_t is_primary = 0;
    std::int32_t is_active = 0;
};
VANTREL_RECORD(ContextBankAccountRow, VANTREL_FIELD(account_name), VANTREL_FIELD(account_type),
               VANTREL_FIELD(currency), VANTREL_FIELD(current_balance), VANTREL_FIELD(is_primary),
               VANTREL_FIELD(is_active));

struct BusinessContext {
    std::string text;
    std::optional<std::string> industry;
};

std::expected<std::vector<ContextTransactionRow>, std::string> query_context_transactions(const Connection& conn);
std::expected<std::vector<ContextCustomerRow>, std::string> query_context_customers(const Connection& conn);
std::expected<std::optional<ContextBusinessRow>, std::string> query_context_business(const Connection& conn);
std::expected<std::vector<ContextBankAccountRow>, std::string> query_context_bank_accounts(const Connection& conn);

std::vector<ContextBankAccountRow> active_bank_accounts(const std::vector<ContextBankAccountRow>& accounts);

std::string format_business_context(const std::vector<ContextTransactionRow>& transactions,
                                    const std::vector<ContextCustomerRow>& customers,
                                    const std::optional<ContextBusinessRow>& business,
                                    const std::vector<ContextBankAccountRow>& bank_accounts);

std::expected<BusinessContext, std::string> build_business_context(DatabaseConnection& db);

}  // namespace vantrel
