#pragma once
// The cells a sheet stores, gathered while it is read, and the rule that turns them into the
// imported table: the smallest rectangle holding every stored cell, its first row the headers,
// rows whose texts are all empty dropped.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "import/table.hpp"

namespace vantrel::import {

// Largest sheet positions a workbook can address (xlsx: 1,048,576 rows by 16,384 columns).
inline constexpr std::uint32_t kMaxSheetRows = 1048576;
inline constexpr std::uint32_t kMaxSheetColumns = 16384;

// "cell B7 holds more than 131072 bytes": the refusal of a cell beyond `kMaxCellBytes`.
std::string too_long_cell_text(std::uint32_t row, std::uint32_t column);
// "row 7 holds more than 16777216 bytes": the refusal of a row beyond `kMaxRowBytes`.
std::string too_long_row_text(std::uint32_t row);

class SheetCells {
public:
    // Offsets are 32-bit, so the budget never exceeds 4 GiB.
    explicit SheetCells(std::size_t max_bytes) : max_bytes_(std::min<std::size_t>(max_bytes, UINT32_MAX)) {}

    // Adds one stored cell (0-based position); `date` when it is a number with a date format.
    // Cells come in reading order: rows top to bottom, columns left to right within a row. False
    // when the cell breaks that order or the sheet outgrows its budget; `problem()` says which.
    bool add(std::uint32_t row, std::uint32_t column, std::string_view text, bool date = false);
    const std::string& problem() const { return problem_; }
    bool empty() const { return cells_.empty(); }

    // Hands the table to the sink. `sheet_error` wraps a sink refusal. The texts are the import's.
    ReadStatus emit(TableSink& sink) const;

private:
    struct Cell {
        std::uint32_t row;
        std::uint32_t column;
        std::uint32_t offset;
        std::uint32_t length : 31;
        std::uint32_t date : 1;
    };
    std::vector<Cell> cells_;
    std::string text_;
    std::uint32_t min_column_ = UINT32_MAX;
    std::uint32_t max_column_ = 0;
    std::size_t row_bytes_ = 0;  // text of the last cell's row so far
    std::size_t max_bytes_;
    std::string problem_;
};

// The same rule applied while the sheet is read: each row goes to the sink as soon as the next
// one starts, so a large sheet is never held. The width is taken from the header row; a later
// cell outside it means the rectangle is wider than the headers, and `widened()` asks the caller
// to read the sheet again through `SheetCells` (the sink starts afresh at its next headers).
class SheetRows {
public:
    SheetRows(TableSink& sink, std::size_t max_bytes)
        : sink_(sink), max_bytes_(std::min<std::size_t>(max_bytes, UINT32_MAX)) {}

    // As `SheetCells::add`; false also when the sink refuses a row or the sheet widens.
    bool add(std::uint32_t row, std::uint32_t column, std::string_view text, bool date = false);
    // After the last cell: the reader's answer, whole.
    ReadStatus finish();
    const std::string& problem() const { return problem_; }
    // Whether `problem()` is the reader's whole answer (a sink refusal, a sheet without headers)
    // rather than a sheet fault to be wrapped with the sheet's name.
    bool whole_answer() const { return whole_answer_; }
    bool widened() const { return widened_; }

private:
    struct Cell {
        std::uint32_t column;
        std::uint32_t offset;
        std::uint32_t length : 31;
        std::uint32_t date : 1;
    };
    bool flush_row();
    bool refused();

    TableSink& sink_;
    std::size_t max_bytes_;
    // What the whole sheet would hold as `SheetCells`: the same budget, kept while streaming.
    std::size_t held_cells_ = 0, held_text_ = 0;
    std::vector<Cell> row_cells_;
    std::string row_text_;
    std::vector<std::string_view> out_;
    std::vector<std::size_t> dates_;
    std::uint32_t row_ = 0, min_column_ = 0, max_column_ = 0;
    bool any_cell_ = false, have_headers_ = false, any_data_ = false;
    bool whole_answer_ = false, widened_ = false;
    std::string problem_;
};

}  // namespace vantrel::import
