#include "commands/imports.hpp"

#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "commands/record_queries.hpp"
#include "database/blob_reader.hpp"
#include "database/connection.hpp"
#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/csv_reader.hpp"
#include "import/stored_rows.hpp"
#include "import/table_json.hpp"
#include "import/text_rules.hpp"
#include "import/utf8.hpp"
#include "import/workbook_reader.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

namespace {

std::string last_component(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.find_last_of('/');
    std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (name == "." || name == ".." || name == "/") return {};
    return name;
}

}  // namespace

std::string import_extension(const std::string& path) {
    const std::string name = last_component(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    const std::string ext = name.substr(dot + 1);
    if (!import::is_valid_utf8(ext)) return {};
    return import::lower_case(ext);
}

std::string import_filename(const std::string& path) {
    const std::string name = last_component(path);
    if (name.empty() || !import::is_valid_utf8(name)) return "unknown";
    return name;
}

std::expected<void, std::string> insert_import(DatabaseConnection& db, const std::string& id,
                                               const std::string& filename, const std::string& time,
                                               std::int32_t row_count, const std::string& columns_json,
                                               const std::string& rows_json) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto st = conn.prepare(
            "INSERT INTO imports (id, filename, upload_date, row_count, column_names, raw_data, created_at)\n"
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        if (!st) return std::unexpected(with_context("Failed to store import", st.error()));
        if (auto bound = st->bind(id, filename, time, row_count, columns_json, std::string_view(), time); !bound)
            return std::unexpected(with_context("Failed to store import", bound.error()));
        // The rows' text can be hundreds of megabytes: the statement reads it in place rather than
        // taking a copy of its own. It outlives the statement's run.
        if (const int rc = sqlite3_bind_text64(st->handle(), 6, rows_json.data(), rows_json.size(), SQLITE_STATIC,
                                               SQLITE_UTF8);
            rc != SQLITE_OK)
            return std::unexpected("Failed to store import: " + std::string(sqlite3_errstr(rc)));
        auto inserted = st->execute_bound();
        if (!inserted) return std::unexpected(with_context("Failed to store import", inserted.error()));
        return {};
    });
}

std::expected<ImportPreview, std::string> import_file(std::string file_path, DatabaseConnection& db) {
    const std::string extension = import_extension(file_path);
    const std::string filename = import_filename(file_path);

    import::TableJsonWriter table;
    import::ReadStatus status;
    if (extension == "xlsx" || extension == "xls") {
        status = import::read_excel_file(file_path, table);
    } else if (extension == "csv") {
        status = import::read_csv_file(file_path, table);
    } else {
        return std::unexpected(fmt::format("Unsupported file type: .{}. Use CSV or Excel files.", extension));
    }
    if (!status.ok()) return std::unexpected(std::move(status.error));

    const std::string time = utc_now_rfc3339();
    const std::string id = new_record_id();
    const auto row_count = static_cast<std::int32_t>(table.row_count());
    const std::string rows_json = table.take_rows_json();
    if (auto stored = insert_import(db, id, filename, time, row_count, table.columns_json(), rows_json); !stored)
        return std::unexpected(std::move(stored.error()));

    return ImportPreview{
        .id = id,
        .filename = filename,
        .upload_date = time,
        .row_count = row_count,
        .column_names = table.headers(),
        .sample_rows = table.sample(),
        .normalized = false,
    };
}

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Stored JSON of the wrong shape reads as empty: an import is never unreadable for that alone.
std::vector<std::string> parse_column_names(const std::string& text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array()) return {};
    std::vector<std::string> names;
    names.reserve(parsed.size());
    for (auto& v : parsed) {
        if (!v.is_string()) return {};
        names.push_back(std::move(v.get_ref<std::string&>()));
    }
    return names;
}

Rows parse_rows(const std::string& text, std::size_t limit = static_cast<std::size_t>(-1)) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array()) return {};
    Rows rows;
    rows.reserve(std::min(parsed.size(), limit));
    for (auto& row : parsed) {
        if (!row.is_array()) return {};
        std::vector<std::string> cells;
        cells.reserve(row.size());
        for (auto& cell : row) {
            if (!cell.is_string()) return {};
            cells.push_back(std::move(cell.get_ref<std::string&>()));
        }
        if (rows.size() < limit) rows.push_back(std::move(cells));
    }
    return rows;
}

// The stored rows of one import, read from the database file as they are parsed: a step that
// needs a few rows reads only those, whatever the size of the import.
class StoredRowsText final : public import::TextSource {
public:
    explicit StoredRowsText(BlobReader blob) : blob_(std::move(blob)) {}
    bool read(char* out, std::size_t size, std::size_t& got) override {
        auto n = blob_.read(out, size);
        if (!n) {
            error_ = n.error().text();
            return false;
        }
        got = *n;
        return true;
    }
    std::string error() const override { return error_; }

private:
    BlobReader blob_;
    std::string error_;
};

// The first `limit` stored rows of the import whose row is `rowid`. Stored text that cannot be
// read as rows gives none, as text of the wrong shape always has.
Rows first_stored_rows(const Connection& conn, std::int64_t rowid, std::size_t limit) {
    auto blob = BlobReader::open(conn, "imports", "raw_data", rowid);
    if (!blob) return {};
    StoredRowsText text(std::move(*blob));
    return import::read_stored_rows(text, limit);
}

std::string not_found(const DbError& e) { return "Import not found: " + e.text(); }

bool is_workbook(const std::string& filename) {
    const std::string ext = import_extension(filename);
    return ext == "xlsx" || ext == "xls";
}

// The duplicate test's key: date, type, stored amount and description (none counts as empty),
// each length-prefixed so that no two different rows share a key.
std::string duplicate_key(const std::string& date, const char* type, double amount, const std::string* description) {
    std::string key;
    auto part = [&key](std::string_view text) {
        key += std::to_string(text.size());
        key.push_back(':');
        key += text;
    };
    part(date);
    part(type);
    std::uint64_t bits;
    std::memcpy(&bits, &amount, sizeof bits);
    part(std::to_string(amount == 0.0 ? 0 : bits));
    part(description ? std::string_view(*description) : std::string_view());
    return key;
}

}  // namespace

std::expected<std::vector<ImportRecord>, std::string> get_imports(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> std::expected<std::vector<ImportRecord>, std::string> {
        auto st = conn.prepare("SELECT id, filename, upload_date, row_count, column_names FROM imports ORDER BY created_at DESC");
        if (!st) return std::unexpected(prepare_error(st.error()));
        if (auto bound = st->bind(); !bound) return std::unexpected("Failed to query imports: " + bound.error().text());
        auto rows = st->collect([](Row& r) {
            ImportRecord record;
            record.column_names = parse_column_names(r.get<std::string>(4));
            record.id = r.get<std::string>(0);
            record.filename = r.get<std::string>(1);
            record.upload_date = r.get<std::string>(2);
            record.row_count = r.get<std::int32_t>(3);
            return record;
        });
        if (!rows) return std::unexpected(collect_error(rows.error()));
        return std::move(*rows);
    });
}

std::expected<ImportPreview, std::string> get_import_preview(std::string import_id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<ImportPreview, std::string> {
        // The rows are not selected: the first five are read from the stored text on their own.
        auto st = conn.prepare(
            "SELECT id, filename, upload_date, row_count, column_names, normalized, rowid FROM imports WHERE id = ?1");
        if (!st) return std::unexpected(prepare_error(st.error()));
        std::int64_t rowid = 0;
        auto preview = st->query_row(
            [&rowid](Row& r) {
                ImportPreview p;
                p.column_names = parse_column_names(r.get<std::string>(4));
                // NULL or a value that is no 32-bit integer reads as not normalised.
                const auto flag = r.try_get<std::optional<std::int32_t>>(5);
                p.normalized = flag && flag->value_or(0) != 0;
                p.id = r.get<std::string>(0);
                p.filename = r.get<std::string>(1);
                p.upload_date = r.get<std::string>(2);
                p.row_count = r.get<std::int32_t>(3);
                rowid = r.get<std::int64_t>(6);
                return p;
            },
            import_id);
        if (!preview) return std::unexpected(not_found(preview.error()));
        preview->sample_rows = first_stored_rows(conn, rowid, 5);
        return std::move(*preview);
    });
}

std::expected<void, std::string> delete_import(std::string import_id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        if (auto r = conn.execute("DELETE FROM transactions WHERE import_id = ?1", import_id); !r)
            return std::unexpected("Failed to delete transactions: " + r.error().text());
        if (auto r = conn.execute("DELETE FROM imports WHERE id = ?1", import_id); !r)
            return std::unexpected("Failed to delete import: " + r.error().text());
        return {};
    });
}

std::expected<std::vector<ColumnDetection>, std::string> detect_columns(std::string import_id,
                                                                        DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<std::vector<ColumnDetection>, std::string> {
        auto st = conn.prepare("SELECT column_names, rowid FROM imports WHERE id = ?1");
        if (!st) return std::unexpected("Failed to prepare: " + st.error().text());
        auto stored = st->query_row(
            [](Row& r) { return std::pair(parse_column_names(r.get<std::string>(0)), r.get<std::int64_t>(1)); },
            import_id);
        if (!stored) return std::unexpected(not_found(stored.error()));
        const auto& [columns, rowid] = *stored;
        // Only the first ten rows feed the samples, and only they are read.
        const Rows rows = first_stored_rows(conn, rowid, 10);

        std::map<std::string, std::string> remembered;
        auto mapping_json = conn.query_value<std::string>("SELECT mapping_json FROM column_mappings WHERE column_hash = ?1",
                                                          import::column_hash(columns));
        if (mapping_json) {
            auto parsed = nlohmann::json::parse(*mapping_json, nullptr, false);
            if (parsed.is_object()) {
                for (auto& [key, value] : parsed.items()) {
                    if (!value.is_string()) {
                        remembered.clear();
                        break;
                    }
                    remembered[key] = value.get<std::string>();
                }
            }
        }

        std::vector<ColumnDetection> detections;
        detections.reserve(columns.size());
        for (std::size_t index = 0; index < columns.size(); ++index) {
            auto samples = import::sample_column_values(rows, index, 10);
            ColumnDetection d{.column_name = columns[index], .sample_values = {}};
            if (auto it = remembered.find(columns[index]); it != remembered.end()) {
                d.detected_role = it->second;
                d.confidence = 1.0;
            } else {
                auto guess = import::detect_column_role(columns[index], samples);
                d.detected_role = std::move(guess.role);
                d.confidence = guess.confidence;
            }
            d.sample_values = std::move(samples);
            detections.push_back(std::move(d));
        }
        return detections;
    });
}

std::expected<ImportResult, std::string> normalize_import(std::string import_id, ColumnMapping mapping,
                                                          DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) { return normalize_import_rows(import_id, mapping, conn); });
}

std::expected<ImportResult, std::string> normalize_import_rows(const std::string& import_id,
                                                               const ColumnMapping& mapping, Connection& conn) {
    using Fail = std::unexpected<std::string>;
    // A large import's rows and new index entries outgrow SQLite's default page cache and would
    // go back and forth to the file; the run gets a bigger cache, given back when it ends.
    struct CacheSize {
        Connection& conn;
        std::optional<std::int64_t> previous;
        explicit CacheSize(Connection& c) : conn(c) {
            if (auto v = conn.query_value<std::int64_t>("PRAGMA cache_size"); v && *v > -65536) {
                previous = *v;
                (void)conn.execute_batch("PRAGMA cache_size = -65536");
            }
        }
        ~CacheSize() {
            if (previous) (void)conn.execute_batch(fmt::format("PRAGMA cache_size = {}", *previous));
        }
    } cache_size(conn);
    auto tx = conn.transaction();
    if (!tx) return Fail("Failed to begin transaction: " + tx.error().text());

    // 1. A normalised import is refused; a failing check counts as not normalised.
    if (auto flag = conn.query_value<std::int32_t>("SELECT COALESCE(normalized, 0) FROM imports WHERE id = ?1", import_id);
        flag && *flag != 0)
        return Fail("This import has already been normalized");

    // 2. The stored table.
    auto st = conn.prepare("SELECT column_names, raw_data, filename FROM imports WHERE id = ?1");
    if (!st) return Fail("Failed to prepare: " + st.error().text());
    auto stored = st->query_row(
        [](Row& r) {
            return std::tuple(parse_column_names(r.get<std::string>(0)), parse_rows(r.get<std::string>(1)),
                              is_workbook(r.get<std::optional<std::string>>(2).value_or("")));
        },
        import_id);
    if (!stored) return Fail(not_found(stored.error()));
    const auto& [columns, rows, workbook] = *stored;

    // 3. Role to column; a later column with the same role wins.
    std::map<std::string, std::size_t> column_of;
    for (std::size_t index = 0; index < columns.size(); ++index) {
        auto it = mapping.find(columns[index]);
        if (it == mapping.end() || it->second == "ignore") continue;
        column_of[it->second] = index;
    }
    auto cell = [&column_of](const std::vector<std::string>& row, const char* role) -> const std::string* {
        auto it = column_of.find(role);
        if (it == column_of.end() || it->second >= row.size()) return nullptr;
        return &row[it->second];
    };

    // 4. One timestamp for the whole run.
    const std::string now = utc_now_rfc3339();

    // 5. Known customers by lower-cased name; a later row of the same name wins.
    std::unordered_map<std::string, std::string> customers;
    {
        auto known = conn.prepare("SELECT id, name FROM customers");
        if (!known) return Fail("Failed to prepare: " + known.error().text());
        if (auto b = known->bind(); !b) return Fail("Failed to query: " + b.error().text());
        for (;;) {
            auto stepped = known->step();
            if (!stepped || !*stepped) break;
            Row r(known->handle());
            auto id = r.try_get<std::string>(0);
            auto name = r.try_get<std::string>(1);
            if (id && name) customers[import::lower_case(*name)] = std::move(*id);
        }
    }

    // The duplicate test runs in memory: the rows this import already has, then each row inserted.
    std::unordered_set<std::string> seen;
    {
        auto existing = conn.query_map(
            "SELECT date, type, amount, description FROM transactions WHERE import_id = ?1",
            [](Row& r) {
                const auto description = r.get<std::optional<std::string>>(3);
                const auto type = r.get<std::string>(1);
                return duplicate_key(r.get<std::string>(0), type.c_str(), r.get<double>(2),
                                     description ? &*description : nullptr);
            },
            import_id);
        if (existing) seen.insert(existing->begin(), existing->end());
    }

    auto insert_customer = conn.prepare(
        "INSERT INTO customers (id, name, lifetime_value, transaction_count, status, created_at, updated_at)\n"
        "VALUES (?1, ?2, 0, 0, 'active', ?3, ?4)");
    if (!insert_customer) return Fail("Failed to create customer: " + insert_customer.error().text());
    auto insert_transaction = conn.prepare(
        "INSERT INTO transactions (id, date, type, category, amount, description, customer_id, payment_status, "
        "import_id, created_at)\n"
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    if (!insert_transaction) return Fail("Failed to create transaction: " + insert_transaction.error().text());
    auto update_customer = conn.prepare(
        "UPDATE customers SET lifetime_value = lifetime_value + ?1,\n"
        "    transaction_count = transaction_count + 1,\n"
        "    first_transaction_date = CASE WHEN first_transaction_date IS NULL OR ?2 < first_transaction_date THEN ?2 "
        "ELSE first_transaction_date END,\n"
        "    last_transaction_date = CASE WHEN last_transaction_date IS NULL OR ?2 > last_transaction_date THEN ?2 "
        "ELSE last_transaction_date END,\n"
        "    updated_at = ?3\n"
        "WHERE id = ?4");
    if (!update_customer) return Fail("Failed to update customer: " + update_customer.error().text());

    // Totals of the customers this run creates, written once each after the last row: their
    // starting state is known (0, 0, no dates), so adding up here gives what one UPDATE a row would.
    struct NewCustomerTotals {
        double lifetime_value = 0.0;
        std::int64_t transaction_count = 0;
        std::string first_date, last_date;
    };
    std::unordered_map<std::string, NewCustomerTotals> created;

    ImportResult result{.transactions_created = 0, .customers_created = 0, .import_id = import_id};
    for (const auto& row : rows) {
        // 7.1 date: a workbook keeps dates as serial day numbers, which become their dates.
        std::string date = now;
        if (const auto* c = cell(row, "date")) {
            std::optional<std::string> serial = workbook ? import::serial_day_date(*c) : std::nullopt;
            date = serial ? std::move(*serial) : import::normalize_date(*c);
        }
        // 7.2 amount
        const auto* amount_cell = cell(row, "amount");
        const double amount = amount_cell ? import::parse_amount(*amount_cell).value_or(0.0) : 0.0;
        // 7.3
        const auto* category = cell(row, "category");
        const auto* service = cell(row, "service");
        const auto* payment_status = cell(row, "payment_status");
        // 7.4 and 7.5 customer
        std::optional<std::string> customer_id;
        if (const auto* c = cell(row, "customer")) {
            const std::string name(import::trim_unicode(*c));
            if (!name.empty()) {
                std::string key = import::lower_case(name);
                if (auto it = customers.find(key); it != customers.end()) {
                    customer_id = it->second;
                } else {
                    std::string id = new_record_id();
                    if (auto r = insert_customer->execute(id, name, now, now); !r)
                        return Fail("Failed to create customer: " + r.error().text());
                    customers.emplace(std::move(key), id);
                    created.emplace(id, NewCustomerTotals{});
                    ++result.customers_created;
                    customer_id = std::move(id);
                }
            }
        }
        // 7.6 to 7.9
        const std::string id = new_record_id();
        const std::string* description = service ? service : category;
        const char* type = amount >= 0 ? "income" : "expense";
        const double stored_amount = std::fabs(amount);
        // 7.10 duplicates: the same date, sign, size and description. A refund of a sale on the
        // same day is its own transaction.
        if (!seen.insert(duplicate_key(date, type, stored_amount, description)).second) continue;
        // 7.11
        auto text = [](const std::string* s) { return s ? std::optional<std::string_view>(*s) : std::nullopt; };
        if (auto r = insert_transaction->execute(id, date, type, text(category), stored_amount, text(description),
                                                 customer_id, text(payment_status), import_id, now);
            !r)
            return Fail("Failed to create transaction: " + r.error().text());
        // 7.12
        if (customer_id) {
            if (auto it = created.find(*customer_id); it != created.end()) {
                // Text comparison by bytes, as SQLite compares the dates.
                auto& t = it->second;
                t.lifetime_value += stored_amount;
                if (t.transaction_count++ == 0) {
                    t.first_date = t.last_date = date;
                } else {
                    if (date < t.first_date) t.first_date = date;
                    if (date > t.last_date) t.last_date = date;
                }
            } else if (auto r = update_customer->execute(stored_amount, date, now, *customer_id); !r) {
                return Fail("Failed to update customer: " + r.error().text());
            }
        }
        ++result.transactions_created;
    }

    if (!created.empty()) {
        auto totals = conn.prepare(
            "UPDATE customers SET lifetime_value = ?1, transaction_count = ?2, first_transaction_date = ?3,\n"
            "    last_transaction_date = ?4, updated_at = ?5\n"
            "WHERE id = ?6");
        if (!totals) return Fail("Failed to update customer: " + totals.error().text());
        for (const auto& [id, t] : created) {
            if (t.transaction_count == 0) continue;
            if (auto r = totals->execute(t.lifetime_value, t.transaction_count, t.first_date, t.last_date, now, id); !r)
                return Fail("Failed to update customer: " + r.error().text());
        }
    }

    // 8.
    if (auto r = conn.execute("UPDATE imports SET normalized = 1 WHERE id = ?1", import_id); !r)
        return Fail("Failed to update import: " + r.error().text());

    // 9. to 11. Remember the mapping for the next import with the same columns.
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
            new_record_id(), import::column_hash(columns), columns_json, mapping_json, now, now);
        !r)
        return Fail("Failed to save mapping: " + r.error().text());

    if (auto r = tx->commit(); !r) return Fail("Failed to commit import: " + r.error().text());
    return result;
}

}  // namespace vantrel
