#include "commands/customers.hpp"

#include "commands/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

std::expected<void, std::string> create_customer(DatabaseConnection& db, const std::string& id,
                                                 const std::string& name, const std::optional<std::string>& email,
                                                 const std::optional<std::string>& phone,
                                                 const std::optional<std::string>& company, double lifetime_value,
                                                 std::int32_t transaction_count, const std::string& status,
                                                 const std::string& created_at, const std::string& updated_at) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto r = conn.execute(
            "INSERT INTO customers (id, name, email, phone, company, lifetime_value, transaction_count, status, "
            "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            id, name, email, phone, company, lifetime_value, transaction_count, status, created_at, updated_at);
        if (!r) return std::unexpected(with_context("Failed to insert customer", r.error()));
        return {};
    });
}

std::expected<std::vector<Customer>, std::string> get_customers(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) {
        return list_records<Customer>(
            conn,
            "SELECT id, name, email, phone, company, first_transaction_date, last_transaction_date, lifetime_value, "
            "transaction_count, status, metadata_json, created_at, updated_at FROM customers ORDER BY created_at DESC",
            "Failed to query customers");
    });
}

namespace handlers {

std::expected<Customer, std::string> create_customer(std::string name, std::optional<std::string> email,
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
    if (auto r = vantrel::create_customer(db, customer.id, customer.name, customer.email, customer.phone,
                                          customer.company, customer.lifetime_value, customer.transaction_count,
                                          customer.status, customer.created_at, customer.updated_at);
        !r) {
        return std::unexpected(std::move(r.error()));
    }
    return customer;
}

std::expected<std::vector<Customer>, std::string> get_customers(DatabaseConnection& db) {
    return vantrel::get_customers(db);
}

}  // namespace handlers
}  // namespace vantrel
