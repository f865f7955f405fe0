#include "commands/transactions.hpp"

#include <utility>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

Result<Transaction> create_transaction(std::string date, std::string transaction_type,
                                       double amount, std::optional<std::string> description,
                                       std::optional<std::string> category,
                                       DatabaseConnection& db) {
    Transaction transaction{
        .id = new_record_id(),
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
    return insert_new(db, "transactions", std::move(transaction), "Failed to insert transaction",
                      {"customer_id", "job_id", "source_id", "metadata_json", "payment_status", "import_id"});
}

Result<ipc::JsonList<Transaction>> get_transactions(std::optional<std::int32_t> limit,
                                                    DatabaseConnection& db) {
    static const std::string sql = select_from<Transaction>("transactions") + " ORDER BY date DESC LIMIT ?1";
    const std::int64_t rows = limit.value_or(100);
    return db.with_lock([&](Connection& conn) {
        return list_records<Transaction>(conn, sql, "Failed to query transactions", rows_up_to(rows), rows);
    });
}

}  // namespace vantrel
