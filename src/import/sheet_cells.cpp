#include "import/sheet_cells.hpp"

#include <algorithm>
#include <string_view>

namespace vantrel::import {

bool SheetCells::add(std::uint32_t row, std::uint32_t column, std::string_view text) {
    if (row >= kMaxSheetRows || column >= kMaxSheetColumns) {
        problem_ = "cell position out of range";
        return false;
    }
    if (!cells_.empty()) {
        const Cell& last = cells_.back();
        if (row < last.row || (row == last.row && column <= last.column)) {
            problem_ = "cells out of order";
            return false;
        }
    }
    if ((cells_.size() + 1) * sizeof(Cell) + text_.size() + text.size() > max_bytes_) {
        problem_ = "sheet too large";
        return false;
    }
    cells_.push_back(Cell{row, column, static_cast<std::uint32_t>(text_.size()),
                          static_cast<std::uint32_t>(text.size())});
    text_.append(text);
    min_column_ = std::min(min_column_, column);
    max_column_ = std::max(max_column_, column);
    return true;
}

void SheetCells::reserve(std::size_t cells, std::size_t text_bytes) {
    cells = std::min(cells, max_bytes_ / sizeof(Cell) / 2);
    text_bytes = std::min(text_bytes, max_bytes_ / 2);
    cells_.reserve(cells);
    text_.reserve(text_bytes);
}

ReadStatus SheetCells::emit(TableSink& sink) const {
    if (cells_.empty()) return ReadStatus::failure("Excel sheet is empty");
    const std::size_t width = static_cast<std::size_t>(max_column_ - min_column_) + 1;
    std::vector<std::string_view> row(width);

    std::size_t i = 0;
    bool first = true;
    bool any_data = false;
    while (i < cells_.size()) {
        const std::uint32_t r = cells_[i].row;
        std::fill(row.begin(), row.end(), std::string_view{});
        bool all_empty = true;
        for (; i < cells_.size() && cells_[i].row == r; ++i) {
            const Cell& c = cells_[i];
            row[c.column - min_column_] = std::string_view(text_).substr(c.offset, c.length);
            if (c.length > 0) all_empty = false;
        }
        if (first) {
            // The range starts at the first row holding a cell: that row gives the headers.
            if (all_empty) return ReadStatus::failure("Excel file has no column headers");
            if (!sink.on_headers(row)) return ReadStatus::failure(sink.error());
            first = false;
            continue;
        }
        if (all_empty) continue;
        if (!sink.on_row(row)) return ReadStatus::failure(sink.error());
        any_data = true;
    }
    if (!any_data) return ReadStatus::failure("Excel file has no data rows");
    return ReadStatus::success();
}

}  // namespace vantrel::import
