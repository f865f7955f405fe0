#include "commands/customers.hpp"

#include <utility>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

Result<Customer> create_customer(std::string name, std::optional<std::string> email,
                                 std::optional<std::string> phone,
                                 std::optional<std::string> company, DatabaseConnection& db) {
    const std::string now = utc_now_rfc3339();
    Customer customer{
        .id = new_record_id(),
        .name = std::move(name),
        .email = std::move(email),
        .phone = std::move(phone),
        .company = std::move(company),
        .first_transaction_date = std::nullopt,
        .last_transaction_date = std::nullopt,
        .lifetime_value = 0.0,
        .transaction_count = 0,
        .status = "active",
        .metadata_json = std::nullopt,
        .created_at = now,
        .updated_at = now,
    };
    return insert_new(db, "customers", std::move(customer), "Failed to insert customer",
                      {"first_transaction_date", "last_transaction_date", "metadata_json"});
}

Result<ipc::JsonList<Customer>> get_customers(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) {
        return list_records<Customer>(conn, select_from<Customer>("customers") + " ORDER BY created_at DESC",
                                      "Failed to query customers", 0);
    });
}

}  // namespace vantrel
