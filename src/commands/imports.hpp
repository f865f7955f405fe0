#pragma once
// Data imports: a CSV file or the first sheet of a workbook stored as one row of `imports`, its
// cells as text, for the later steps (column roles, normalisation) to read.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "records/imports.hpp"

namespace vantrel {

class Connection;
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

// The stored imports, newest first, without their rows.
std::expected<std::vector<ImportRecord>, std::string> get_imports(DatabaseConnection& db);

// One stored import with its first five rows and whether it has been normalised.
std::expected<ImportPreview, std::string> get_import_preview(std::string import_id, DatabaseConnection& db);

// Removes the import and the transactions it produced; customers and remembered roles stay.
std::expected<void, std::string> delete_import(std::string import_id, DatabaseConnection& db);

// A proposed role for every column of a stored import: the role remembered for the same set of
// column names, else a guess from the header and the first ten values. Each carries the dates its
// cells in the preview's rows would be stored with, were it the date column. Writes nothing.
std::expected<std::vector<ColumnDetection>, std::string> detect_columns(std::string import_id,
                                                                        DatabaseConnection& db);

// Column name to role, as the owner confirmed it.
using ColumnMapping = std::map<std::string, std::string>;

// Turns the rows of a stored import into transactions and customers, marks it normalised and
// remembers the mapping for its column set. A row whose date cell holds no date is left out and
// counted, as are repeated rows; a date column without a single date is refused. All of it is one
// SQL transaction: a run that fails leaves the database as it was.
std::expected<ImportResult, std::string> normalize_import(std::string import_id, ColumnMapping mapping,
                                                          DatabaseConnection& db);

// The body of normalize_import, on a connection whose lock the caller holds.
std::expected<ImportResult, std::string> normalize_import_rows(const std::string& import_id,
                                                               const ColumnMapping& mapping, Connection& conn);

}  // namespace vantrel
