#pragma once
// Transactions entered by hand and the most recent ones by date. The syncs and imports write most
// rows; nothing here updates or deletes one, or touches a customer's totals.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "records/business.hpp"

namespace vantrel {

class DatabaseConnection;

// Inserts exactly these seven columns; `source`, `tax_amount`, `is_recurring` and the links take
// their defaults. Neither the date's form nor the type is checked; the amount keeps its sign.
std::expected<void, std::string> create_transaction(DatabaseConnection& db, const std::string& id,
                                                    const std::string& date, const std::string& type,
                                                    const std::optional<std::string>& category, double amount,
                                                    const std::optional<std::string>& description,
                                                    const std::string& created_at);

// The `limit` latest rows by `date` text. SQLite takes a negative limit as none.
std::expected<std::vector<Transaction>, std::string> get_transactions(DatabaseConnection& db, std::int32_t limit);

namespace handlers {

// Answers with the record built here (every link field null), not a re-read row.
std::expected<Transaction, std::string> create_transaction(std::string date, std::string transaction_type,
                                                           double amount, std::optional<std::string> description,
                                                           std::optional<std::string> category,
                                                           DatabaseConnection& db);

// An absent or null `limit` is 100; any other value goes on unchanged, 0 and negatives included.
std::expected<std::vector<Transaction>, std::string> get_transactions(std::optional<std::int32_t> limit,
                                                                      DatabaseConnection& db);

}  // namespace handlers
}  // namespace vantrel
