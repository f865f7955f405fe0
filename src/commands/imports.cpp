#include "commands/imports.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/blob_reader.hpp"
#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/csv_reader.hpp"
#include "import/fingerprint_set.hpp"
#include "import/stored_rows.hpp"
#include "import/table_json.hpp"
#include "import/text_rules.hpp"
#include "utf8.hpp"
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
    if (!is_valid_utf8(ext)) return {};
    return import::lower_case(ext);
}

std::string import_filename(const std::string& path) {
    const std::string name = last_component(path);
    if (name.empty() || !is_valid_utf8(name)) return "unknown";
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

// The stored rows of one import, read from the database file as they are parsed: a step that
// needs a few rows reads only those, and one that needs them all holds one at a time. It must be
// done with before the import's own row changes.
class StoredRows {
public:
    StoredRows(const Connection& conn, std::int64_t rowid) : text_(conn, rowid), cursor_(text_) {}
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;

    // The next `limit` rows; none when they cannot all be read (as text of the wrong shape always
    // gave none).
    Rows next_rows(std::size_t limit) { return import::read_stored_rows(cursor_, limit); }
    // The next row into `row`; false at the end, or where the text stops being rows.
    bool next(std::vector<std::string>& row) { return cursor_.next(row) == import::StoredRowCursor::Next::row; }
    // After the last row: whether the whole text was rows and nothing else.
    bool whole() { return cursor_.finish(); }
    // Why the database could not hand the text over, when it could not.
    std::optional<std::string> read_failure() const {
        if (!cursor_.source_failed()) return std::nullopt;
        return cursor_.error();
    }

private:
    class Text final : public import::TextSource {
    public:
        Text(const Connection& conn, std::int64_t rowid) {
            auto blob = BlobReader::open(conn, "imports", "raw_data", rowid);
            if (blob) blob_.emplace(std::move(*blob));
            else error_ = blob.error().text();
        }
        bool read(char* out, std::size_t size, std::size_t& got) override {
            if (!blob_) return false;
            auto n = blob_->read(out, size);
            if (!n) {
                error_ = n.error().text();
                return false;
            }
            got = *n;
            return true;
        }
        std::string error() const override { return error_; }

    private:
        std::optional<BlobReader> blob_;
        std::string error_;
    };

    Text text_;
    import::StoredRowCursor cursor_;
};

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

// How many rows the preview shows.
constexpr std::size_t kPreviewRows = 5;

// Reads one row's cells of the columns in `evidence`: the day/month order of a date column is
// decided by all of its values. False once the order of each is settled.
bool observe_dates(const std::vector<std::string>& row, std::map<std::size_t, import::DateOrderEvidence>& evidence) {
    bool open = false;
    for (auto& [column, e] : evidence) {
        if (e.settled()) continue;
        if (column < row.size()) e.observe(row[column]);
        open = open || !e.settled();
    }
    return open;
}

// The same over rows in turn, until every order is settled or the rows end.
void gather_date_evidence(const Rows& rows, std::map<std::size_t, import::DateOrderEvidence>& evidence) {
    for (const auto& row : rows)
        if (!observe_dates(row, evidence)) return;
}

// For each column, the dates normalisation would store from the preview's rows were that column
// mapped as the date. Only a column whose preview holds a date that reads differently day first
// and month first needs its order, and only until its values settle it; that may take every row,
// read one at a time from `later` (the rows after `first_rows`) up to any that do not read.
std::vector<std::vector<std::optional<std::string>>> preview_dates(const std::vector<std::string>& columns,
                                                                   const Rows& first_rows, StoredRows& later,
                                                                   bool workbook) {
    const std::size_t shown = std::min(first_rows.size(), kPreviewRows);
    std::map<std::size_t, import::DateOrderEvidence> evidence;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        for (std::size_t r = 0; r < shown; ++r) {
            if (column < first_rows[r].size() && import::date_order_matters(first_rows[r][column])) {
                evidence[column];
                break;
            }
        }
    }
    if (!evidence.empty()) {
        gather_date_evidence(first_rows, evidence);
        if (std::any_of(evidence.begin(), evidence.end(), [](const auto& e) { return !e.second.settled(); })) {
            std::vector<std::string> row;
            while (later.next(row) && observe_dates(row, evidence)) {
            }
        }
    }
    std::vector<std::vector<std::optional<std::string>>> dates(columns.size());
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const auto e = evidence.find(column);
        const import::DateColumn reading{
            .order = e == evidence.end() ? import::DateOrder::day_first : e->second.order(),
            .serial_days = workbook,
        };
        for (std::size_t r = 0; r < shown; ++r) {
            const auto& row = first_rows[r];
            dates[column].push_back(column < row.size() ? import::column_date(row[column], reading) : std::nullopt);
        }
    }
    return dates;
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
            "SELECT id, filename, upload_date, row_count, column_names, "
            "CASE WHEN EXISTS (SELECT 1 FROM normalized_imports WHERE import_id = imports.id) THEN 1 ELSE normalized END, "
            "rowid FROM imports WHERE id = ?1");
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
        preview->sample_rows = StoredRows(conn, rowid).next_rows(kPreviewRows);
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
        auto st = conn.prepare("SELECT column_names, filename, rowid FROM imports WHERE id = ?1");
        if (!st) return std::unexpected("Failed to prepare: " + st.error().text());
        auto stored = st->query_row(
            [](Row& r) {
                return std::tuple(parse_column_names(r.get<std::string>(0)),
                                  is_workbook(r.get<std::optional<std::string>>(1).value_or("")),
                                  r.get<std::int64_t>(2));
            },
            import_id);
        if (!stored) return std::unexpected(not_found(stored.error()));
        const auto& [columns, workbook, rowid] = *stored;
        // Only the first ten rows feed the samples, and only they are read, unless a date column
        // needs more to settle its order.
        StoredRows stored_rows(conn, rowid);
        const Rows rows = stored_rows.next_rows(10);
        auto dates = preview_dates(columns, rows, stored_rows, workbook);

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
            d.sample_dates = std::move(dates[index]);
            detections.push_back(std::move(d));
        }
        return detections;
    });
}

std::expected<ImportResult, std::string> normalize_import(std::string import_id, ColumnMapping mapping,
                                                          DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) { return normalize_import_rows(import_id, mapping, conn); });
}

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
std::expected<void, std::string> refuse_normalised(Connection& conn, const std::string& import_id) {
    if (auto flag = conn.query_value<std::int32_t>(
            "SELECT EXISTS (SELECT 1 FROM normalized_imports WHERE import_id = ?1) "
            "OR COALESCE((SELECT normalized FROM imports WHERE id = ?1), 0)",
            import_id);
        flag && *flag != 0)
        return Fail("This import has already been normalized");
    return {};
}

// The stored table a run reads: its columns, and where its rows are (they are read one at a time).
struct StoredImport {
    std::vector<std::string> columns;
    std::int64_t rowid = 0;
    // A workbook keeps its date cells as serial day numbers.
    bool workbook = false;
};

std::expected<StoredImport, std::string> read_stored_import(Connection& conn, const std::string& import_id) {
    auto st = conn.prepare("SELECT column_names, filename, rowid FROM imports WHERE id = ?1");
    if (!st) return Fail("Failed to prepare: " + st.error().text());
    auto stored = st->query_row(
        [](Row& r) {
            return StoredImport{
                .columns = parse_column_names(r.get<std::string>(0)),
                .rowid = r.get<std::int64_t>(2),
                .workbook = is_workbook(r.get<std::optional<std::string>>(1).value_or("")),
            };
        },
        import_id);
    if (!stored) return Fail(not_found(stored.error()));
    return std::move(*stored);
}

// Which column holds each role; a later column with the same role wins, "ignore" holds none.
class RoleColumns {
public:
    RoleColumns(const std::vector<std::string>& columns, const ColumnMapping& mapping) {
        for (std::size_t index = 0; index < columns.size(); ++index) {
            auto it = mapping.find(columns[index]);
            if (it == mapping.end() || it->second == "ignore") continue;
            column_of_[it->second] = index;
        }
    }
    std::optional<std::size_t> column_of(const char* role) const {
        auto it = column_of_.find(role);
        if (it == column_of_.end()) return std::nullopt;
        return it->second;
    }
    // The row's cell of `role`; none when no column has it or the row is too short.
    const std::string* cell(const std::vector<std::string>& row, const char* role) const {
        auto it = column_of_.find(role);
        if (it == column_of_.end() || it->second >= row.size()) return nullptr;
        return &row[it->second];
    }

private:
    std::map<std::string, std::size_t> column_of_;
};

// Known customers by lower-cased name; a later row of the same name wins.
using CustomerIndex = std::unordered_map<std::string, std::string>;

std::expected<CustomerIndex, std::string> known_customers(Connection& conn) {
    CustomerIndex customers;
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
    return customers;
}

// The duplicate test runs in memory: the keys of the rows this import already has, then of each
// row inserted, as fingerprints (an import of millions of rows would otherwise hold all their keys).
import::FingerprintSet existing_transaction_keys(Connection& conn, const std::string& import_id) {
    import::FingerprintSet seen;
    auto existing = conn.query_map(
        "SELECT date, type, amount, description FROM transactions WHERE import_id = ?1",
        [](Row& r) {
            const auto description = r.get<std::optional<std::string>>(3);
            const auto type = r.get<std::string>(1);
            return duplicate_key(r.get<std::string>(0), type.c_str(), r.get<double>(2),
                                 description ? &*description : nullptr);
        },
        import_id);
    if (existing)
        for (const auto& key : *existing) seen.insert(key);
    return seen;
}

// The first pass over the stored rows, one at a time: how many there are, and how the date
// column's cells are read, its day/month order decided by all of its values. Stored text that is
// not rows throughout gives no rows at all, as it always has: this pass reads it to its end before
// the second writes anything.
struct FirstPass {
    std::size_t rows = 0;
    import::DateColumn dates;
};

std::expected<FirstPass, std::string> first_pass(const Connection& conn, const StoredImport& stored,
                                                 const RoleColumns& roles) {
    FirstPass pass{.rows = 0, .dates = {.order = import::DateOrder::day_first, .serial_days = stored.workbook}};
    const auto column = roles.column_of("date");
    std::map<std::size_t, import::DateOrderEvidence> evidence;
    if (column) evidence[*column];
    StoredRows rows(conn, stored.rowid);
    std::vector<std::string> row;
    bool open = column.has_value();
    while (rows.next(row)) {
        ++pass.rows;
        if (open) open = observe_dates(row, evidence);
    }
    const bool whole = rows.whole();
    if (auto failure = rows.read_failure()) return Fail("Import not found: " + *failure);
    if (!whole) return FirstPass{.rows = 0, .dates = pass.dates};
    if (column) pass.dates.order = evidence[*column].order();
    return pass;
}

// What one stored row says, read through the mapping.
struct RowValues {
    // None when the row's date cell holds no date: the row is not imported.
    std::optional<std::string> date;
    const std::string* date_cell = nullptr;
    double amount = 0.0;
    const std::string* category = nullptr;
    const std::string* service = nullptr;
    const std::string* payment_status = nullptr;
    const std::string* customer = nullptr;
};

RowValues read_row(const std::vector<std::string>& row, const RoleColumns& roles, const import::DateColumn& dates,
                   const std::string& now) {
    RowValues values;
    // Without a date cell the row takes the run's time.
    values.date_cell = roles.cell(row, "date");
    values.date = values.date_cell ? import::column_date(*values.date_cell, dates) : now;
    const auto* amount_cell = roles.cell(row, "amount");
    values.amount = amount_cell ? import::parse_amount(*amount_cell).value_or(0.0) : 0.0;
    values.category = roles.cell(row, "category");
    values.service = roles.cell(row, "service");
    values.payment_status = roles.cell(row, "payment_status");
    values.customer = roles.cell(row, "customer");
    return values;
}

// Writes the rows of one run: customers matched or created, transactions inserted unless they
// repeat one already there, customers' totals kept up.
class ImportWriter {
public:
    static std::expected<ImportWriter, std::string> prepare(Connection& conn, const std::string& import_id,
                                                            const std::string& now, CustomerIndex customers,
                                                            import::FingerprintSet seen) {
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
            "    first_transaction_date = CASE WHEN first_transaction_date IS NULL OR ?2 < first_transaction_date "
            "THEN ?2 ELSE first_transaction_date END,\n"
            "    last_transaction_date = CASE WHEN last_transaction_date IS NULL OR ?2 > last_transaction_date "
            "THEN ?2 ELSE last_transaction_date END,\n"
            "    updated_at = ?3\n"
            "WHERE id = ?4");
        if (!update_customer) return Fail("Failed to update customer: " + update_customer.error().text());
        return ImportWriter(conn, import_id, now, std::move(customers), std::move(seen), std::move(*insert_customer),
                            std::move(*insert_transaction), std::move(*update_customer));
    }

    // A row whose date cell holds no date is left out, and counted with its cell for the summary.
    void skip_undated(const std::string& cell) {
        ++result_.undated_rows;
        std::string text(import::trim_unicode(cell));
        auto& examples = result_.undated_examples;
        if (examples.size() < 3 && std::find(examples.begin(), examples.end(), text) == examples.end())
            examples.push_back(std::move(text));
    }

    std::expected<void, std::string> write(const RowValues& row) {
        const std::string& date = *row.date;
        auto customer_id = customer_of(row.customer);
        if (!customer_id) return Fail(std::move(customer_id.error()));
        const std::string id = new_record_id();
        const std::string* description = row.service ? row.service : row.category;
        const char* type = row.amount >= 0 ? "income" : "expense";
        const double stored_amount = std::fabs(row.amount);
        // Duplicates: the same date, sign, size and description. A refund of a sale on the same day
        // is its own transaction.
        if (!seen_.insert(duplicate_key(date, type, stored_amount, description))) {
            ++result_.duplicate_rows;
            return {};
        }
        auto text = [](const std::string* s) { return s ? std::optional<std::string_view>(*s) : std::nullopt; };
        if (auto r = insert_transaction_.execute(id, date, type, text(row.category), stored_amount,
                                                 text(description), *customer_id, text(row.payment_status),
                                                 import_id_, now_);
            !r)
            return Fail("Failed to create transaction: " + r.error().text());
        if (*customer_id) {
            if (auto r = add_to_customer(**customer_id, stored_amount, date); !r) return r;
        }
        ++result_.transactions_created;
        return {};
    }

    // Writes the totals of the customers this run created, once each.
    std::expected<ImportResult, std::string> finish() {
        if (created_.empty()) return result_;
        auto totals = conn_.prepare(
            "UPDATE customers SET lifetime_value = ?1, transaction_count = ?2, first_transaction_date = ?3,\n"
            "    last_transaction_date = ?4, updated_at = ?5\n"
            "WHERE id = ?6");
        if (!totals) return Fail("Failed to update customer: " + totals.error().text());
        for (const auto& [id, t] : created_) {
            if (t.transaction_count == 0) continue;
            if (auto r = totals->execute(t.lifetime_value, t.transaction_count, t.first_date, t.last_date, now_, id); !r)
                return Fail("Failed to update customer: " + r.error().text());
        }
        return result_;
    }

private:
    // Totals of a customer this run creates, written once after the last row: its starting state is
    // known (0, 0, no dates), so adding up here gives what one UPDATE a row would.
    struct NewCustomerTotals {
        double lifetime_value = 0.0;
        std::int64_t transaction_count = 0;
        std::string first_date, last_date;
    };

    ImportWriter(Connection& conn, const std::string& import_id, const std::string& now, CustomerIndex customers,
                 import::FingerprintSet seen, Statement insert_customer, Statement insert_transaction,
                 Statement update_customer)
        : conn_(conn), import_id_(import_id), now_(now), customers_(std::move(customers)), seen_(std::move(seen)),
          insert_customer_(std::move(insert_customer)), insert_transaction_(std::move(insert_transaction)),
          update_customer_(std::move(update_customer)),
          result_{.transactions_created = 0, .customers_created = 0, .import_id = import_id} {}

    // The customer a row names: found by lower-cased name, else created; none for no name.
    std::expected<std::optional<std::string>, std::string> customer_of(const std::string* cell) {
        if (!cell) return std::nullopt;
        const std::string name(import::trim_unicode(*cell));
        if (name.empty()) return std::nullopt;
        std::string key = import::lower_case(name);
        if (auto it = customers_.find(key); it != customers_.end()) return it->second;
        std::string id = new_record_id();
        if (auto r = insert_customer_.execute(id, name, now_, now_); !r)
            return Fail("Failed to create customer: " + r.error().text());
        customers_.emplace(std::move(key), id);
        created_.emplace(id, NewCustomerTotals{});
        ++result_.customers_created;
        return id;
    }

    std::expected<void, std::string> add_to_customer(const std::string& customer_id, double amount,
                                                     const std::string& date) {
        if (auto it = created_.find(customer_id); it != created_.end()) {
            // Text comparison by bytes, as SQLite compares the dates.
            auto& t = it->second;
            t.lifetime_value += amount;
            if (t.transaction_count++ == 0) {
                t.first_date = t.last_date = date;
            } else {
                if (date < t.first_date) t.first_date = date;
                if (date > t.last_date) t.last_date = date;
            }
            return {};
        }
        if (auto r = update_customer_.execute(amount, date, now_, customer_id); !r)
            return Fail("Failed to update customer: " + r.error().text());
        return {};
    }

    Connection& conn_;
    std::string import_id_, now_;
    CustomerIndex customers_;
    import::FingerprintSet seen_;
    Statement insert_customer_, insert_transaction_, update_customer_;
    std::unordered_map<std::string, NewCustomerTotals> created_;
    ImportResult result_;
};

std::expected<void, std::string> mark_normalised(Connection& conn, const std::string& import_id) {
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
            new_record_id(), import::column_hash(columns), columns_json, mapping_json, now, now);
        !r)
        return Fail("Failed to save mapping: " + r.error().text());
    return {};
}

}  // namespace

std::expected<ImportResult, std::string> normalize_import_rows(const std::string& import_id,
                                                               const ColumnMapping& mapping, Connection& conn) {
    auto tx = conn.transaction();
    if (!tx) return Fail("Failed to begin transaction: " + tx.error().text());

    if (auto r = refuse_normalised(conn, import_id); !r) return Fail(std::move(r.error()));
    auto stored = read_stored_import(conn, import_id);
    if (!stored) return Fail(std::move(stored.error()));
    // The run is one transaction, so a failure later unmarks it.
    if (auto r = mark_normalised(conn, import_id); !r) return Fail(std::move(r.error()));
    LargerCache cache(conn);
    const RoleColumns roles(stored->columns, mapping);
    const std::string now = utc_now_rfc3339();
    auto customers = known_customers(conn);
    if (!customers) return Fail(std::move(customers.error()));

    const auto pass = first_pass(conn, *stored, roles);
    if (!pass) return Fail(std::move(pass.error()));
    auto writer = ImportWriter::prepare(conn, import_id, now, std::move(*customers),
                                        existing_transaction_keys(conn, import_id));
    if (!writer) return Fail(std::move(writer.error()));
    if (pass->rows > 0) {
        // The second pass, one row at a time.
        StoredRows rows(conn, stored->rowid);
        std::vector<std::string> row;
        while (rows.next(row)) {
            const RowValues values = read_row(row, roles, pass->dates, now);
            if (!values.date) {
                writer->skip_undated(*values.date_cell);
                continue;
            }
            if (auto r = writer->write(values); !r) return Fail(std::move(r.error()));
        }
        if (auto failure = rows.read_failure()) return Fail("Import not found: " + *failure);
    }
    auto result = writer->finish();
    if (!result) return result;
    // A date column without a single date is a wrong mapping, not a file to take nothing from:
    // the owner can map again.
    if (pass->rows > 0 && static_cast<std::size_t>(result->undated_rows) == pass->rows)
        return Fail(fmt::format("None of the rows has a date in the column mapped as Date (\"{}\"), so nothing was "
                                "imported. Map the column that holds the dates.",
                                stored->columns[*roles.column_of("date")]));

    if (auto r = remember_mapping(conn, stored->columns, mapping, now); !r) return Fail(std::move(r.error()));
    if (auto r = tx->commit(); !r) return Fail("Failed to commit import: " + r.error().text());
    return result;
}

}  // namespace vantrel
