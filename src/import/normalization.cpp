#include "import/normalization.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "database/connection.hpp"
#include "import/file_shape.hpp"
#include "import/import_refusals.hpp"
#include "import/import_writer.hpp"
#include "import/mapping_rules.hpp"
#include "import/row_reading.hpp"
#include "import/stored_import.hpp"
#include "import/text_rules.hpp"
#include "records/record_queries.hpp"
#include "records/timestamp.hpp"

namespace vantrel::import {

namespace {

using Fail = std::unexpected<std::string>;

// A large import's rows and new index entries outgrow SQLite's default page cache and would go
// back and forth to the file; the run gets a bigger cache, given back when it ends.
class LargerCache {
public:
    explicit LargerCache(Connection& conn) : conn_(conn) {
        if (auto v = conn_.query_value<std::int64_t>("PRAGMA cache_size"); v && *v > -65536) {
            previous_ = *v;
            (void)conn_.execute_batch("PRAGMA cache_size = -65536");
        }
    }
    ~LargerCache() {
        if (previous_) (void)conn_.execute_batch(fmt::format("PRAGMA cache_size = {}", *previous_));
    }
    LargerCache(const LargerCache&) = delete;
    LargerCache& operator=(const LargerCache&) = delete;

private:
    Connection& conn_;
    std::optional<std::int64_t> previous_;
};

// A normalised import is refused; a failing check counts as not normalised.
std::expected<void, std::string> refuse_normalized(Connection& conn, const std::string& import_id) {
    if (auto flag = conn.query_value<std::int32_t>(
            "SELECT EXISTS (SELECT 1 FROM normalized_imports WHERE import_id = ?1) "
            "OR COALESCE((SELECT normalized FROM imports WHERE id = ?1), 0)",
            import_id);
        flag && *flag != 0)
        return Fail("This import has already been normalized");
    return {};
}

// The second pass, one row at a time: each row read again through the mapping and written, or
// counted as left out.
std::expected<void, std::string> write_rows(const Connection& conn, const StoredImport& stored,
                                            const RoleColumns& roles, const FileShape& shape, const FirstPass& pass,
                                            ImportWriter& writer) {
    StoredRows rows(conn, stored.rowid);
    std::vector<std::string> row;
    DateCells dates(pass.dates);
    for (std::size_t index = 0; rows.next(row); ++index) {
        RowValues values = read_row(row, roles, dates, shape.marker);
        // A document stands on its first row, with its total.
        if (const auto total = pass.lines.total(index)) values.amount.value = *total;
        if (auto r = writer.take(values, pass.lines.repeats(index)); !r) return r;
    }
    if (auto failure = rows.read_failure()) return Fail("Import not found: " + *failure);
    return {};
}

std::expected<void, std::string> mark_normalized(Connection& conn, const std::string& import_id) {
    if (auto r = conn.execute("INSERT INTO normalized_imports (import_id) VALUES (?1)", import_id); !r)
        return Fail("Failed to update import: " + r.error().text());
    return {};
}

// Remembers the mapping for the next import with the same columns.
std::expected<void, std::string> remember_mapping(Connection& conn, const std::vector<std::string>& columns,
                                                  const ColumnMapping& mapping, const std::string& now) {
    std::string mapping_json, columns_json;
    try {
        mapping_json = nlohmann::json(mapping).dump();
    } catch (const std::exception& e) {
        return Fail(std::string("Failed to serialize mapping: ") + e.what());
    }
    try {
        columns_json = nlohmann::json(columns).dump();
    } catch (const std::exception& e) {
        return Fail(std::string("Failed to serialize columns: ") + e.what());
    }
    if (auto r = conn.execute(
            "INSERT OR REPLACE INTO column_mappings (id, column_hash, column_names, mapping_json, created_at, updated_at)\n"
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            new_record_id(), column_hash(columns), columns_json, mapping_json, now, now);
        !r)
        return Fail("Failed to save mapping: " + r.error().text());
    return {};
}

}  // namespace

// Refusals of the mapping, and of an import already normalised, are told apart from the
// failures of reading and writing the database.
Result<ImportResult> normalize_import_rows(const std::string& import_id, const ColumnMapping& mapping,
                                           Connection& conn) {
    const auto storage = [](std::string text) { return fail(ErrorKind::storage, std::move(text)); };
    auto tx = conn.transaction();
    if (!tx) return std::unexpected(database_failure("Failed to begin transaction", tx.error()));

    if (auto r = refuse_normalized(conn, import_id); !r) return fail(ErrorKind::conflict, std::move(r.error()));
    auto stored = read_stored_import(conn, import_id);
    if (!stored) return std::unexpected(std::move(stored.error()));
    // A journal is no mapping's fault: it is told before the mapping is judged.
    if (auto refused = journal_refusal(conn, *stored)) return fail(ErrorKind::refused, std::move(*refused));
    if (auto refused = mapping_refusal(stored->columns, mapping)) return fail(ErrorKind::refused, std::move(*refused));
    RoleColumns roles(stored->columns, mapping);
    if (auto refused = unit_price_refusal(conn, *stored, roles)) return fail(ErrorKind::refused, std::move(*refused));
    // The run is one transaction, so a failure later unmarks it.
    if (auto r = mark_normalized(conn, import_id); !r) return storage(std::move(r.error()));
    LargerCache cache(conn);
    const std::string now = utc_now_rfc3339();
    auto customers = known_customers(conn);
    if (!customers) return storage(std::move(customers.error()));

    // What the file shows of itself: its columns over every row, then each row through the mapping.
    const auto shape = read_file_shape(conn, *stored, roles);
    if (!shape) return storage(std::move(shape.error()));
    const auto pass = first_pass(conn, *stored, roles, *shape);
    if (!pass) return storage(std::move(pass.error()));
    if (auto refused = decimal_comma_refusal(stored->columns, pass->decimal_comma_column))
        return fail(ErrorKind::refused, std::move(*refused));

    auto writer = ImportWriter::prepare(conn, import_id, now, std::move(*customers), pass->figure_columns);
    if (!writer) return storage(std::move(writer.error()));
    if (pass->rows > 0) {
        if (auto r = write_rows(conn, *stored, roles, *shape, *pass, *writer); !r) return storage(std::move(r.error()));
    }
    auto result = writer->finish(stored->columns, roles, pass->lines, shape->marker);
    if (!result) return storage(std::move(result.error()));
    if (pass->dates.order_from_sequence)
        result->date_order = pass->dates.order == DateOrder::month_first ? "month_first" : "day_first";
    if (auto refused = nothing_imported(*result, pass->rows - writer->blank_rows(), stored->columns, roles,
                                        pass->decimal_commas))
        return fail(ErrorKind::refused, std::move(*refused));

    if (auto r = remember_mapping(conn, stored->columns, mapping, now); !r) return storage(std::move(r.error()));
    if (auto r = tx->commit(); !r) return std::unexpected(database_failure("Failed to commit import", r.error()));
    return std::move(*result);
}

}  // namespace vantrel::import
