#pragma once
// A stored import as the later steps read it: its column names, and its rows read one at a time
// straight from the database file. Works on the database, so it stays out of the fuzzing build.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "database/blob_reader.hpp"
#include "import/import_formats.hpp"
#include "import/stored_rows.hpp"

namespace vantrel {

class Connection;

namespace import {

using Rows = std::vector<std::vector<std::string>>;

// Stored JSON of the wrong shape reads as empty: an import is never unreadable for that alone.
// The names are made unique as a new import's are ("Date", "Date (2)"; a blank one "Column 3"):
// imports stored before that kept repeated names, and a mapping keyed by name could tell their
// columns apart no other way. Names already unique read as they are.
std::vector<std::string> parse_column_names(const std::string& text);

// Whether the names are exactly "Column 1" to "Column N": those of a file without a header row.
// Nothing else stored says so, and a header row of blanks names nothing either.
bool numbered_column_names(const std::vector<std::string>& names);

// The stored table a step reads: its columns, and where its rows are.
struct StoredImport {
    std::vector<std::string> columns;
    std::int64_t rowid = 0;
    // A workbook keeps its date cells as serial day numbers.
    bool workbook = false;
    // The file had no header row: its columns are numbered.
    bool headerless = false;
    // The columns that held a date cell of the sheet, by index: the stored text of such a cell is
    // its serial day number. Only a workbook has any.
    std::vector<bool> date_cells;
    bool holds_date_cells(std::size_t column) const { return column < date_cells.size() && date_cells[column]; }
};

// The date-cell columns as stored beside a workbook import (a JSON array of column indexes);
// text of another shape, or none, is no column.
std::vector<bool> parse_date_cell_columns(const std::optional<std::string>& text, std::size_t columns);

// "Failed to prepare: {}" or "Import not found: {}" when it cannot be read.
Result<StoredImport> read_stored_import(const Connection& conn, const std::string& import_id);

// The stored rows of one import, read from the database file as they are parsed: a step that
// needs a few rows reads only those, and one that needs them all holds one at a time. It must be
// done with before the import's own row changes.
class StoredRows {
public:
    StoredRows(const Connection& conn, std::int64_t rowid) : text_(conn, rowid), cursor_(text_) {}
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;

    // The next `limit` rows; none when they cannot all be read (as text of the wrong shape always
    // gave none).
    Rows next_rows(std::size_t limit) { return read_stored_rows(cursor_, limit); }
    // The next row into `row`; false at the end, or where the text stops being rows.
    bool next(std::vector<std::string>& row) { return cursor_.next(row) == StoredRowCursor::Next::row; }
    // After the last row: whether the whole text was rows and nothing else.
    bool whole() { return cursor_.finish(); }
    // Why the database could not hand the text over, when it could not.
    std::optional<std::string> read_failure() const {
        if (!cursor_.source_failed()) return std::nullopt;
        return cursor_.error();
    }

private:
    class Text final : public TextSource {
    public:
        Text(const Connection& conn, std::int64_t rowid);
        bool read(char* out, std::size_t size, std::size_t& got) override;
        std::string error() const override { return error_; }

    private:
        std::optional<BlobReader> blob_;
        std::string error_;
    };

    Text text_;
    StoredRowCursor cursor_;
};

}  // namespace import
}  // namespace vantrel
