#include "commands/wardel.hpp"

#include <cmath>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "records/calendar_date.hpp"
#include "records/record_queries.hpp"
#include "compliance/file_store.hpp"
#include "database/connection.hpp"
#include "ipc/events.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"
#include "services/clock.hpp"
#include "services/opener.hpp"

namespace vantrel {

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

using DocResult = Result<ComplianceDocument>;
using DocList = Result<std::vector<ComplianceDocument>>;

constexpr std::string_view table = "compliance_documents";
constexpr std::string_view kListOrder = " ORDER BY expiry_date ASC NULLS LAST";

DbResult<ComplianceDocument> read_document(const Connection& conn, const std::string& id) {
    return conn.query_row(compliance_document_select() + " WHERE id = ?1", record_from_row<ComplianceDocument>, id);
}

template <class... Args>
DocList list_documents(DatabaseConnection& db, const std::string& sql, const Args&... args) {
    return db.with_lock([&](Connection& conn) -> DocList {
        auto docs = conn.query_map(sql, record_from_row<ComplianceDocument>, args...);
        if (!docs) return std::unexpected(database_failure(docs.error()));
        return std::move(*docs);
    });
}

bool is_allowed_file_type(std::string_view type) {
    for (std::string_view allowed :
         {"application/pdf", "image/jpeg", "image/png", "image/webp", "application/msword",
          "application/vnd.openxmlformats-officedocument.wordprocessingml.document"})
        if (type == allowed) return true;
    return false;
}

// The row's stored path; no row and no file both give nothing.
Result<std::optional<std::string>> compliance_document_file_path(DatabaseConnection& db,
                                                                 const std::string& id) {
    return db.with_lock([&](Connection& conn) -> Result<std::optional<std::string>> {
        auto path = conn.query_optional("SELECT file_path FROM compliance_documents WHERE id = ?1",
                                        [](Row& r) { return r.try_get<std::optional<std::string>>(0); }, id);
        if (!path) return std::unexpected(database_failure(path.error()));
        if (!*path) return std::optional<std::string>{};
        return std::move(**path);
    });
}

std::string path_text(const fs::path& path) {
    // Our folder and names are UTF-8 already; anything else would be replaced on the way to JSON.
    return path.string();
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// A spreadsheet opening the export reads a cell that begins with one of these as a formula
// (=HYPERLINK(...), a DDE call); the quote in front keeps it text, the usual defence against
// formula injection.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

std::string csv_field(const std::optional<std::string>& value) {
    std::string out = "\"";
    if (value && !value->empty() && kFormulaStarts.find(value->front()) != std::string_view::npos) out += '\'';
    if (value)
        for (char c : *value) {
            if (c == '"') out += '"';
            out += c;
        }
    out += '"';
    return out;
}

}  // namespace

// ---- register ----------------------------------------------------------------------------------

namespace {

struct StoredFile {
    fs::path path;
    std::int64_t size = 0;
};

DocResult insert_compliance_document(DatabaseConnection& db, const std::string& id,
                                     CreateComplianceDocumentInput input, const std::string& status,
                                     const std::optional<StoredFile>& file, const std::string& now) {
    ComplianceDocument doc{
        .id = id,
        .user_id = std::move(input.user_id),
        .name = std::move(input.name),
        .category = std::move(input.category),
        .subcategory = std::move(input.subcategory),
        .issuing_authority = std::move(input.issuing_authority),
        .document_number = std::move(input.document_number),
        .holder_name = std::move(input.holder_name),
        .issue_date = std::move(input.issue_date),
        .expiry_date = std::move(input.expiry_date),
        .status = status,
        .file_name = std::move(input.file_name),
        .file_type = std::move(input.file_type),
        .notes = std::move(input.notes),
        .reminder_days = input.reminder_days.value_or("90,30,14,7"),
        .created_at = now,
        .updated_at = now,
    };
    if (file) {
        doc.file_path = path_text(file->path);
        doc.file_size = file->size;
    }
    return db.with_lock([&](Connection& conn) -> DocResult {
        if (auto inserted = insert_record(conn, table, doc); !inserted)
            return std::unexpected(database_failure(inserted.error()));
        return read_by_id<ComplianceDocument>(conn, table, id);
    });
}

// One of a document's dates: the given one, which must be a day of the calendar (and is then
// rewritten as stored), else the stored one where it reads as a date (one written before dates
// were read may not), else none.
Result<std::optional<sys_days>> document_date(std::optional<std::string>& given,
                                              const std::optional<std::string>& stored, std::string_view label) {
    if (!given) return stored ? parse_calendar_date(*stored) : std::nullopt;
    auto date = read_given_date(*given, label);
    if (!date) return std::unexpected(date.error());
    given = std::move(date->text);
    return date->day;
}

// A document's two dates, with the expiry on or after the issue. `stored_issue` and
// `stored_expiry` stand in for a date the change leaves as it is.
Result<void> read_document_dates(std::optional<std::string>& issue, std::optional<std::string>& expiry,
                                 const std::optional<std::string>& stored_issue = std::nullopt,
                                 const std::optional<std::string>& stored_expiry = std::nullopt) {
    auto issued = document_date(issue, stored_issue, "issue date");
    if (!issued) return std::unexpected(issued.error());
    auto expires = document_date(expiry, stored_expiry, "expiry date");
    if (!expires) return std::unexpected(expires.error());
    if (*issued && *expires && **expires < **issued)
        return fail(ErrorKind::refused, "The document expires before it was issued");
    return {};
}

}  // namespace

DocResult create_compliance_document(CreateComplianceDocumentInput input,
                                     std::optional<std::vector<std::uint8_t>> file_data, const ipc::AppHandle& app,
                                     DatabaseConnection& db, const Clock& clock) {
    if (auto dates = read_document_dates(input.issue_date, input.expiry_date); !dates)
        return std::unexpected(dates.error());
    if (file_data) {
        if (file_data->size() > kMaxComplianceFileBytes) return fail(ErrorKind::refused, "File size exceeds 10MB limit");
        if (input.file_type && !is_allowed_file_type(*input.file_type))
            return fail(ErrorKind::refused,
                fmt::format("File type '{}' is not allowed. Allowed: PDF, JPG, PNG, WEBP, DOCX", *input.file_type));
    }
    const std::string id = new_record_id();
    const std::string now = format_rfc3339_utc(clock.now());
    const std::string status = expiry_status(input.expiry_date, utc_today(clock));

    std::optional<StoredFile> stored;
    if (file_data) {
        auto folder = ensure_compliance_folder(app.data_dir());
        if (!folder) return fail(ErrorKind::storage, folder.error());
        auto path = stored_document_path(*folder, id, input.file_name.value_or("document"));
        if (!path) return fail(ErrorKind::refused, path.error());
        if (auto written = write_file_atomically(*path, *file_data); !written)
            return fail(ErrorKind::storage, written.error());
        stored = StoredFile{std::move(*path), static_cast<std::int64_t>(file_data->size())};
    }

    auto doc = insert_compliance_document(db, id, std::move(input), status, stored, now);
    // A file no row names would only be found by clearing the folder by hand.
    if (!doc && stored) remove_quietly(stored->path);
    return doc;
}

DocResult update_compliance_document(UpdateComplianceDocumentInput input, DatabaseConnection& db,
                                     const Clock& clock) {
    // Dates that are no dates are refused before the row is read.
    if (auto dates = read_document_dates(input.issue_date, input.expiry_date); !dates)
        return std::unexpected(dates.error());
    return db.with_lock([&](Connection& conn) -> DocResult {
        // A date the change leaves alone still has to fit the one it gives.
        if (input.issue_date.has_value() != input.expiry_date.has_value()) {
            auto stored = conn.query_optional(
                "SELECT issue_date, expiry_date FROM compliance_documents WHERE id = ?1",
                [](Row& r) -> DbResult<std::pair<std::optional<std::string>, std::optional<std::string>>> {
                    auto issue = r.try_get<std::optional<std::string>>(0);
                    if (!issue) return std::unexpected(issue.error());
                    auto expiry = r.try_get<std::optional<std::string>>(1);
                    if (!expiry) return std::unexpected(expiry.error());
                    return std::pair{std::move(*issue), std::move(*expiry)};
                },
                input.id);
            if (!stored) return std::unexpected(database_failure(stored.error()));
            if (*stored)
                if (auto dates = read_document_dates(input.issue_date, input.expiry_date, (*stored)->first,
                                                     (*stored)->second);
                    !dates)
                    return std::unexpected(dates.error());
        }
        const std::string now = format_rfc3339_utc(clock.now());
        // A new expiry date brings the status it gives today.
        auto updated = input.expiry_date
                           ? update_given_fields(conn, table, input, now,
                                                 {{"status", expiry_status(input.expiry_date, utc_today(clock))}})
                           : update_given_fields(conn, table, input, now);
        if (!updated) return std::unexpected(database_failure(updated.error()));
        return read_by_id<ComplianceDocument>(conn, table, input.id);
    });
}

Result<std::optional<ComplianceDocument>> get_compliance_document(std::string id,
                                                                  DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<std::optional<ComplianceDocument>> {
        auto doc = conn.query_optional(compliance_document_select() + " WHERE id = ?1", record_from_row<ComplianceDocument>, id);
        if (!doc) return std::unexpected(database_failure(doc.error()));
        return std::move(*doc);
    });
}

DocList get_all_compliance_documents(DatabaseConnection& db) {
    return list_documents(db, compliance_document_select() + std::string(kListOrder));
}

DocList get_compliance_documents_by_status(std::string status, DatabaseConnection& db) {
    return list_documents(db, compliance_document_select() + " WHERE status = ?1" + std::string(kListOrder), status);
}

DocList get_compliance_documents_by_category(std::string category, DatabaseConnection& db) {
    return list_documents(db, compliance_document_select() + " WHERE category = ?1" + std::string(kListOrder), category);
}

DocList search_compliance_documents(std::string query, DatabaseConnection& db) {
    return list_documents(db,
                          compliance_document_select() +
                              " WHERE name LIKE ?1 OR subcategory LIKE ?1 OR notes LIKE ?1 OR holder_name LIKE ?1" +
                              std::string(kListOrder),
                          "%" + query + "%");
}

// ---- stored files ------------------------------------------------------------------------------

DocResult replace_compliance_document_file(std::string id, std::vector<std::uint8_t> file_data,
                                           std::string file_name, std::string file_type, const ipc::AppHandle& app,
                                           DatabaseConnection& db, const Clock& clock) {
    if (file_data.size() > kMaxComplianceFileBytes) return fail(ErrorKind::refused, "File size exceeds 10MB limit");
    if (!is_allowed_file_type(file_type)) return fail(ErrorKind::refused, fmt::format("File type '{}' is not allowed", file_type));
    // Ids are UUIDs; anything that could reach outside the folder names no document anyway.
    if (!is_safe_document_id(id)) return fail(ErrorKind::refused, "Invalid document id");

    // The document must exist before anything is written for it.
    auto old = db.with_lock([&](Connection& conn) -> Result<std::optional<std::string>> {
        auto path = conn.query_row("SELECT file_path FROM compliance_documents WHERE id = ?1",
                                   [](Row& r) { return r.try_get<std::optional<std::string>>(0); }, id);
        if (!path) return std::unexpected(database_failure(path.error()));
        return std::move(*path);
    });
    if (!old) return std::unexpected(old.error());

    auto folder = ensure_compliance_folder(app.data_dir());
    if (!folder) return fail(ErrorKind::storage, folder.error());
    auto path = stored_document_path(*folder, id, file_name);
    if (!path) return fail(ErrorKind::refused, path.error());

    // Writing over the document's own file: keep the old content aside until the row is updated.
    std::error_code ec;
    const bool same_file = *old && fs::exists(*path, ec) && fs::equivalent(fs::path(**old), *path, ec);
    std::optional<fs::path> kept;
    if (same_file) {
        fs::path aside = aside_name(*folder);
        fs::create_hard_link(*path, aside, ec);
        if (!ec) kept = std::move(aside);
    }
    if (auto written = write_file_atomically(*path, file_data); !written) {
        if (kept) remove_quietly(*kept);
        return fail(ErrorKind::storage, written.error());
    }

    auto doc = db.with_lock([&](Connection& conn) -> DocResult {
        const std::string now = format_rfc3339_utc(clock.now());
        auto updated = conn.execute(
            "UPDATE compliance_documents SET file_path = ?1, file_name = ?2, file_size = ?3, file_type = ?4, "
            "updated_at = ?5 WHERE id = ?6",
            path_text(*path), file_name, static_cast<std::int64_t>(file_data.size()), file_type, now, id);
        if (!updated) return std::unexpected(database_failure(updated.error()));
        auto read = read_document(conn, id);
        if (!read) return std::unexpected(database_failure(read.error()));
        return std::move(*read);
    });
    if (!doc) {
        // Put back what the row still describes.
        if (kept) fs::rename(*kept, *path, ec);
        else remove_quietly(*path);
        return doc;
    }
    if (kept) remove_quietly(*kept);
    if (*old && !same_file) {
        std::error_code ignored;
        if (!fs::equivalent(fs::path(**old), *path, ignored)) remove_quietly(fs::path(**old));
    }
    return doc;
}

Result<void> open_compliance_document_file(std::string id, DatabaseConnection& db,
                                           Opener& opener) {
    auto path = compliance_document_file_path(db, id);
    if (!path) return std::unexpected(path.error());
    if (!*path) return fail(ErrorKind::not_found, "No file attached to this document");
    if (auto opened = opener.open_path(**path); !opened)
        return fail(ErrorKind::outside_service, "Failed to open file: " + opened.error());
    return {};
}

Result<void> delete_compliance_document(std::string id, DatabaseConnection& db) {
    auto path = compliance_document_file_path(db, id);
    if (!path) return std::unexpected(path.error());
    if (*path) remove_quietly(fs::path(**path));
    return db.with_lock([&](Connection& conn) -> Result<void> {
        if (auto r = conn.execute("DELETE FROM compliance_documents WHERE id = ?1", id); !r)
            return std::unexpected(database_failure(r.error()));
        return {};
    });
}

void remove_stored_compliance_files(const ipc::AppHandle& app) {
    remove_folder_contents(app.data_dir() / kComplianceFolderName);
}

// ---- categories and export ---------------------------------------------------------------------

Result<std::vector<ComplianceCategory>> get_compliance_categories(
    std::optional<std::string> industry, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<std::vector<ComplianceCategory>> {
        const std::string select = "SELECT " + select_columns<ComplianceCategory>() + " FROM compliance_categories";
        auto rows = industry ? conn.query_map(select + " WHERE industry IS NULL OR industry = ?1 ORDER BY category, subcategory",
                                              record_from_row<ComplianceCategory>, *industry)
                             : conn.query_map(select + " ORDER BY category, subcategory",
                                              record_from_row<ComplianceCategory>);
        if (!rows) return std::unexpected(database_failure(rows.error()));
        return std::move(*rows);
    });
}

Result<ComplianceCategory> create_custom_compliance_category(
    std::string category, std::string subcategory, std::optional<std::string> description,
    std::optional<std::int32_t> typical_validity_months, DatabaseConnection& db, const Clock& clock) {
    return db.with_lock([&](Connection& conn) -> Result<ComplianceCategory> {
        ComplianceCategory row{new_record_id(), std::move(category), std::move(subcategory), std::nullopt,
                               std::move(description), typical_validity_months, true,
                               format_rfc3339_utc(clock.now())};
        auto inserted = conn.execute(
            "INSERT INTO compliance_categories (id, category, subcategory, industry, description, "
            "typical_validity_months, is_custom, created_at) VALUES (?1, ?2, ?3, NULL, ?4, ?5, 1, ?6)",
            row.id, row.category, row.subcategory, row.description, row.typical_validity_months, row.created_at);
        if (!inserted) return std::unexpected(database_failure(inserted.error()));
        return row;
    });
}

Result<std::string> export_compliance_csv(DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<std::string> {
        auto docs = conn.query_map(compliance_document_select() + " ORDER BY category, name", record_from_row<ComplianceDocument>);
        if (!docs) return std::unexpected(database_failure(docs.error()));
        std::string csv =
            "Name,Category,Subcategory,Holder,Document Number,Issue Date,Expiry Date,Status,Issuing Authority,Notes\n";
        for (const auto& d : *docs) {
            const std::optional<std::string> fields[] = {d.name,        d.category,    d.subcategory, d.holder_name,
                                                         d.document_number, d.issue_date, d.expiry_date, d.status,
                                                         d.issuing_authority, d.notes};
            bool first = true;
            for (const auto& f : fields) {
                if (!first) csv += ',';
                first = false;
                csv += csv_field(f);
            }
            csv += '\n';
        }
        return csv;
    });
}

}  // namespace vantrel
