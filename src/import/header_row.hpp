#pragma once
// Finding the header row of an imported table. Files do not always start with their column names:
// the largest banks export none (the first line is already a transaction), a sheet kept by hand has
// a title line or two above its table, and headers may be blank or repeated. This sits between a
// reader and the table's writer and hands on a header row in which every column has a name of its
// own, and only data rows after it.
//
// Every cell is looked at once, and only the first few rows are held while the header is sought,
// so a first row as wide as a sheet is read in linear time.

#include <cstddef>
#include <cstdint>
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

// What a cell holds, as far as telling a header row from data goes. A figure is an amount, also one
// normalisation will not read ("−5.00" with a Unicode minus, "5.00 DR"): it is still a figure where
// a header has a name.
enum class CellKind { blank, date, figure, text };
CellKind cell_kind(std::string_view cell);

// Holds the first rows until they show what heads the table:
// - The first row is data (the columns get numbered names) when it reads as a transaction, or
//   when the row under it holds dates and the first row is no header over them: a date or nothing
//   wherever that row has a date, and a date of its own or no name where that row has a figure.
//   Otherwise it is the header.
// - Title lines are those above the first row as wide as the rows that follow it: lines of one
//   filled cell, or of a name and its value ("Entity Name,Acme Pty Ltd") above a header of
//   names. They are left out only when they start in the table's first column, the table reaches
//   further right than any of them, none of them holds a date or figure where the wide row has
//   one, and the next wide row under it shows the wide row to be a header (names where it has
//   dates or figures) or data. Rows of one cell under the header (a month's heading) do not count
//   against it. Otherwise the first line is the header, and a CSV line wider than the lines above
//   it is a ragged row.
class HeaderFinder final : public TableSink {
public:
    // A table has at most this many title lines above its header; beyond that the first row is
    // the header after all (a column nearly always empty is no title).
    static constexpr std::size_t kMaxTitleLines = 10;
    // Rows held while the header is sought, and the bytes they may hold: past either the first
    // row is the header, so a file of blank-padded lines cannot make the search hold it all.
    static constexpr std::size_t kMaxHeldRows = kMaxTitleLines + 3;
    static constexpr std::size_t kMaxHeldBytes = std::size_t{32} << 20;

    explicit HeaderFinder(TableSink& out) : out_(out) {}

    bool on_headers(std::span<const std::string_view> headers) override;
    bool on_row(std::span<const std::string_view> cells) override;
    bool takes_wider_rows() const override { return true; }
    bool on_wider_row(std::span<const std::string_view> cells, const std::string& ragged) override;
    bool on_narrower_row(std::span<const std::string_view> cells, const std::string& ragged) override;
    bool on_end() override;
    // A workbook's date cells count as dates, whatever number their text is.
    bool wants_date_cells() const override { return true; }
    void next_row_dates(std::span<const std::size_t> columns) override;
    // The columns that held a date cell in any row, in order.
    std::vector<std::int32_t> date_columns() const;
    std::string error() const override { return error_.empty() ? out_.error() : error_; }

    // The same as `on_end`, for callers that feed rows themselves; the readers call `on_end`.
    bool finish() { return on_end(); }

private:
    // A row held while the header is sought, each of its cells looked at once.
    struct HeldRow {
        // The cells' text back to back (one allocation however wide the row), and where each ends.
        std::string text;
        std::vector<std::size_t> ends;
        std::vector<std::string_view> cells() const;
        std::vector<CellKind> kinds;
        std::size_t filled = 0;
        // The leftmost and rightmost filled columns, when any is filled.
        std::size_t first_filled = 0, last_filled = 0;
        // A date in one cell and an amount normalisation reads in another.
        bool transaction = false;
        bool sparse() const { return filled <= 1; }
    };

    bool hold(std::span<const std::string_view> cells, std::vector<HeldRow>& into);
    // Settles the header once the held rows show it, or `at_end`; true while all is well.
    bool settle(bool at_end);
    bool titles_above(std::size_t header, const HeldRow* below) const;
    // The next row of more than one filled cell.
    const HeldRow* next_wide(std::size_t after) const;
    // The first held row of more than `cells` filled cells; the held count when there is none.
    std::size_t first_filled_over(std::size_t cells) const;
    bool start_table(std::size_t first);

    TableSink& out_;
    bool seeking_ = false, ended_ = false;
    // The date cells of the row about to come, as the workbook reader gives them.
    std::vector<std::size_t> row_dates_;
    std::vector<bool> date_columns_;
    std::size_t width_ = 0, held_bytes_ = 0;
    // Rows of the current width, from the first one read.
    std::vector<HeldRow> held_;
    // Lines of an earlier, narrower width above them: titles a sheet saved as CSV wrote without
    // the table's commas, or the first lines of a table whose later row is ragged.
    std::vector<HeldRow> narrow_;
    // The reader's error for the first wider row, should the narrow lines be no titles.
    std::string ragged_;
    // The reader's error for the first narrower line held, should no wider table come to make it a
    // title.
    std::string short_ragged_;
    std::string error_;
};

}  // namespace vantrel::import
