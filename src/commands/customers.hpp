#pragma once
// Customers entered by hand and the list of all customers, newest first. The syncs and imports
// write most customer rows and keep their totals; nothing here updates or deletes one.

#include <expected>
#include <optional>
#include <string>

#include "ipc/reply.hpp"
#include "records/business_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// A new customer starts at lifetime value 0, no transactions and status "active"; the other
// columns (`source`, `customer_type`, ...) take their defaults. The answer is the record built
// here, not a re-read row.
Result<Customer> create_customer(std::string name, std::optional<std::string> email,
                                 std::optional<std::string> phone,
                                 std::optional<std::string> company, DatabaseConnection& db);

// Every customer by `created_at` text, newest first; one row that does not convert fails the list.
Result<ipc::JsonList<Customer>> get_customers(DatabaseConnection& db);

}  // namespace vantrel
