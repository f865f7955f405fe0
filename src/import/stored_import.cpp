#include "import/stored_import.hpp"

#include <tuple>

#include <nlohmann/json.hpp>

#include "database/connection.hpp"
#include "import/header_row.hpp"
#include "import/text_rules.hpp"
#include "utf8.hpp"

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

std::expected<StoredImport, std::string> read_stored_import(const Connection& conn, const std::string& import_id) {
    auto st = conn.prepare("SELECT column_names, filename, rowid FROM imports WHERE id = ?1");
    if (!st) return std::unexpected("Failed to prepare: " + st.error().text());
    auto stored = st->query_row(
        [](Row& r) {
            const std::string extension = import_extension(r.get<std::optional<std::string>>(1).value_or(""));
            auto columns = parse_column_names(r.get<std::string>(0));
            const bool headerless = numbered_column_names(columns);
            return StoredImport{
                .columns = std::move(columns),
                .rowid = r.get<std::int64_t>(2),
                .workbook = extension == "xlsx" || extension == "xls",
                .headerless = headerless,
            };
        },
        import_id);
    if (!stored) return std::unexpected("Import not found: " + stored.error().text());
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
