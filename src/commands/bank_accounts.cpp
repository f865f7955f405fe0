#include "commands/bank_accounts.hpp"

#include <utility>

#include "records/record_queries.hpp"

namespace vantrel {

namespace {
constexpr std::string_view table = "bank_accounts";
}  // namespace

Result<BankAccount> create_bank_account(CreateBankAccountInput input, DatabaseConnection& db) {
    return insert_and_read_back<BankAccount>(db, table, {"xero_account_id"}, [&](const std::string& now) {
        // The defaults are settled here: an explicit NULL would not get the column's own.
        return BankAccount{
            .id = new_record_id(),
            .account_name = std::move(input.account_name),
            .bank_name = std::move(input.bank_name),
            .account_number_last4 = std::move(input.account_number_last4),
            .account_type = std::move(input.account_type),
            .currency = input.currency.value_or("AUD"),
            .current_balance = input.current_balance.value_or(0.0),
            .is_primary = input.is_primary.value_or(false),
            .is_active = true,
            .source = "manual",
            .created_at = now,
            .updated_at = now,
        };
    });
}

Result<std::optional<BankAccount>> get_bank_account(std::string id, DatabaseConnection& db) {
    return find_by_id<BankAccount>(db, table, id);
}

Result<ipc::JsonList<BankAccount>> get_bank_accounts(DatabaseConnection& db) {
    return list_all<BankAccount>(db, table, "is_primary DESC, account_name ASC");
}

Result<BankAccount> update_bank_account(UpdateBankAccountInput input, DatabaseConnection& db) {
    return update_and_read_back<BankAccount>(db, table, input);
}

Result<void> delete_bank_account(std::string id, DatabaseConnection& db) {
    return delete_by_id(db, table, id);
}

}  // namespace vantrel
