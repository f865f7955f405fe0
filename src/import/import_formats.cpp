/*
 * Takes the file name off the end of a path and picks a reader by its extension. Whatever cannot
 * be used (no name, text that is not UTF-8, an unlisted extension) comes back as an empty string,
 * "unknown" or no reader, not as an exception.
 */
#include "import/import_formats.hpp"

#include "import/text_rules.hpp"
#include "utf8.hpp"

namespace vantrel {

namespace {

// Slashes at the end are dropped first, so "/data/bank.csv/" gives "bank.csv"; "/", "." and ".."
// give an empty name.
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

// The comparison is exact, so the caller lower-cases first: "CSV" finds no reader.
std::optional<ImportReader> import_reader(std::string_view extension) {
    for (const auto& format : kImportFormats)
        if (format.extension == extension) return format.reader;
    return std::nullopt;
}

}  // namespace import
}  // namespace vantrel
