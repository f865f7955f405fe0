#pragma once
// Customers entered by hand and the list of all customers, newest first. The syncs and imports
// write most customer rows and keep their totals; nothing here updates or deletes one.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "records/business.hpp"

namespace vantrel {

class DatabaseConnection;

// Inserts exactly these ten columns; the rest (`source`, `customer_type`, ...) take their defaults.
std::expected<void, std::string> create_customer(DatabaseConnection& db, const std::string& id,
                                                 const std::string& name, const std::optional<std::string>& email,
                                                 const std::optional<std::string>& phone,
                                                 const std::optional<std::string>& company, double lifetime_value,
                                                 std::int32_t transaction_count, const std::string& status,
                                                 const std::string& created_at, const std::string& updated_at);

// Every customer by `created_at` text, newest first; one row that does not convert fails the list.
std::expected<std::vector<Customer>, std::string> get_customers(DatabaseConnection& db);

namespace handlers {

// A new customer starts at lifetime value 0, no transactions and status "active"; the answer is
// the record built here, not a re-read row.
std::expected<Customer, std::string> create_customer(std::string name, std::optional<std::string> email,
                                                     std::optional<std::string> phone,
                                                     std::optional<std::string> company, DatabaseConnection& db);

std::expected<std::vector<Customer>, std::string> get_customers(DatabaseConnection& db);

}  // namespace handlers
}  // namespace vantrel
