#pragma once
// The rows of a stored import read through the mapping: what each says (its date, its money and
// which way it went, its customer and description), why one is left out, and the first pass over
// them all that settles the date order and the documents' lines before anything is written.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/cell_values.hpp"
#include "import/document_lines.hpp"
#include "import/file_shape.hpp"

namespace vantrel::import {

// What one stored row's amount cells say.
struct RowAmount {
    enum class Kind { amount, missing, several } kind = Kind::missing;
    double value = 0.0;
    // The cell that did not read as an amount, when one did not.
    const std::string* unreadable = nullptr;
};

// The figure other than 0 a cell holds: money, wherever it stands.
std::optional<double> figure_in(const std::vector<std::string>& row, std::size_t column);

// What one stored row says, read through the mapping.
struct RowValues {
    // The row's cells as stored, for the examples of rows left out.
    const std::vector<std::string>* cells = nullptr;
    // None when the row's date cell holds no date: the row is not imported.
    std::optional<std::string> date;
    const std::string* date_cell = nullptr;
    RowAmount amount;
    const std::string* category = nullptr;
    const std::string* service = nullptr;
    const std::string* payment_status = nullptr;
    const std::string* customer = nullptr;
    // The service cell, else (where the service cell is empty, or there is no service column) the
    // category cell; none without either.
    const std::string* description = nullptr;
    // The file's own mark that the row moved no money.
    bool no_money = false;
    // A sale whose money went back in full: its status says refunded, or its refund equals it.
    bool refunded = false;
    // The refund column took from the amount: the sale is stored net, or left out as refunded.
    bool refund_read = false;
    // A statement's entry not booked yet (authorised, pending): it comes again once booked.
    bool not_booked = false;
    // A card payment whose money was never taken (its Captured cell false).
    bool not_captured = false;
};

// The dates a date column's cells hold, each distinct text read once a pass: a file's rows share
// a few hundred dates. How many texts are kept is bounded, so a file of distinct dates, or of long
// texts in its date column, costs what reading each cell did.
class DateCells {
public:
    explicit DateCells(DateColumn column) : column_(column) {}

    std::optional<std::string> date(const std::string& cell) {
        if (const auto it = read_.find(cell); it != read_.end()) return it->second;
        auto date = column_date(cell, column_);
        if (read_.size() < kMaxKept && cell.size() <= kMaxText) read_.emplace(cell, date);
        return date;
    }

private:
    static constexpr std::size_t kMaxKept = 4'096, kMaxText = 64;
    DateColumn column_;
    std::unordered_map<std::string, std::optional<std::string>> read_;
};

// Reads one row through the mapping: its date through `dates`, its money in the direction the
// marker gives it.
RowValues read_row(const std::vector<std::string>& row, const RoleColumns& roles, DateCells& dates,
                   const std::optional<MoneyMarker>& marker);

// Why a row is not stored, tested in this order; a line of a document already counted is told
// only once every row has been seen.
enum class LeftOut { none, undated, no_money, failed_payment, not_booked, no_amount, several_amounts, zero_amount,
                     refunded };

LeftOut left_out(const RowValues& row);

// A column no role reads: how many rows left out for want of an amount it holds a figure on, and
// how large those figures are together.
struct UnreadColumn {
    std::size_t index;
    std::size_t figures = 0;
    double size = 0.0;
};

// The first pass over the stored rows, one at a time: how many there are; how the date column's
// cells are read, its day/month order decided by all of its values; which rows repeat a document
// already counted; and where the rows without an amount hold a figure. Stored text that is not
// rows throughout gives no rows at all, as it always has: this pass reads it to its end before
// the second writes anything.
struct FirstPass {
    std::size_t rows = 0;
    DateColumn dates;
    DocumentLines lines;
    // Rows left out for no amount or an amount of 0, and the columns that hold a figure on at
    // least half of them.
    std::size_t amountless = 0;
    std::vector<UnreadColumn> figure_columns;
    // An amount cell written with a decimal comma, should one be.
    std::vector<std::string> decimal_commas;
    // The column that writes the file's money with a decimal comma, whichever column is the amount.
    std::optional<DecimalCommaEvidence::Column> decimal_comma_column;
};

std::expected<FirstPass, std::string> first_pass(const Connection& conn, const StoredImport& stored,
                                                 const RoleColumns& roles, const FileShape& shape);

}  // namespace vantrel::import
