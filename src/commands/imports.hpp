#pragma once
// Data imports: a CSV file or the first sheet of a workbook stored as one row of `imports`, its
// cells as text, for the later steps (column roles, normalisation) to read.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/normalization.hpp"
#include "import/stored_import.hpp"
#include "import/table.hpp"
#include "records/import_records.hpp"
#include "error.hpp"

namespace vantrel {

class Connection;
class DatabaseConnection;

// Reads the file at `filePath` (CSV, xlsx or xls by its extension in any letter case), stores the
// whole table as a new import and answers with its preview (the first five rows). A file that
// cannot be read stores nothing.
Result<ImportPreview> import_file(std::string file_path, DatabaseConnection& db);

// The one INSERT of a stored import; `time` is both its upload and creation time. A workbook's
// date columns (column indexes), when it has any, and the sheet it was read from are stored with it
// in the same transaction.
Result<void> insert_import(DatabaseConnection& db, const std::string& id, const std::string& filename,
                           const std::string& time, std::int32_t row_count, const std::string& columns_json,
                           const std::string& rows_json, const std::vector<std::int32_t>& date_columns = {},
                           const std::optional<import::WorkbookSheets>& sheets = std::nullopt);

// The stored imports, newest first, without their rows.
Result<std::vector<ImportRecord>> get_imports(DatabaseConnection& db);

// One stored import with its first five rows and whether it has been normalised.
Result<ImportPreview> get_import_preview(std::string import_id, DatabaseConnection& db);

// Removes the import and the transactions it produced; customers and remembered roles stay.
Result<void> delete_import(std::string import_id, DatabaseConnection& db);

// A proposed role for every column of a stored import: the role remembered for the same set of
// column names, else a guess from the header and the first ten values. Each carries the dates its
// cells in the preview's rows would be stored with, were it the date column. Writes nothing.
Result<std::vector<ColumnDetection>> detect_columns(std::string import_id,
                                                    DatabaseConnection& db);

// Turns the rows of a stored import into transactions and customers, marks it normalised and
// remembers the mapping for its column set. Each role but the amount is on one column; a date and an
// amount column are needed. A row without a date or an amount, or with more than one amount cell
// filled, is left out and counted; a run that would import no row is refused. All of it is one
// SQL transaction: a run that fails leaves the database as it was.
Result<ImportResult> normalize_import(std::string import_id, ColumnMapping mapping,
                                      DatabaseConnection& db);

}  // namespace vantrel
