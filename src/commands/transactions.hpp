#pragma once
// Transactions entered by hand and the most recent ones by date. The syncs and imports write most
// rows; nothing here updates or deletes one, or touches a customer's totals.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "ipc/reply.hpp"
#include "records/business_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Stores the date, type, category, amount, description and a new id and time; `source`,
// `tax_amount`, `is_recurring` and the links take their defaults. Neither the date's form nor the
// type is checked; the amount keeps its sign. Answers with the record built here (every link
// field null), not a re-read row.
Result<Transaction> create_transaction(std::string date, std::string transaction_type,
                                       double amount, std::optional<std::string> description,
                                       std::optional<std::string> category,
                                       DatabaseConnection& db);

// The `limit` latest rows by `date` text. An absent or null `limit` is 100; any other value goes
// on unchanged, 0 and negatives included (SQLite takes a negative limit as none).
Result<ipc::JsonList<Transaction>> get_transactions(std::optional<std::int32_t> limit,
                                                    DatabaseConnection& db);

// The limit every screen of figures asks for: the largest the page can give, so every row.
inline constexpr std::int32_t every_transaction = 2147483647;

// Starts reading the reply of `get_transactions` with `every_transaction` ahead, on a thread and a
// connection of its own (DatabaseConnection::read_ahead), so that the first screen of figures
// finds it ready. A call that comes from now on, while it reads, waits for it rather than reading
// the same rows again.
void start_reading_every_transaction_ahead(const DatabaseConnection& db);

}  // namespace vantrel
