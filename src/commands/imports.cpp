#include "commands/imports.hpp"

#include <cwctype>
#include <locale.h>
#include <utility>

#include <fmt/format.h>
#include <sqlite3.h>

#include "commands/record_queries.hpp"
#include "database/connection.hpp"
#include "import/csv_reader.hpp"
#include "import/table_json.hpp"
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

// Lower-cases every letter of valid UTF-8 text by the Unicode case tables (C.UTF-8), so that the
// refusal names the extension as "XLSM", "Ödf" and the like would read in lower case.
std::string unicode_lower(const std::string& text) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        // The text is valid UTF-8 (checked by the caller): decode one code point.
        char32_t cp = *p;
        int extra = cp < 0x80 ? 0 : cp < 0xE0 ? 1 : cp < 0xF0 ? 2 : 3;
        if (extra) cp &= 0x3Fu >> extra;
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (p[k] & 0x3Fu);
        p += extra + 1;
        if (cp >= U'A' && cp <= U'Z') cp += U'a' - U'A';
        else if (cp >= 0x80 && utf8) cp = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8));
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace

std::string import_extension(const std::string& path) {
    const std::string name = last_component(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    const std::string ext = name.substr(dot + 1);
    if (!import::is_valid_utf8(ext)) return {};
    return unicode_lower(ext);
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

}  // namespace vantrel
