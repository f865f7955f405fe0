#include "commands/bank_accounts.hpp"

#include <cstdint>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "commands/record_queries.hpp"
#include "database/connection.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

namespace {

// One column list for every read: the fields of `BankAccount` in order.
constexpr std::string_view kSelectBankAccountById =
    "SELECT id, account_name, bank_name, account_number_last4, account_type, currency, current_balance, is_primary, "
    "is_active, xero_account_id, source, created_at, updated_at FROM bank_accounts WHERE id = ?1";
constexpr std::string_view kSelectBankAccounts =
    "SELECT id, account_name, bank_name, account_number_last4, account_type, currency, current_balance, is_primary, "
    "is_active, xero_account_id, source, created_at, updated_at FROM bank_accounts "
    "ORDER BY is_primary DESC, account_name ASC";

std::expected<BankAccount, std::string> read_bank_account(const Connection& conn, const std::string& id) {
    auto account = conn.query_row(kSelectBankAccountById, bank_account_from_row, id);
    if (!account) return std::unexpected(database_error(account.error()));
    return std::move(*account);
}

std::int64_t flag(bool value) { return value ? 1 : 0; }

}  // namespace

BankAccount bank_account_from_row(Row& row) { return record_from_row<BankAccount>(row); }

std::expected<BankAccount, std::string> create_bank_account(DatabaseConnection& db,
                                                            const CreateBankAccountInput& input) {
    return db.with_lock([&](Connection& conn) -> std::expected<BankAccount, std::string> {
        const std::string id = new_record_id();
        const std::string now = utc_now_rfc3339();
        // The defaults are settled here: an explicit NULL would not get the column's own.
        const std::string currency = input.currency.value_or("AUD");
        const double current_balance = input.current_balance.value_or(0.0);
        const bool is_primary = input.is_primary.value_or(false);
        auto inserted = conn.execute(
            "INSERT INTO bank_accounts (id, account_name, bank_name, account_number_last4, account_type, currency, "
            "current_balance, is_primary, is_active, source, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
            id, input.account_name, input.bank_name, input.account_number_last4, input.account_type, currency,
            current_balance, flag(is_primary), flag(true), "manual", now, now);
        if (!inserted) return std::unexpected(database_error(inserted.error()));
        return read_bank_account(conn, id);
    });
}

std::expected<std::optional<BankAccount>, std::string> get_bank_account(DatabaseConnection& db,
                                                                       const std::string& id) {
    return db.with_lock([&](Connection& conn) -> std::expected<std::optional<BankAccount>, std::string> {
        auto account = conn.query_optional(kSelectBankAccountById, bank_account_from_row, id);
        if (!account) return std::unexpected(database_error(account.error()));
        return std::move(*account);
    });
}

std::expected<std::vector<BankAccount>, std::string> get_bank_accounts(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> std::expected<std::vector<BankAccount>, std::string> {
        auto accounts = conn.query_map(kSelectBankAccounts, bank_account_from_row);
        if (!accounts) return std::unexpected(database_error(accounts.error()));
        return std::move(*accounts);
    });
}

std::expected<BankAccount, std::string> update_bank_account(DatabaseConnection& db,
                                                            const UpdateBankAccountInput& input) {
    return db.with_lock([&](Connection& conn) { return update_bank_account_fields(conn, input); });
}

std::expected<BankAccount, std::string> update_bank_account_fields(Connection& conn,
                                                                   const UpdateBankAccountInput& input) {
    const std::string now = utc_now_rfc3339();
    std::vector<std::string_view> assignments;
    std::vector<SqlValue> values;
    auto add = [&](std::string_view assignment, SqlValue value) {
        assignments.push_back(assignment);
        values.push_back(std::move(value));
    };
    if (input.account_name) add("account_name = ?", *input.account_name);
    if (input.bank_name) add("bank_name = ?", *input.bank_name);
    if (input.account_number_last4) add("account_number_last4 = ?", *input.account_number_last4);
    if (input.account_type) add("account_type = ?", *input.account_type);
    if (input.current_balance) add("current_balance = ?", *input.current_balance);
    if (input.is_primary) add("is_primary = ?", flag(*input.is_primary));
    if (input.is_active) add("is_active = ?", flag(*input.is_active));
    add("updated_at = ?", now);
    values.emplace_back(input.id);

    const std::string sql = fmt::format("UPDATE bank_accounts SET {} WHERE id = ?", fmt::join(assignments, ", "));
    if (auto r = conn.execute_values(sql, values); !r) return std::unexpected(database_error(r.error()));
    return read_bank_account(conn, input.id);
}

std::expected<void, std::string> delete_bank_account(DatabaseConnection& db, const std::string& id) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        if (auto r = conn.execute("DELETE FROM bank_accounts WHERE id = ?1", id); !r) {
            return std::unexpected(database_error(r.error()));
        }
        return {};
    });
}

namespace handlers {

std::expected<BankAccount, std::string> create_bank_account(CreateBankAccountInput input, DatabaseConnection& db) {
    return vantrel::create_bank_account(db, input);
}
std::expected<std::optional<BankAccount>, std::string> get_bank_account(std::string id, DatabaseConnection& db) {
    return vantrel::get_bank_account(db, id);
}
std::expected<std::vector<BankAccount>, std::string> get_bank_accounts(DatabaseConnection& db) {
    return vantrel::get_bank_accounts(db);
}
std::expected<BankAccount, std::string> update_bank_account(UpdateBankAccountInput input, DatabaseConnection& db) {
    return vantrel::update_bank_account(db, input);
}
std::expected<void, std::string> delete_bank_account(std::string id, DatabaseConnection& db) {
    return vantrel::delete_bank_account(db, id);
}

}  // namespace handlers
}  // namespace vantrel
