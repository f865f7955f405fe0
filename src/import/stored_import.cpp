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

Result<StoredImport> read_stored_import(const Connection& conn, const std::string& import_id) {
    auto st = conn.prepare("SELECT column_names, filename, rowid FROM imports WHERE id = ?1");
    if (!st) return std::unexpected(database_failure("Failed to prepare", st.error()));
    auto stored = st->query_row(
        [](Row& r) {
            const std::string extension = import_extension(r.get<std::optional<std::string>>(1).value_or(""));
            auto columns = parse_column_names(r.get<std::string>(0));
            const bool headerless = numbered_column_names(columns);
            return StoredImport{
                .columns = std::move(columns),
                .rowid = r.get<std::int64_t>(2),
                .workbook = is_workbook_extension(extension),
                .headerless = headerless,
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
