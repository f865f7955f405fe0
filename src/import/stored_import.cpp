#include "import/stored_import.hpp"

#include <tuple>

#include <nlohmann/json.hpp>

#include "database/connection.hpp"
#include "import/header_row.hpp"
#include "import/import_formats.hpp"

namespace vantrel {

namespace import {

std::vector<std::string> parse_column_names(const std::string& text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array()) return {};
    std::vector<std::string_view> names;
    names.reserve(parsed.size());
    for (const auto& v : parsed) {
        if (!v.is_string()) return {};
        names.push_back(v.get_ref<const std::string&>());
    }
    return unique_column_names(names);
}

bool numbered_column_names(const std::vector<std::string>& names) {
    if (names.empty()) return false;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] != numbered_column_name(i)) return false;
    return true;
}

std::vector<bool> parse_date_cell_columns(const std::optional<std::string>& text, std::size_t columns) {
    std::vector<bool> cells;
    if (!text) return cells;
    const auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_array()) return cells;
    for (const auto& c : parsed) {
        if (!c.is_number_integer()) continue;
        const auto index = c.get<std::int64_t>();
        if (index < 0 || static_cast<std::uint64_t>(index) >= columns) continue;
        if (cells.size() <= static_cast<std::size_t>(index)) cells.resize(static_cast<std::size_t>(index) + 1);
        cells[static_cast<std::size_t>(index)] = true;
    }
    return cells;
}

Result<StoredImport> read_stored_import(const Connection& conn, const std::string& import_id) {
    auto st = conn.prepare(
        "SELECT column_names, filename, rowid, (SELECT columns FROM import_date_columns WHERE import_id = imports.id) "
        "FROM imports WHERE id = ?1");
    if (!st) return std::unexpected(database_failure("Failed to prepare", st.error()));
    auto stored = st->query_row(
        [](Row& r) {
            const std::string extension = import_extension(r.get<std::optional<std::string>>(1).value_or(""));
            auto columns = parse_column_names(r.get<std::string>(0));
            const bool headerless = numbered_column_names(columns);
            const bool workbook = is_workbook_extension(extension);
            // Only a workbook has date cells; what a CSV import might have beside it counts for nothing.
            auto date_cells = workbook ? parse_date_cell_columns(r.try_get<std::optional<std::string>>(3).value_or(std::nullopt),
                                                                 columns.size())
                                       : std::vector<bool>{};
            return StoredImport{
                .columns = std::move(columns),
                .rowid = r.get<std::int64_t>(2),
                .workbook = workbook,
                .headerless = headerless,
                .date_cells = std::move(date_cells),
            };
        },
        import_id);
    if (!stored) return std::unexpected(database_failure("Import not found", stored.error()));
    return std::move(*stored);
}

StoredRows::Text::Text(const Connection& conn, std::int64_t rowid) {
    auto blob = BlobReader::open(conn, "imports", "raw_data", rowid);
    if (blob) blob_.emplace(std::move(*blob));
    else error_ = blob.error().text();
}

bool StoredRows::Text::read(char* out, std::size_t size, std::size_t& got) {
    if (!blob_) return false;
    auto n = blob_->read(out, size);
    if (!n) {
        error_ = n.error().text();
        return false;
    }
    got = *n;
    return true;
}

}  // namespace import
}  // namespace vantrel
