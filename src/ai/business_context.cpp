#include "ai/business_context.hpp"

#include <fmt/format.h>

#include <algorithm>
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
        "LIMIT 500",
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

std::vector<ContextBankAccountRow> active_bank_accounts(const std::vector<ContextBankAccountRow>& accounts) {
    std::vector<ContextBankAccountRow> active;
    std::copy_if(accounts.begin(), accounts.end(), std::back_inserter(active),
                 [](const ContextBankAccountRow& a) { return a.is_active != 0; });
    return active;
}

std::string format_business_context(const std::vector<ContextTransactionRow>& transactions,
                                    const std::vector<ContextCustomerRow>& customers,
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

    double revenue = 0, expenses = 0;
    std::size_t revenue_count = 0, expense_count = 0;
    for (const auto& t : transactions) {
        if (t.type == "income") revenue += t.amount, ++revenue_count;
        else if (t.type == "expense") expenses += t.amount, ++expense_count;
    }
    line(fmt::format("=== TRANSACTIONS ({} total) ===", transactions.size()));
    line(fmt::format("Revenue: {} from {} transactions", money(revenue), revenue_count));
    line(fmt::format("Expenses: {} from {} transactions", money(expenses), expense_count));
    line(fmt::format("Net: {}", money(revenue - expenses)));
    line("");
    if (!transactions.empty()) {
        line(fmt::format("Date range: {} to {}", transactions.back().date, transactions.front().date));
        line("");
    }
    line("Date | Type | Amount | Description | Category | Status");
    line("---|---|---|---|---|---");
    const std::size_t listed = std::min<std::size_t>(transactions.size(), 200);
    for (std::size_t i = 0; i < listed; ++i) {
        const auto& t = transactions[i];
        line(fmt::format("{} | {} | {} | {} | {} | {}", t.date, t.type, money(t.amount), or_dash(t.description),
                         or_dash(t.category), or_dash(t.payment_status)));
    }

    line("");
    line(fmt::format("=== CUSTOMERS ({} total) ===", customers.size()));
    line("Name | Transactions | Lifetime Value | First Seen | Last Seen");
    line("---|---|---|---|---");
    for (const auto& c : customers)
        line(fmt::format("{} | {} | {} | {} | {}", c.name, c.transaction_count, money(c.lifetime_value),
                         or_dash(c.first_transaction_date), or_dash(c.last_transaction_date)));

    if (!customers.empty()) {
        double total = 0, top_three = 0;
        for (std::size_t i = 0; i < customers.size(); ++i) {
            total += customers[i].lifetime_value;
            if (i < 3) top_three += customers[i].lifetime_value;
        }
        const double concentration = total > 0 ? top_three / total * 100 : 0;
        line("");
        line("=== KEY METRICS ===");
        line(fmt::format("Top customer: {} ({})", customers.front().name, money(customers.front().lifetime_value)));
        line(fmt::format("Customer concentration (top 3): {:.0f}% of revenue", concentration));
        line(fmt::format("Average customer value: {}", money(total / static_cast<double>(customers.size()))));
    } else if (transactions.empty()) {
        line("");
        line("[No business data imported yet. Ask the user to import their data from the Data Sources page.]");
    }
    return out;
}

std::expected<BusinessContext, std::string> build_business_context(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> std::expected<BusinessContext, std::string> {
        auto transactions = query_context_transactions(conn);
        if (!transactions) return std::unexpected(transactions.error());
        auto customers = query_context_customers(conn);
        if (!customers) return std::unexpected(customers.error());
        auto business = query_context_business(conn);
        if (!business) return std::unexpected(business.error());
        auto accounts = query_context_bank_accounts(conn);
        if (!accounts) return std::unexpected(accounts.error());
        BusinessContext context;
        context.text = format_business_context(*transactions, *customers, *business, *accounts);
        if (*business) context.industry = (*business)->industry;
        return context;
    });
}

}  // namespace vantrel
