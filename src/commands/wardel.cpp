#include "commands/wardel.hpp"

#include <cmath>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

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

using DocResult = std::expected<ComplianceDocument, std::string>;
using DocList = std::expected<std::vector<ComplianceDocument>, std::string>;

constexpr std::string_view kListOrder = " ORDER BY expiry_date ASC NULLS LAST";

DbResult<ComplianceDocument> read_document(const Connection& conn, const std::string& id) {
    return conn.query_row(compliance_document_select() + " WHERE id = ?1", record_from_row<ComplianceDocument>, id);
}

template <class... Args>
DocList list_documents(DatabaseConnection& db, const std::string& sql, const Args&... args) {
    return db.with_lock([&](Connection& conn) -> DocList {
        auto docs = conn.query_map(sql, record_from_row<ComplianceDocument>, args...);
        if (!docs) return std::unexpected(database_error(docs.error()));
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
std::expected<std::optional<std::string>, std::string> compliance_document_file_path(DatabaseConnection& db,
                                                                                     const std::string& id) {
    return db.with_lock([&](Connection& conn) -> std::expected<std::optional<std::string>, std::string> {
        auto path = conn.query_optional("SELECT file_path FROM compliance_documents WHERE id = ?1",
                                        [](Row& r) { return r.try_get<std::optional<std::string>>(0); }, id);
        if (!path) return std::unexpected(database_error(path.error()));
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

std::string csv_field(const std::optional<std::string>& value) {
    std::string out = "\"";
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
                                     const CreateComplianceDocumentInput& input, const std::string& status,
                                     const std::optional<StoredFile>& file, const std::string& now) {
    return db.with_lock([&](Connection& conn) -> DocResult {
        const std::string reminder_days = input.reminder_days.value_or("90,30,14,7");
        std::optional<std::string> file_path;
        std::optional<std::int64_t> file_size;
        if (file) {
            file_path = path_text(file->path);
            file_size = file->size;
        }
        auto inserted = conn.execute(
            "INSERT INTO compliance_documents (" + select_columns<ComplianceDocument>() +
                ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)",
            id, input.user_id, input.name, input.category, input.subcategory, input.issuing_authority,
            input.document_number, input.holder_name, input.issue_date, input.expiry_date, status, file_path,
            input.file_name, file_size, input.file_type, input.notes, reminder_days, now, now);
        if (!inserted) return std::unexpected(database_error(inserted.error()));
        auto doc = read_document(conn, id);
        if (!doc) return std::unexpected(database_error(doc.error()));
        return std::move(*doc);
    });
}

}  // namespace

DocResult create_compliance_document(CreateComplianceDocumentInput input,
                                     std::optional<std::vector<std::uint8_t>> file_data, const ipc::AppHandle& app,
                                     DatabaseConnection& db, const Clock& clock) {
    if (file_data) {
        if (file_data->size() > kMaxComplianceFileBytes) return std::unexpected(std::string("File size exceeds 10MB limit"));
        if (input.file_type && !is_allowed_file_type(*input.file_type))
            return std::unexpected(
                fmt::format("File type '{}' is not allowed. Allowed: PDF, JPG, PNG, WEBP, DOCX", *input.file_type));
    }
    const std::string id = new_record_id();
    const std::string now = format_rfc3339_utc(clock.now());
    const std::string status = expiry_status(input.expiry_date, utc_today(clock));

    std::optional<StoredFile> stored;
    if (file_data) {
        auto folder = ensure_compliance_folder(app.data_dir());
        if (!folder) return std::unexpected(folder.error());
        auto path = stored_document_path(*folder, id, input.file_name.value_or("document"));
        if (!path) return std::unexpected(path.error());
        if (auto written = write_file_atomically(*path, *file_data); !written) return std::unexpected(written.error());
        stored = StoredFile{std::move(*path), static_cast<std::int64_t>(file_data->size())};
    }

    auto doc = insert_compliance_document(db, id, input, status, stored, now);
    // A file no row names would only be found by clearing the folder by hand.
    if (!doc && stored) remove_quietly(stored->path);
    return doc;
}

DocResult update_compliance_document(UpdateComplianceDocumentInput input, DatabaseConnection& db,
                                     const Clock& clock) {
    return db.with_lock([&](Connection& conn) -> DocResult {
        const std::string now = format_rfc3339_utc(clock.now());
        std::string assignments;
        std::vector<SqlValue> values;
        auto set = [&](std::string_view column, const std::optional<std::string>& field) {
            if (!field) return;
            if (!assignments.empty()) assignments += ", ";
            assignments += column;
            assignments += " = ?";
            values.emplace_back(*field);
        };
        // The input's field order; `null` and an absent key both leave a column as it is.
        set("name", input.name);
        set("category", input.category);
        set("subcategory", input.subcategory);
        set("issuing_authority", input.issuing_authority);
        set("document_number", input.document_number);
        set("holder_name", input.holder_name);
        set("issue_date", input.issue_date);
        set("expiry_date", input.expiry_date);
        set("notes", input.notes);
        set("reminder_days", input.reminder_days);
        if (input.expiry_date) set("status", expiry_status(input.expiry_date, utc_today(clock)));
        set("updated_at", now);
        values.emplace_back(input.id);

        auto updated = conn.execute_values("UPDATE compliance_documents SET " + assignments + " WHERE id = ?", values);
        if (!updated) return std::unexpected(database_error(updated.error()));
        auto doc = read_document(conn, input.id);
        if (!doc) return std::unexpected(database_error(doc.error()));
        return std::move(*doc);
    });
}

std::expected<std::optional<ComplianceDocument>, std::string> get_compliance_document(std::string id,
                                                                                      DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<std::optional<ComplianceDocument>, std::string> {
        auto doc = conn.query_optional(compliance_document_select() + " WHERE id = ?1", record_from_row<ComplianceDocument>, id);
        if (!doc) return std::unexpected(database_error(doc.error()));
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
    if (file_data.size() > kMaxComplianceFileBytes) return std::unexpected(std::string("File size exceeds 10MB limit"));
    if (!is_allowed_file_type(file_type)) return std::unexpected(fmt::format("File type '{}' is not allowed", file_type));
    // Ids are UUIDs; anything that could reach outside the folder names no document anyway.
    if (!is_safe_document_id(id)) return std::unexpected(std::string("Invalid document id"));

    // The document must exist before anything is written for it.
    auto old = db.with_lock([&](Connection& conn) -> std::expected<std::optional<std::string>, std::string> {
        auto path = conn.query_row("SELECT file_path FROM compliance_documents WHERE id = ?1",
                                   [](Row& r) { return r.try_get<std::optional<std::string>>(0); }, id);
        if (!path) return std::unexpected(database_error(path.error()));
        return std::move(*path);
    });
    if (!old) return std::unexpected(old.error());

    auto folder = ensure_compliance_folder(app.data_dir());
    if (!folder) return std::unexpected(folder.error());
    auto path = stored_document_path(*folder, id, file_name);
    if (!path) return std::unexpected(path.error());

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
        return std::unexpected(written.error());
    }

    auto doc = db.with_lock([&](Connection& conn) -> DocResult {
        const std::string now = format_rfc3339_utc(clock.now());
        auto updated = conn.execute(
            "UPDATE compliance_documents SET file_path = ?1, file_name = ?2, file_size = ?3, file_type = ?4, "
            "updated_at = ?5 WHERE id = ?6",
            path_text(*path), file_name, static_cast<std::int64_t>(file_data.size()), file_type, now, id);
        if (!updated) return std::unexpected(database_error(updated.error()));
        auto read = read_document(conn, id);
        if (!read) return std::unexpected(database_error(read.error()));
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

std::expected<void, std::string> open_compliance_document_file(std::string id, DatabaseConnection& db,
                                                               Opener& opener) {
    auto path = compliance_document_file_path(db, id);
    if (!path) return std::unexpected(path.error());
    if (!*path) return std::unexpected(std::string("No file attached to this document"));
    if (auto opened = opener.open_path(**path); !opened)
        return std::unexpected("Failed to open file: " + opened.error());
    return {};
}

std::expected<void, std::string> delete_compliance_document(std::string id, DatabaseConnection& db) {
    auto path = compliance_document_file_path(db, id);
    if (!path) return std::unexpected(path.error());
    if (*path) remove_quietly(fs::path(**path));
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        if (auto r = conn.execute("DELETE FROM compliance_documents WHERE id = ?1", id); !r)
            return std::unexpected(database_error(r.error()));
        return {};
    });
}

void remove_stored_compliance_files(const ipc::AppHandle& app) {
    remove_folder_contents(app.data_dir() / kComplianceFolderName);
}

// ---- categories and export ---------------------------------------------------------------------

std::expected<std::vector<ComplianceCategory>, std::string> get_compliance_categories(
    std::optional<std::string> industry, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<std::vector<ComplianceCategory>, std::string> {
        const std::string select = "SELECT " + select_columns<ComplianceCategory>() + " FROM compliance_categories";
        auto rows = industry ? conn.query_map(select + " WHERE industry IS NULL OR industry = ?1 ORDER BY category, subcategory",
                                              record_from_row<ComplianceCategory>, *industry)
                             : conn.query_map(select + " ORDER BY category, subcategory",
                                              record_from_row<ComplianceCategory>);
        if (!rows) return std::unexpected(database_error(rows.error()));
        return std::move(*rows);
    });
}

std::expected<ComplianceCategory, std::string> create_custom_compliance_category(
    std::string category, std::string subcategory, std::optional<std::string> description,
    std::optional<std::int32_t> typical_validity_months, DatabaseConnection& db, const Clock& clock) {
    return db.with_lock([&](Connection& conn) -> std::expected<ComplianceCategory, std::string> {
        ComplianceCategory row{new_record_id(), std::move(category), std::move(subcategory), std::nullopt,
                               std::move(description), typical_validity_months, true,
                               format_rfc3339_utc(clock.now())};
        auto inserted = conn.execute(
            "INSERT INTO compliance_categories (id, category, subcategory, industry, description, "
            "typical_validity_months, is_custom, created_at) VALUES (?1, ?2, ?3, NULL, ?4, ?5, 1, ?6)",
            row.id, row.category, row.subcategory, row.description, row.typical_validity_months, row.created_at);
        if (!inserted) return std::unexpected(database_error(inserted.error()));
        return row;
    });
}

std::expected<std::string, std::string> export_compliance_csv(DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<std::string, std::string> {
        auto docs = conn.query_map(compliance_document_select() + " ORDER BY category, name", record_from_row<ComplianceDocument>);
        if (!docs) return std::unexpected(database_error(docs.error()));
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
