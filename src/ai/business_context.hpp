#pragma once
// The plain-text summary of the business's own numbers that goes to the analyst's model with
// every request: profile, active bank accounts, totals over every transaction and customer, the
// newest transactions and the customers of highest lifetime value, and a few key metrics. Built
// fresh per request; never shown or stored.
//
// The totals are the screens' own: revenue is every transaction typed "income" or "revenue",
// expenses every other one, each counted by its size; the labour cost and the net profit are the
// Profitability screen's; so the analyst and the screens never disagree about the same business.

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

// Totals over every transaction, not only the listed ones.
struct ContextTransactionTotals {
    std::int64_t count = 0;
    double revenue = 0;
    std::int64_t revenue_count = 0;
    double expenses = 0;
    std::int64_t expense_count = 0;
    std::optional<std::string> first_date;
    std::optional<std::string> last_date;
};
VANTREL_RECORD(ContextTransactionTotals, VANTREL_FIELD(count), VANTREL_FIELD(revenue), VANTREL_FIELD(revenue_count),
               VANTREL_FIELD(expenses), VANTREL_FIELD(expense_count), VANTREL_FIELD(first_date),
               VANTREL_FIELD(last_date));

// Totals over every customer.
struct ContextCustomerTotals {
    std::int64_t count = 0;
    double lifetime_value = 0;
};
VANTREL_RECORD(ContextCustomerTotals, VANTREL_FIELD(count), VANTREL_FIELD(lifetime_value));

// An employee as the labour-cost estimate reads one.
struct ContextEmployeeRow {
    std::optional<std::string> status;
    std::optional<double> pay_rate;
    std::optional<std::string> pay_frequency;
    std::optional<std::string> employment_type;
    std::optional<double> casual_loading_rate;
};
VANTREL_RECORD(ContextEmployeeRow, VANTREL_FIELD(status), VANTREL_FIELD(pay_rate), VANTREL_FIELD(pay_frequency),
               VANTREL_FIELD(employment_type), VANTREL_FIELD(casual_loading_rate));

// The labour cost the Profitability screen takes off gross profit: the gross wages of every pay
// run; when those come to nothing, twelve months of the active employees' estimated pay.
struct ContextLabourCost {
    double amount = 0;
    bool estimated = false;     // no pay run records wages: the amount is the estimate
    std::int64_t pay_runs = 0;  // the runs whose wages were summed
};

// One employee's monthly pay as the screens estimate it: nothing without a rate or unless active;
// a salary over twelve; a day rate over five days a week; any other rate by the hour, 38 hours a
// week (20 part-time), a casual's rate with its loading.
double estimate_monthly_wage(const ContextEmployeeRow& employee);

// `run_wages`: every run's total gross wages, in the pay-runs list's order.
ContextLabourCost labour_cost(const std::vector<double>& run_wages, const std::vector<ContextEmployeeRow>& employees);

// What the context of the next question holds, as the chat screen says it: how many transactions
// and customers there are, how many of each are listed row by row, and the dates the
// transactions span.
struct ContextCoverage {
    std::int32_t transactions_total = 0;
    std::int32_t transactions_listed = 0;
    std::int32_t customers_total = 0;
    std::int32_t customers_listed = 0;
    std::optional<std::string> first_date;
    std::optional<std::string> last_date;
};
VANTREL_RECORD(ContextCoverage, VANTREL_FIELD(transactions_total), VANTREL_FIELD(transactions_listed),
               VANTREL_FIELD(customers_total), VANTREL_FIELD(customers_listed), VANTREL_FIELD(first_date),
               VANTREL_FIELD(last_date));

// Rows listed one by one; the totals cover every row whatever these are.
inline constexpr std::int32_t kContextTransactionsListed = 200;
inline constexpr std::int32_t kContextCustomersListed = 100;

struct BusinessContext {
    std::string text;
    std::optional<std::string> industry;
};

// The newest `kContextTransactionsListed` transactions, newest first.
std::expected<std::vector<ContextTransactionRow>, std::string> query_context_transactions(const Connection& conn);
// The `kContextCustomersListed` customers of highest lifetime value.
std::expected<std::vector<ContextCustomerRow>, std::string> query_context_customers(const Connection& conn);
std::expected<std::optional<ContextBusinessRow>, std::string> query_context_business(const Connection& conn);
std::expected<std::vector<ContextBankAccountRow>, std::string> query_context_bank_accounts(const Connection& conn);
std::expected<ContextTransactionTotals, std::string> query_context_transaction_totals(const Connection& conn);
std::expected<ContextCustomerTotals, std::string> query_context_customer_totals(const Connection& conn);
// The labour cost from every pay run and employee, each summed in the order its screen lists it.
std::expected<ContextLabourCost, std::string> query_context_labour_cost(const Connection& conn);

std::vector<ContextBankAccountRow> active_bank_accounts(const std::vector<ContextBankAccountRow>& accounts);

// `transactions` and `customers` are the listed rows; the totals cover every row. Gross profit is
// revenue less expenses, net profit that less the labour cost, as the Profitability screen has them.
std::string format_business_context(const std::vector<ContextTransactionRow>& transactions,
                                    const ContextTransactionTotals& transaction_totals,
                                    const ContextLabourCost& labour,
                                    const std::vector<ContextCustomerRow>& customers,
                                    const ContextCustomerTotals& customer_totals,
                                    const std::optional<ContextBusinessRow>& business,
                                    const std::vector<ContextBankAccountRow>& bank_accounts);

std::expected<BusinessContext, std::string> build_business_context(DatabaseConnection& db);

// What `build_business_context` would send now, without building it.
std::expected<ContextCoverage, std::string> read_business_context_coverage(DatabaseConnection& db);

}  // namespace vantrel
