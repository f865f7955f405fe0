#pragma once
// The business's bank accounts. The twin of vendors: created and updated from the page's inputs
// and answered as the row the database then holds, failures as the database's own text. Several
// accounts may be primary at once, or none: nothing here clears another account's flag.

#include <expected>
#include <optional>
#include <string>

#include "ipc/reply.hpp"
#include "records/business_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Makes the id and the time and settles the defaults itself (currency "AUD", balance 0.0, not
// primary, always active, `source` "manual"); answers with the row read back.
Result<BankAccount> create_bank_account(CreateBankAccountInput input, DatabaseConnection& db);

// The account with `id`, or nothing.
Result<std::optional<BankAccount>> get_bank_account(std::string id, DatabaseConnection& db);

// Every account, inactive ones included: primary ones first, then by `account_name` in byte order.
Result<ipc::JsonList<BankAccount>> get_bank_accounts(DatabaseConnection& db);

// Sets the given fields in field order and `updated_at`, then reads the row back; an unknown id
// fails the read-back with "Query returned no rows". The currency cannot be changed here.
Result<BankAccount> update_bank_account(UpdateBankAccountInput input, DatabaseConnection& db);

// Deleting an id that matches no row succeeds; deleting the primary account promotes no other.
Result<void> delete_bank_account(std::string id, DatabaseConnection& db);

}  // namespace vantrel
