#pragma once
// Data imports: a CSV file or the first sheet of a workbook stored as one row of `imports`, its
// cells as text, for the later steps (column roles, normalisation) to read.

#include <cstdint>
#include <expected>
#include <string>

#include "records/imports.hpp"

namespace vantrel {

class DatabaseConnection;

// Reads the file at `filePath` (CSV, xlsx or xls by its extension in any letter case), stores the
// whole table as a new import and answers with its preview (the first five rows). A file that
// cannot be read stores nothing.
std::expected<ImportPreview, std::string> import_file(std::string file_path, DatabaseConnection& db);

// The one INSERT of a stored import; `time` is both its upload and creation time.
std::expected<void, std::string> insert_import(DatabaseConnection& db, const std::string& id,
                                               const std::string& filename, const std::string& time,
                                               std::int32_t row_count, const std::string& columns_json,
                                               const std::string& rows_json);

// The extension of a path's last component, lower-cased ("" when there is none, the name starts
// with its only dot, or the text is not UTF-8).
std::string import_extension(const std::string& path);

// The last component of a path, "unknown" when there is none or it is not UTF-8.
std::string import_filename(const std::string& path);

}  // namespace vantrel
