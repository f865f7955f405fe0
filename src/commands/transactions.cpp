#include "commands/transactions.hpp"

#include <string>
#include <thread>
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

namespace {

// Every screen of figures asks for the whole list again; while nothing is written it is the same
// text, so it is read once and kept under the limit asked for.
std::string kept_key(std::int64_t rows) { return "get_transactions " + std::to_string(rows); }

Result<std::string> read_transactions(const Connection& conn, std::int64_t rows) {
    static const std::string sql = select_from<Transaction>("transactions") + " ORDER BY date DESC LIMIT ?1";
    auto list = list_records<Transaction>(conn, sql, "Failed to query transactions", rows_up_to(rows), rows);
    if (!list) return std::unexpected(std::move(list.error()));
    return std::move(list->text);
}

}  // namespace

Result<ipc::JsonList<Transaction>> get_transactions(std::optional<std::int32_t> limit,
                                                    DatabaseConnection& db) {
    const std::int64_t rows = limit.value_or(100);
    const std::string key = kept_key(rows);
    db.wait_for_read_ahead(key);
    return db.with_lock([&](Connection& conn) -> Result<ipc::JsonList<Transaction>> {
        auto text = db.kept_read(conn, key, [&](const Connection& c) { return read_transactions(c, rows); });
        if (!text) return std::unexpected(std::move(text.error()));
        return ipc::JsonList<Transaction>{std::move(*text)};
    });
}

void start_reading_every_transaction_ahead(const DatabaseConnection& db) {
    auto claim = db.claim_read_ahead(kept_key(every_transaction));
    if (!claim) return;
    std::thread([db, claim = std::move(*claim)]() mutable {
        db.read_ahead(std::move(claim), [](const Connection& c) { return read_transactions(c, every_transaction); });
    }).detach();
}

}  // namespace vantrel
