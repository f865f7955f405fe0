#include "commands/transactions.hpp"

#include "commands/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

std::expected<void, std::string> create_transaction(DatabaseConnection& db, const std::string& id,
                                                    const std::string& date, const std::string& type,
                                                    const std::optional<std::string>& category, double amount,
                                                    const std::optional<std::string>& description,
                                                    const std::string& created_at) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto r = conn.execute(
            "INSERT INTO transactions (id, date, type, category, amount, description, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            id, date, type, category, amount, description, created_at);
        if (!r) return std::unexpected(with_context("Failed to insert transaction", r.error()));
        return {};
    });
}

std::expected<std::vector<Transaction>, std::string> get_transactions(DatabaseConnection& db, std::int32_t limit) {
    return db.with_lock([&](Connection& conn) {
        return list_records<Transaction>(
            conn,
            "SELECT id, date, type, category, amount, description, customer_id, job_id, source_id, metadata_json, "
            "payment_status, import_id, created_at FROM transactions ORDER BY date DESC LIMIT ?1",
            "Failed to query transactions", static_cast<std::int64_t>(limit));
    });
}

namespace handlers {

std::expected<Transaction, std::string> create_transaction(std::string date, std::string transaction_type,
                                                           double amount, std::optional<std::string> description,
                                                           std::optional<std::string> category,
                                                           DatabaseConnection& db) {
    Transaction transaction{
        .id = {},
        .date = std::move(date),
        .type = std::move(transaction_type),
        .category = std::move(category),
        .amount = amount,
        .description = std::move(description),
        .customer_id = std::nullopt,
        .job_id = std::nullopt,
        .source_id = std::nullopt,
        .metadata_json = std::nullopt,
        .payment_status = std::nullopt,
        .import_id = std::nullopt,
        .created_at = utc_now_rfc3339(),
    };
    transaction.id = new_record_id();
    if (auto r = vantrel::create_transaction(db, transaction.id, transaction.date, transaction.type,
                                             transaction.category, transaction.amount, transaction.description,
                                             transaction.created_at);
        !r) {
        return std::unexpected(std::move(r.error()));
    }
    return transaction;
}

std::expected<std::vector<Transaction>, std::string> get_transactions(std::optional<std::int32_t> limit,
                                                                      DatabaseConnection& db) {
    return vantrel::get_transactions(db, limit.value_or(100));
}

}  // namespace handlers
}  // namespace vantrel
