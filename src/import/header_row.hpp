#pragma once
// Finding the header row of an imported table. Files do not always start with their column names:
// the largest banks export none (the first line is already a transaction), a sheet kept by hand has
// a title line or two above its table, and headers may be blank or repeated. This sits between a
// reader and the table's writer and hands on a header row in which every column has a name of its
// own, and only data rows after it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/table.hpp"

namespace vantrel::import {

// Names every column uniquely: a blank name becomes "Column 3" (its position, from 1), a repeated
// one "Amount (2)", "Amount (3)"; no made-up name takes one the file uses.
std::vector<std::string> unique_column_names(std::span<const std::string_view> headers);

// The name of a column of a file without a header row.
std::string numbered_column_name(std::size_t index);

// Whether the row reads as a transaction: one cell holds a date and another an amount.
bool reads_as_transaction(std::span<const std::string_view> row);

class HeaderFinder final : public TableSink {
public:
    // A table has at most this many title lines above its header; beyond that the first row is
    // the header after all (a column nearly always empty is no title).
    static constexpr std::size_t kMaxTitleLines = 10;

    explicit HeaderFinder(TableSink& out) : out_(out) {}

    bool on_headers(std::span<const std::string_view> headers) override;
    bool on_row(std::span<const std::string_view> cells) override;
    std::string error() const override { return out_.error(); }

    // Called once the reader has succeeded: a table whose every row was a possible title line
    // gets its first row as the header.
    bool finish();

private:
    bool start_table(std::span<const std::string_view> header);
    bool take_held_rows();

    TableSink& out_;
    bool seeking_ = false;
    std::size_t width_ = 0;
    // Rows with at most one filled cell seen while seeking the header.
    std::vector<std::vector<std::string>> held_;
};

}  // namespace vantrel::import
