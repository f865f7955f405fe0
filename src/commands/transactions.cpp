#include "commands/transactions.hpp"

#include <string>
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
    // Every screen of figures asks for the whole list again; while nothing is written it is the same
    // text, so it is read once and kept.
    const std::string key = "get_transactions " + std::to_string(rows);
    return db.with_lock([&](Connection& conn) -> Result<ipc::JsonList<Transaction>> {
        auto text = db.kept_read(conn, key, [&](const Connection& c) -> Result<std::string> {
            auto list = list_records<Transaction>(c, sql, "Failed to query transactions", rows_up_to(rows), rows);
            if (!list) return std::unexpected(std::move(list.error()));
            return std::move(list->text);
        });
        if (!text) return std::unexpected(std::move(text.error()));
        return ipc::JsonList<Transaction>{std::move(*text)};
    });
}

}  // namespace vantrel
