#pragma once
// What the file readers hand on: a header row and data rows of plain text, delivered row by row to
// a sink so that a large file never has to be held twice.
//
// The readers keep to C++20 library types (no std::expected): the fuzzing build compiles them with
// a clang whose library support stops there. Detection and normalisation, which work on the
// database, are left out of that build.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::import {

// Receives a table as it is read: the headers once, then each data row in file order, every row
// exactly as wide as the headers. Returning false stops the reader, which then answers with
// `error()`. Headers may come again: the table then starts afresh (a streaming reader that finds
// the table wider than its header row reads it once more).
class TableSink {
public:
    virtual ~TableSink() = default;
    virtual bool on_headers(std::span<const std::string_view> headers) = 0;
    virtual bool on_row(std::span<const std::string_view> cells) = 0;
    virtual std::string error() const { return {}; }

    // A CSV record with more fields than the records above it, each of which had at most one
    // filled field: those may be titles a sheet saved as CSV wrote without the table's commas, or
    // this a ragged row. Only a sink that tells the two apart (the header finder) takes such a
    // record; for any other it is a ragged row. `ragged` is the reader's error text for it.
    virtual bool takes_wider_rows() const { return false; }
    virtual bool on_wider_row(std::span<const std::string_view> /*cells*/, const std::string& /*ragged*/) {
        return false;
    }
    // A record with fewer fields than those lines ("0" under "Entity Name,Acme"), padded with
    // empty fields to their width: a title too when a wider table follows, else a ragged row.
    virtual bool on_narrower_row(std::span<const std::string_view> /*cells*/, const std::string& /*ragged*/) {
        return false;
    }
    // After the last row of a table read whole; false (with `error()`) fails the read.
    virtual bool on_end() { return true; }

    // A workbook stores dates as numbers with a date format, so their text is a serial day
    // number. A sink that asks for them is told, just before each row (headers included), which
    // of its columns hold such date cells.
    virtual bool wants_date_cells() const { return false; }
    virtual void next_row_dates(std::span<const std::size_t> /*columns*/) {}
};

// A whole table held in memory (tests, small callers).
struct ImportTable {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

class TableCollector final : public TableSink {
public:
    bool on_headers(std::span<const std::string_view> headers) override {
        table.headers.assign(headers.begin(), headers.end());
        table.rows.clear();
        return true;
    }
    bool on_row(std::span<const std::string_view> cells) override {
        table.rows.emplace_back(cells.begin(), cells.end());
        return true;
    }
    ImportTable table;
};

// A reader's answer: empty on success, otherwise the complete error text.
struct ReadStatus {
    std::string error;
    bool ok() const { return error.empty(); }
    static ReadStatus success() { return {}; }
    static ReadStatus failure(std::string text) { return {std::move(text)}; }
};

// Limits no real business file meets, so that a file cannot make an import grow without bound
// (the README's "Import limits" lists them). A file beyond one is refused with a reader error
// that names it, and nothing is stored.
//
// Text of one cell: a spreadsheet cell holds at most 32,767 characters, at most 4 bytes each.
inline constexpr std::size_t kMaxCellBytes = 131072;
// Columns of a table: the widest sheet a spreadsheet has.
inline constexpr std::size_t kMaxColumns = 16384;
// Text of one row, all its cells together.
inline constexpr std::size_t kMaxRowBytes = std::size_t{16} << 20;

// How much a workbook may make the reader inflate and hold. A file that needs more is refused
// with the reader's error text rather than read at any cost.
struct WorkbookLimits {
    // Bytes of XML one archive member may inflate to (zip bombs).
    std::size_t max_member_bytes = std::size_t{1} << 30;
    // Bytes of cell text and bookkeeping the sheet may hold while it is read.
    std::size_t max_sheet_bytes = std::size_t{1} << 30;
    // Items of the shared-strings table (a few bytes of XML each, so a small file can list
    // hundreds of millions).
    std::size_t max_shared_strings = std::size_t{1} << 24;
    // Sheet entries of the workbook part, relationships of a relationships part, and number formats
    // and cell formats of the styles part. Only the first sheet, the sheets counted for rows and a
    // few relationships are used; a part listing more than this is refused rather than read to its
    // end (a few bytes of compressed XML repeat an entry millions of times).
    std::size_t max_listed_entries = 65536;
    // Sheets after the first that are looked into for a stored value, so that the owner hears of
    // rows the import leaves behind; each look stops at its sheet's first value.
    std::size_t max_other_sheets = 256;
};

// What a workbook reader says of the workbook beside the first sheet's table: the name of the
// sheet it read, and how many of the sheets after it (of the first `max_other_sheets`) store a
// value in some cell.
struct WorkbookSheets {
    std::string sheet;
    std::size_t other_sheets_with_rows = 0;
};

}  // namespace vantrel::import
