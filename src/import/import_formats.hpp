#pragma once
// The files an import reads: one table of extensions, each with the reader that reads it. The
// import command chooses its reader here, the workbook reader its kind, a stored import whether
// its cells came from a workbook, and the page's open dialog and drop check take the same list
// from their generated declarations.
//
// Kept to C++20 library types: the readers' fuzzing build includes it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The extension of a path's last component, lower-cased ("" when there is none, the name starts
// with its only dot, or the text is not UTF-8).
std::string import_extension(const std::string& path);

// The last component of a path, "unknown" when there is none or it is not UTF-8.
std::string import_filename(const std::string& path);

namespace import {

enum class ImportReader {
    csv,
    // Office Open XML workbook: a zip archive of XML parts.
    xlsx,
    // Legacy binary workbook: a compound file.
    xls,
};

struct ImportFormat {
    // Lower case; a file's extension matches it in any letter case.
    std::string_view extension;
    ImportReader reader;
};

// Accounting packages name their delimited exports ".txt": read as CSV, separator and all.
inline constexpr std::array<ImportFormat, 4> kImportFormats{{
    {"csv", ImportReader::csv},
    {"xlsx", ImportReader::xlsx},
    {"xls", ImportReader::xls},
    {"txt", ImportReader::csv},
}};

// The reader of a lower-cased extension (as `import_extension` gives it); none for a kind no
// import reads.
std::optional<ImportReader> import_reader(std::string_view extension);

// The reader of the file at `path`, by its extension in any letter case.
inline std::optional<ImportReader> import_reader_of_path(const std::string& path) {
    return import_reader(import_extension(path));
}

// A workbook keeps dates as serial day numbers and is read a sheet at a time.
constexpr bool is_workbook(ImportReader reader) { return reader != ImportReader::csv; }

// Whether a lower-cased extension names a workbook the import reads.
inline bool is_workbook_extension(std::string_view extension) {
    const auto reader = import_reader(extension);
    return reader && is_workbook(*reader);
}

}  // namespace import
}  // namespace vantrel
