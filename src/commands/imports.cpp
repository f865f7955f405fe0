#include "commands/imports.hpp"

#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "database/connection.hpp"
#include "import/csv_reader.hpp"
#include "import/detection.hpp"
#include "import/header_row.hpp"
#include "import/import_formats.hpp"
#include "import/stored_import.hpp"
#include "import/table_json.hpp"
#include "import/workbook_reader.hpp"
#include "records/customer_figures.hpp"
#include "records/record_queries.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

Result<void> insert_import(DatabaseConnection& db, const std::string& id, const std::string& filename,
                           const std::string& time, std::int32_t row_count, const std::string& columns_json,
                           const std::string& rows_json, const std::vector<std::int32_t>& date_columns,
                           const std::optional<import::WorkbookSheets>& sheets) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        auto tx = conn.transaction();
        if (!tx) return std::unexpected(with_context("Failed to store import", tx.error()));
        // The rows' text can be hundreds of megabytes: the statement reads it in place, as a
        // statement run for its changes reads every value, rather than taking a copy of its own.
        if (auto inserted = conn.execute(
                "INSERT INTO imports (id, filename, upload_date, row_count, column_names, raw_data, created_at)\n"
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                id, filename, time, row_count, columns_json, rows_json, time);
            !inserted)
            return std::unexpected(with_context("Failed to store import", inserted.error()));
        if (!date_columns.empty()) {
            if (auto r = conn.execute("INSERT INTO import_date_columns (import_id, columns) VALUES (?1, ?2)", id,
                                      nlohmann::json(date_columns).dump());
                !r)
                return std::unexpected(with_context("Failed to store import", r.error()));
        }
        if (sheets) {
            if (auto r = conn.execute(
                    "INSERT INTO import_sheets (import_id, sheet, other_sheets_with_rows) VALUES (?1, ?2, ?3)", id,
                    sheets->sheet, static_cast<std::int64_t>(sheets->other_sheets_with_rows));
                !r)
                return std::unexpected(with_context("Failed to store import", r.error()));
        }
        if (auto r = tx->commit(); !r) return std::unexpected(with_context("Failed to store import", r.error()));
        return {};
    });
}

Result<ImportPreview> import_file(std::string file_path, DatabaseConnection& db) {
    const std::string extension = import_extension(file_path);
    const std::string filename = import_filename(file_path);

    import::TableJsonWriter table;
    import::HeaderFinder header(table);
    // The reader is chosen by the extension before anything is read.
    const auto reader = import::import_reader(extension);
    if (!reader) return fail(ErrorKind::refused, fmt::format("Unsupported file type: .{}. Use CSV or Excel files.", extension));
    const bool workbook = import::is_workbook(*reader);
    import::WorkbookSheets sheets;
    auto status = workbook ? import::read_excel_file(file_path, header, {}, &sheets)
                           : import::read_csv_file(file_path, header);
    if (!status.ok()) return fail(ErrorKind::refused, std::move(status.error));
    if (!header.finish()) return fail(ErrorKind::refused, table.error());
    // Title lines and a header with nothing below them.
    if (table.row_count() == 0)
        return fail(ErrorKind::refused, workbook ? "Excel file has no data rows" : "CSV file has no data rows");

    const std::string time = utc_now_rfc3339();
    const std::string id = new_record_id();
    const auto row_count = static_cast<std::int32_t>(table.row_count());
    const std::string rows_json = table.take_rows_json();
    const auto date_columns = workbook ? header.date_columns() : std::vector<std::int32_t>{};
    const auto other_sheets = static_cast<std::int32_t>(sheets.other_sheets_with_rows);
    if (auto stored = insert_import(db, id, filename, time, row_count, table.columns_json(), rows_json, date_columns,
                                    workbook ? std::optional(sheets) : std::nullopt);
        !stored)
        return std::unexpected(std::move(stored.error()));

    return ImportPreview{
        .id = id,
        .filename = filename,
        .upload_date = time,
        .row_count = row_count,
        .column_names = table.headers(),
        .sample_rows = table.sample(),
        .normalized = false,
        .date_columns = date_columns,
        .sheet = workbook ? std::optional(sheets.sheet) : std::nullopt,
        .other_sheets_with_rows = workbook ? other_sheets : 0,
    };
}

Result<std::vector<ImportRecord>> get_imports(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<std::vector<ImportRecord>> {
        auto st = conn.prepare("SELECT id, filename, upload_date, row_count, column_names FROM imports ORDER BY created_at DESC");
        if (!st) return std::unexpected(prepare_failure(st.error()));
        if (auto bound = st->bind(); !bound) return std::unexpected(database_failure("Failed to query imports", bound.error()));
        auto rows = st->collect([](Row& r) {
            ImportRecord record;
            record.column_names = import::parse_column_names(r.get<std::string>(4));
            record.id = r.get<std::string>(0);
            record.filename = r.get<std::string>(1);
            record.upload_date = r.get<std::string>(2);
            record.row_count = r.get<std::int32_t>(3);
            return record;
        });
        if (!rows) return std::unexpected(collect_failure(rows.error()));
        return std::move(*rows);
    });
}

Result<ImportPreview> get_import_preview(std::string import_id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<ImportPreview> {
        // The rows are not selected: the first five are read from the stored text on their own.
        auto st = conn.prepare(
            "SELECT id, filename, upload_date, row_count, column_names, "
            "CASE WHEN EXISTS (SELECT 1 FROM normalized_imports WHERE import_id = imports.id) THEN 1 ELSE normalized END, "
            "rowid, (SELECT columns FROM import_date_columns WHERE import_id = imports.id), "
            "(SELECT sheet FROM import_sheets WHERE import_id = imports.id), "
            "(SELECT other_sheets_with_rows FROM import_sheets WHERE import_id = imports.id) FROM imports WHERE id = ?1");
        if (!st) return std::unexpected(prepare_failure(st.error()));
        std::int64_t rowid = 0;
        auto preview = st->query_row(
            [&rowid](Row& r) {
                ImportPreview p;
                p.column_names = import::parse_column_names(r.get<std::string>(4));
                // NULL or a value that is no 32-bit integer reads as not normalised.
                const auto flag = r.try_get<std::optional<std::int32_t>>(5);
                p.normalized = flag && flag->value_or(0) != 0;
                p.id = r.get<std::string>(0);
                p.filename = r.get<std::string>(1);
                p.upload_date = r.get<std::string>(2);
                p.row_count = r.get<std::int32_t>(3);
                rowid = r.get<std::int64_t>(6);
                // Date columns that do not read as a list of indexes are none: the cells show as stored.
                if (const auto dates = r.try_get<std::optional<std::string>>(7); dates && *dates) {
                    const auto parsed = nlohmann::json::parse(**dates, nullptr, false);
                    if (parsed.is_array())
                        for (const auto& c : parsed)
                            if (c.is_number_integer()) p.date_columns.push_back(c.get<std::int32_t>());
                }
                p.sheet = r.try_get<std::optional<std::string>>(8).value_or(std::nullopt);
                p.other_sheets_with_rows = r.try_get<std::optional<std::int32_t>>(9).value_or(std::nullopt).value_or(0);
                return p;
            },
            import_id);
        if (!preview) return std::unexpected(database_failure("Import not found", preview.error()));
        preview->sample_rows = import::StoredRows(conn, rowid).next_rows(import::kPreviewRows);
        return std::move(*preview);
    });
}

Result<void> delete_import(std::string import_id, DatabaseConnection& db) {
    // The import, its transactions and the figures of the customers they counted for stand or fall
    // together, so the Customers tab never shows money from transactions that are gone. A million
    // rows take many seconds to delete: the other commands' reads go on meanwhile, seeing the
    // import whole until the deletion commits.
    return db.with_writer("Failed to delete transactions", [&](SqlTransaction& tx) -> Result<void> {
        Connection& conn = tx.connection();
        auto customers = conn.query_map(
            "SELECT DISTINCT customer_id FROM transactions WHERE import_id = ?1 AND customer_id IS NOT NULL",
            [](Row& r) { return r.get<std::string>(0); }, import_id);
        if (!customers) return std::unexpected(database_failure("Failed to delete transactions", customers.error()));
        if (auto r = conn.execute("DELETE FROM transactions WHERE import_id = ?1", import_id); !r)
            return std::unexpected(database_failure("Failed to delete transactions", r.error()));
        if (auto r = conn.execute("DELETE FROM imports WHERE id = ?1", import_id); !r)
            return std::unexpected(database_failure("Failed to delete import", r.error()));
        if (!customers->empty()) {
            // Recounted as a normalization counts them: income only, count and dates over what is left.
            auto recount = conn.prepare(kRecomputeOneCustomerSql);
            if (!recount) return std::unexpected(database_failure("Failed to update customer", recount.error()));
            const std::string now = utc_now_rfc3339();
            for (const auto& id : *customers)
                if (auto r = recount->execute(id, now); !r)
                    return std::unexpected(database_failure("Failed to update customer", r.error()));
        }
        if (auto r = tx.commit(); !r) return std::unexpected(database_failure("Failed to delete import", r.error()));
        return {};
    });
}

Result<std::vector<ColumnDetection>> detect_columns(std::string import_id,
                                                    DatabaseConnection& db) {
    // Detection may read every row of a big import and weigh thousands of columns: it reads on a
    // connection of its own, so no other command waits for it.
    return db.with_snapshot([&](const Connection& conn) { return import::detect_stored_columns(conn, import_id); });
}

Result<ImportResult> normalize_import(std::string import_id, ColumnMapping mapping,
                                      DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) { return import::normalize_import_rows(import_id, mapping, conn); });
}

}  // namespace vantrel
