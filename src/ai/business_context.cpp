#include "ai/business_context.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "database/connection.hpp"
#include "records/row_mapping.hpp"

namespace vantrel {

namespace {

// "$1234.50", "$-12.50": two decimals, no separators, the sign after the dollar.
std::string money(double value) { return fmt::format("${:.2f}", value); }

std::string_view or_dash(const std::optional<std::string>& value) { return value ? std::string_view(*value) : "-"; }

template <class T>
std::expected<T, std::string> or_text(DbResult<T> result) {
    if (!result) return std::unexpected(database_error(result.error()));
    return std::move(*result);
}

}  // namespace

std::expected<std::vector<ContextTransactionRow>, std::string> query_context_transactions(const Connection& conn) {
    return or_text(conn.query_map(
        "SELECT date, type, amount, description, category, payment_status FROM transactions ORDER BY date DESC "
        "LIMIT 200",
        record_from_row<ContextTransactionRow>));
}

std::expected<std::vector<ContextCustomerRow>, std::string> query_context_customers(const Connection& conn) {
    return or_text(conn.query_map(
        "SELECT name, transaction_count, lifetime_value, first_transaction_date, last_transaction_date FROM "
        "customers ORDER BY lifetime_value DESC LIMIT 100",
        record_from_row<ContextCustomerRow>));
}

std::expected<std::optional<ContextBusinessRow>, std::string> query_context_business(const Connection& conn) {
    return or_text(conn.query_optional("SELECT name, industry, employees, annual_revenue FROM business LIMIT 1",
                                       record_from_row<ContextBusinessRow>));
}

std::expected<std::vector<ContextBankAccountRow>, std::string> query_context_bank_accounts(const Connection& conn) {
    return or_text(conn.query_map(
        "SELECT account_name, account_type, currency, current_balance, is_primary, is_active FROM bank_accounts "
        "ORDER BY is_primary DESC, account_name ASC",
        record_from_row<ContextBankAccountRow>));
}

static_assert(kContextTransactionsListed == 200 && kContextCustomersListed == 100,
              "the listing queries' limits");

std::expected<ContextTransactionTotals, std::string> query_context_transaction_totals(const Connection& conn) {
    return or_text(conn.query_row(
        "SELECT COUNT(*), "
        "COALESCE(SUM(CASE WHEN type IN ('income', 'revenue') THEN ABS(amount) END), 0), "
        "COUNT(CASE WHEN type IN ('income', 'revenue') THEN 1 END), "
        "COALESCE(SUM(CASE WHEN type IN ('income', 'revenue') THEN 0 ELSE ABS(amount) END), 0), "
        "COUNT(CASE WHEN type IN ('income', 'revenue') THEN NULL ELSE 1 END), "
        "MIN(date), MAX(date) FROM transactions",
        record_from_row<ContextTransactionTotals>));
}

std::expected<ContextCustomerTotals, std::string> query_context_customer_totals(const Connection& conn) {
    return or_text(conn.query_row("SELECT COUNT(*), COALESCE(SUM(lifetime_value), 0) FROM customers",
                                  record_from_row<ContextCustomerTotals>));
}

double estimate_monthly_wage(const ContextEmployeeRow& employee) {
    const double rate = employee.pay_rate.value_or(0);
    if (rate == 0 || employee.status != "active") return 0;
    const std::string_view frequency = employee.pay_frequency ? std::string_view(*employee.pay_frequency) : "hourly";
    if (frequency == "salary") return rate / 12;
    if (frequency == "daily") return (rate * 5 * 52) / 12;
    const double hours_per_week = employee.employment_type == "part-time" ? 20 : 38;
    const double loading = employee.casual_loading_rate.value_or(0);
    const double hourly = employee.employment_type == "casual" && loading != 0 ? rate * (1 + loading) : rate;
    return (hourly * hours_per_week * 52) / 12;
}

ContextLabourCost labour_cost(const std::vector<double>& run_wages, const std::vector<ContextEmployeeRow>& employees) {
    double recorded = 0;
    for (double wages : run_wages) recorded += wages;
    if (recorded > 0) return {recorded, false, static_cast<std::int64_t>(run_wages.size())};
    double monthly = 0;
    for (const auto& e : employees)
        if (e.status == "active") monthly += estimate_monthly_wage(e);
    return {12 * monthly, true, 0};
}

std::expected<ContextLabourCost, std::string> query_context_labour_cost(const Connection& conn) {
    // The orders of the pay-runs and employees lists, so the sums are the screen's to the cent.
    auto wages = or_text(conn.query_map("SELECT total_gross_wages FROM payroll_runs ORDER BY pay_period_start DESC",
                                        [](Row& row) { return row.get<double>(0); }));
    if (!wages) return std::unexpected(wages.error());
    auto employees = or_text(conn.query_map(
        "SELECT status, pay_rate, pay_frequency, employment_type, casual_loading_rate FROM employees "
        "ORDER BY last_name ASC, first_name ASC",
        record_from_row<ContextEmployeeRow>));
    if (!employees) return std::unexpected(employees.error());
    return labour_cost(*wages, *employees);
}

std::vector<ContextBankAccountRow> active_bank_accounts(const std::vector<ContextBankAccountRow>& accounts) {
    std::vector<ContextBankAccountRow> active;
    std::copy_if(accounts.begin(), accounts.end(), std::back_inserter(active),
                 [](const ContextBankAccountRow& a) { return a.is_active != 0; });
    return active;
}

std::string format_business_context(const std::vector<ContextTransactionRow>& transactions,
                                    const ContextTransactionTotals& transaction_totals,
                                    const ContextLabourCost& labour,
                                    const std::vector<ContextCustomerRow>& customers,
                                    const ContextCustomerTotals& customer_totals,
                                    const std::optional<ContextBusinessRow>& business,
                                    const std::vector<ContextBankAccountRow>& bank_accounts) {
    std::string out;
    auto line = [&out](std::string_view text) {
        out.append(text);
        out.push_back('\n');
    };

    if (business) {
        line(fmt::format("=== BUSINESS: {} ===", business->name));
        if (business->industry) line(fmt::format("Industry: {}", *business->industry));
        if (business->employees) line(fmt::format("Employees: {}", *business->employees));
        if (business->annual_revenue) line(fmt::format("Annual Revenue: ${:.0f}", *business->annual_revenue));
        line("");
    }

    const auto active = active_bank_accounts(bank_accounts);
    if (!active.empty()) {
        double total = 0;
        for (const auto& a : active) total += a.current_balance;
        line(fmt::format("=== BANK ACCOUNTS ({} active) ===", active.size()));
        line(fmt::format("Total bank balance: {}", money(total)));
        line("Account | Type | Currency | Balance | Primary");
        line("---|---|---|---|---");
        for (const auto& a : active)
            line(fmt::format("{} | {} | {} | {} | {}", a.account_name, or_dash(a.account_type), a.currency,
                             money(a.current_balance), a.is_primary != 0 ? "Yes" : "No"));
        line("");
    }

    const auto& tt = transaction_totals;
    if (std::cmp_greater(tt.count, transactions.size()))
        line(fmt::format("=== TRANSACTIONS ({} total; the {} most recent listed below) ===", tt.count,
                         transactions.size()));
    else
        line(fmt::format("=== TRANSACTIONS ({} total) ===", tt.count));
    line(fmt::format("Revenue: {} from {} transactions", money(tt.revenue), tt.revenue_count));
    line(fmt::format("Expenses: {} from {} transactions", money(tt.expenses), tt.expense_count));
    const double gross_profit = tt.revenue - tt.expenses;
    line(fmt::format("Gross profit: {} (revenue less expenses, before labour)", money(gross_profit)));
    if (labour.estimated)
        line(fmt::format("Labour cost: {} (no pay run records wages; estimated as 12 months of the active employees' "
                         "pay)",
                         money(labour.amount)));
    else
        line(fmt::format("Labour cost: {} (gross wages of {} recorded pay run{})", money(labour.amount),
                         labour.pay_runs, labour.pay_runs == 1 ? "" : "s"));
    line(fmt::format("Net profit: {} (gross profit less labour cost)", money(tt.revenue - tt.expenses - labour.amount)));
    line("");
    if (tt.first_date && tt.last_date) {
        line(fmt::format("Date range: {} to {}", *tt.first_date, *tt.last_date));
        line("");
    }
    line("Date | Type | Amount | Description | Category | Status");
    line("---|---|---|---|---|---");
    for (const auto& t : transactions)
        line(fmt::format("{} | {} | {} | {} | {} | {}", t.date, t.type, money(t.amount), or_dash(t.description),
                         or_dash(t.category), or_dash(t.payment_status)));

    const auto& ct = customer_totals;
    line("");
    if (std::cmp_greater(ct.count, customers.size()))
        line(fmt::format("=== CUSTOMERS ({} total; the {} of highest lifetime value listed below) ===", ct.count,
                         customers.size()));
    else
        line(fmt::format("=== CUSTOMERS ({} total) ===", ct.count));
    line("Name | Transactions | Lifetime Value | First Seen | Last Seen");
    line("---|---|---|---|---");
    for (const auto& c : customers)
        line(fmt::format("{} | {} | {} | {} | {}", c.name, c.transaction_count, money(c.lifetime_value),
                         or_dash(c.first_transaction_date), or_dash(c.last_transaction_date)));

    if (!customers.empty() && ct.count > 0) {
        double top_three = 0;
        for (std::size_t i = 0; i < customers.size() && i < 3; ++i) top_three += customers[i].lifetime_value;
        const double concentration = ct.lifetime_value > 0 ? top_three / ct.lifetime_value * 100 : 0;
        line("");
        line("=== KEY METRICS ===");
        line(fmt::format("Top customer: {} ({})", customers.front().name, money(customers.front().lifetime_value)));
        line(fmt::format("Customer concentration (top 3): {:.0f}% of revenue", concentration));
        line(fmt::format("Average customer value: {}",
                         money(ct.lifetime_value / static_cast<double>(ct.count))));
    } else if (tt.count == 0) {
        line("");
        line("[No business data imported yet. Ask the user to import their data from the Data Sources page.]");
    }
    return out;
}

std::expected<BusinessContext, std::string> build_business_context(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> std::expected<BusinessContext, std::string> {
        auto transactions = query_context_transactions(conn);
        if (!transactions) return std::unexpected(transactions.error());
        auto transaction_totals = query_context_transaction_totals(conn);
        if (!transaction_totals) return std::unexpected(transaction_totals.error());
        auto customers = query_context_customers(conn);
        if (!customers) return std::unexpected(customers.error());
        auto customer_totals = query_context_customer_totals(conn);
        if (!customer_totals) return std::unexpected(customer_totals.error());
        auto labour = query_context_labour_cost(conn);
        if (!labour) return std::unexpected(labour.error());
        auto business = query_context_business(conn);
        if (!business) return std::unexpected(business.error());
        auto accounts = query_context_bank_accounts(conn);
        if (!accounts) return std::unexpected(accounts.error());
        BusinessContext context;
        context.text = format_business_context(*transactions, *transaction_totals, *labour, *customers,
                                               *customer_totals, *business, *accounts);
        if (*business) context.industry = (*business)->industry;
        return context;
    });
}

std::expected<ContextCoverage, std::string> read_business_context_coverage(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> std::expected<ContextCoverage, std::string> {
        auto transactions = query_context_transaction_totals(conn);
        if (!transactions) return std::unexpected(transactions.error());
        auto customers = query_context_customer_totals(conn);
        if (!customers) return std::unexpected(customers.error());
        const auto count = [](std::int64_t n) {
            return static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
        };
        ContextCoverage coverage;
        coverage.transactions_total = count(transactions->count);
        coverage.transactions_listed = std::min(coverage.transactions_total, kContextTransactionsListed);
        coverage.customers_total = count(customers->count);
        coverage.customers_listed = std::min(coverage.customers_total, kContextCustomersListed);
        coverage.first_date = transactions->first_date;
        coverage.last_date = transactions->last_date;
        return coverage;
    });
}

}  // namespace vantrel
