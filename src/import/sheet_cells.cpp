#include "import/sheet_cells.hpp"

#include <algorithm>
#include <string_view>

namespace vantrel::import {

std::string too_long_cell_text(std::uint32_t row, std::uint32_t column) {
    std::string letters;
    for (std::uint32_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return "cell " + letters + std::to_string(row + 1) + " holds more than " + std::to_string(kMaxCellBytes) + " bytes";
}

std::string too_long_row_text(std::uint32_t row) {
    return "row " + std::to_string(row + 1) + " holds more than " + std::to_string(kMaxRowBytes) + " bytes";
}

bool SheetCells::add(std::uint32_t row, std::uint32_t column, std::string_view text, bool date) {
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
        if (row != last.row) row_bytes_ = 0;
    }
    if (text.size() > kMaxCellBytes) {
        problem_ = too_long_cell_text(row, column);
        return false;
    }
    row_bytes_ += text.size();
    if (row_bytes_ > kMaxRowBytes) {
        problem_ = too_long_row_text(row);
        return false;
    }
    if ((cells_.size() + 1) * sizeof(Cell) + text_.size() + text.size() > max_bytes_) {
        problem_ = "sheet too large";
        return false;
    }
    cells_.push_back(Cell{row, column, static_cast<std::uint32_t>(text_.size()),
                          static_cast<std::uint32_t>(text.size()), date ? 1u : 0u});
    text_.append(text);
    min_column_ = std::min(min_column_, column);
    max_column_ = std::max(max_column_, column);
    return true;
}

ReadStatus SheetCells::emit(TableSink& sink) const {
    if (cells_.empty()) return ReadStatus::failure("Excel sheet is empty");
    const std::size_t width = static_cast<std::size_t>(max_column_ - min_column_) + 1;
    std::vector<std::string_view> row(width);

    std::size_t i = 0;
    bool first = true;
    bool any_data = false;
    const bool dates_wanted = sink.wants_date_cells();
    std::vector<std::size_t> dates;
    while (i < cells_.size()) {
        const std::uint32_t r = cells_[i].row;
        std::fill(row.begin(), row.end(), std::string_view{});
        dates.clear();
        bool all_empty = true;
        for (; i < cells_.size() && cells_[i].row == r; ++i) {
            const Cell& c = cells_[i];
            row[c.column - min_column_] = std::string_view(text_).substr(c.offset, c.length);
            if (c.length > 0) all_empty = false;
            if (c.date) dates.push_back(c.column - min_column_);
        }
        if (dates_wanted && !all_empty) sink.next_row_dates(dates);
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
    if (!sink.on_end()) return ReadStatus::failure(sink.error());
    if (!any_data) return ReadStatus::failure("Excel file has no data rows");
    return ReadStatus::success();
}

bool SheetRows::add(std::uint32_t row, std::uint32_t column, std::string_view text, bool date) {
    if (row >= kMaxSheetRows || column >= kMaxSheetColumns) {
        problem_ = "cell position out of range";
        return false;
    }
    if (any_cell_) {
        if (row < row_ || (row == row_ && column <= row_cells_.back().column)) {
            problem_ = "cells out of order";
            return false;
        }
    }
    if (text.size() > kMaxCellBytes) {
        problem_ = too_long_cell_text(row, column);
        return false;
    }
    if ((!any_cell_ || row == row_) && row_text_.size() + text.size() > kMaxRowBytes) {
        problem_ = too_long_row_text(row);
        return false;
    }
    if ((held_cells_ + 1) * 16 + held_text_ + text.size() > max_bytes_) {
        problem_ = "sheet too large";
        return false;
    }
    if (any_cell_ && row != row_ && !flush_row()) return false;
    any_cell_ = true;
    row_ = row;
    ++held_cells_;
    held_text_ += text.size();
    row_cells_.push_back(Cell{column, static_cast<std::uint32_t>(row_text_.size()), static_cast<std::uint32_t>(text.size()),
                              date ? 1u : 0u});
    row_text_.append(text);
    return true;
}

bool SheetRows::flush_row() {
    bool all_empty = true;
    for (const Cell& c : row_cells_)
        if (c.length > 0) all_empty = false;
    if (!have_headers_) {
        // The range starts at the first row holding a cell: that row gives the headers.
        if (all_empty) {
            problem_ = "Excel file has no column headers";
            whole_answer_ = true;
            return false;
        }
        min_column_ = row_cells_.front().column;
        max_column_ = row_cells_.back().column;
        out_.resize(static_cast<std::size_t>(max_column_ - min_column_) + 1);
    } else if (row_cells_.front().column < min_column_ || row_cells_.back().column > max_column_) {
        widened_ = true;
        problem_ = "the table is wider than its headers";
        return false;
    }
    std::fill(out_.begin(), out_.end(), std::string_view{});
    dates_.clear();
    for (const Cell& c : row_cells_) {
        out_[c.column - min_column_] = std::string_view(row_text_).substr(c.offset, c.length);
        if (c.date) dates_.push_back(c.column - min_column_);
    }
    if (!all_empty && sink_.wants_date_cells()) sink_.next_row_dates(dates_);
    bool accepted = true;
    if (!have_headers_) {
        have_headers_ = true;
        accepted = sink_.on_headers(out_);
    } else if (!all_empty) {
        accepted = sink_.on_row(out_);
        any_data_ = true;
    }
    row_cells_.clear();
    row_text_.clear();
    return accepted || refused();
}

bool SheetRows::refused() {
    problem_ = sink_.error();
    whole_answer_ = true;
    return false;
}

ReadStatus SheetRows::finish() {
    if (!any_cell_) return ReadStatus::failure("Excel sheet is empty");
    if (!row_cells_.empty() && !flush_row()) return ReadStatus::failure(problem_);
    if (!sink_.on_end()) return ReadStatus::failure(sink_.error());
    if (!any_data_) return ReadStatus::failure("Excel file has no data rows");
    return ReadStatus::success();
}

}  // namespace vantrel::import
