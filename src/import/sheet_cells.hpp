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

class SheetCells {
public:
    // Offsets are 32-bit, so the budget never exceeds 4 GiB.
    explicit SheetCells(std::size_t max_bytes) : max_bytes_(std::min<std::size_t>(max_bytes, UINT32_MAX)) {}

    // Adds one stored cell (0-based position). Cells come in reading order: rows top to bottom,
    // columns left to right within a row. False when the cell breaks that order or the sheet
    // outgrows its budget; `problem()` says which.
    bool add(std::uint32_t row, std::uint32_t column, std::string_view text);
    const std::string& problem() const { return problem_; }
    // Room for about this many cells and text bytes, within the budget (growing a large sheet
    // step by step costs more than the reading itself).
    void reserve(std::size_t cells, std::size_t text_bytes);
    bool empty() const { return cells_.empty(); }

    // Hands the table to the sink. `sheet_error` wraps a sink refusal. The texts are the import's.
    ReadStatus emit(TableSink& sink) const;

private:
    struct Cell {
        std::uint32_t row;
        std::uint32_t column;
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::vector<Cell> cells_;
    std::string text_;
    std::uint32_t min_column_ = UINT32_MAX;
    std::uint32_t max_column_ = 0;
    std::size_t max_bytes_;
    std::string problem_;
};

}  // namespace vantrel::import
