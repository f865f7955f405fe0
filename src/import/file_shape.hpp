#pragma once
// What a stored import shows of itself, read over every row once before anything is decided: the
// columns the mapping gives each role, and what the file's own columns say of its rows (a marker of
// rows that moved no money, the columns that number or head its documents, a tax, a refund, how
// each amount column writes which way its money went). Works on the database, so it stays out of
// the fuzzing build.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/cell_values.hpp"
#include "import/document_lines.hpp"
#include "import/import_words.hpp"
#include "import/text_rules.hpp"

namespace vantrel {

class Connection;

namespace import {

struct StoredImport;

// The roles a run reads, and the mapping's names for them.
enum class Role { date, amount, customer, category, service, payment_status };
constexpr std::array<std::string_view, 6> kRoleNames{"date", "amount", "customer", "category", "service",
                                                      "payment_status"};

// What a cell of a true-or-false column says ("true", "FALSE", "yes", "no"); none for other text.
std::optional<bool> truth_of(std::string_view cell);

// The columns of each role, of a mapping `mapping_refusal` accepts: only "amount" may be on
// several columns (a bank's money out and money in); "ignore" and texts that are no role hold none.
class RoleColumns {
public:
    struct AmountColumn {
        std::size_t index;
        // Headed only as money going out: its figures go out, unless marked as coming back.
        bool money_out = false;
        // No figure of the column is marked as going out and some are marked as credits (a card
        // statement's charges unsigned, its repayment "+ 1,100.00" or "CR"): the unmarked go out.
        bool unmarked_out = false;
        // An unnamed column beside it whose "CR" and "DR" say which way each row's money went.
        std::optional<std::size_t> marks;
    };

    RoleColumns(const std::vector<std::string>& columns, const std::map<std::string, std::string>& mapping);

    std::optional<std::size_t> column_of(Role role) const { return first_[static_cast<std::size_t>(role)]; }
    // The row's cell of `role`; none when no column has it or the row is too short.
    const std::string* cell(const std::vector<std::string>& row, Role role) const {
        const auto column = column_of(role);
        if (!column || *column >= row.size()) return nullptr;
        return &row[*column];
    }
    // The number of the document the row is a line of, when a column holds document numbers.
    std::optional<std::string_view> document_number(const std::vector<std::string>& row) const {
        if (!document_ || *document_ >= row.size()) return std::nullopt;
        return import::document_number(row[*document_]);
    }
    std::optional<std::size_t> document_column() const { return document_; }
    // A tax amount column beside the amount: a document's lines' tax.
    void take_tax_column(std::size_t index) { tax_ = index; }
    double tax(const std::vector<std::string>& row) const {
        if (!tax_ || *tax_ >= row.size()) return 0.0;
        return parse_amount(row[*tax_]).value_or(0.0);
    }
    // Where no header names a document's number, a plain reference whose cells do.
    void take_document_column(std::size_t index) {
        if (!document_ && !components_) document_ = index;
    }
    // A column of the money each sale gave back, beside the one amount column.
    void take_refund_column(std::size_t index) { refund_ = index; }
    // A column of the amount's figures as adjusted later (a partly refunded order's "Adjusted Net
    // Order Amount" beside "Order Net"): where it holds a figure other than 0, that is the money.
    void take_adjusted_column(std::size_t index) { adjusted_ = index; }
    std::optional<double> adjusted(const std::vector<std::string>& row) const {
        if (!adjusted_ || *adjusted_ >= row.size()) return std::nullopt;
        const auto figure = parse_amount(row[*adjusted_]);
        if (!figure || *figure == 0.0) return std::nullopt;
        return figure;
    }
    std::optional<std::size_t> refund_column() const { return refund_; }
    // The row's refund: the size of the figure in the refund column, 0 without one.
    double refund(const std::vector<std::string>& row) const {
        if (!refund_ || *refund_ >= row.size()) return 0.0;
        return std::fabs(parse_amount(row[*refund_]).value_or(0.0));
    }
    // Whether the category column's cells read as words: only then does a row whose service cell
    // is empty take its description from it, never from a column of codes ("DEP", "BP", "FT").
    void set_category_describes(bool describes) { category_describes_ = describes; }
    bool category_describes() const { return category_describes_; }
    // The payment status marks entries booked: the file is a statement that tells them from those
    // not booked yet, which it lists again once they are.
    void take_booked_statuses() { booked_statuses_ = true; }
    bool booked_statuses() const { return booked_statuses_; }
    // The file gives a refunded sale's money back on a row of its own: the sale stays, and the
    // refund's row takes it off.
    void take_refunds_as_rows() { refunds_as_rows_ = true; }
    bool refunds_as_rows() const { return refunds_as_rows_; }
    // A column of true and false that says whether each card payment's money was taken.
    void take_captured_column(std::size_t index) { captured_ = index; }
    bool not_captured(const std::vector<std::string>& row) const {
        return captured_ && *captured_ < row.size() && truth_of(row[*captured_]) == false;
    }
    // The amount columns are a settlement's money by kind: a row's amount is the sum of those it
    // fills.
    bool components() const { return components_; }
    // What the one amount column holds: each line's own money by its header ("Line Amount", "Item
    // Total", "Lineitem price"), else what the file's documents show.
    LineMoney line_money(const std::vector<std::string>& columns) const {
        if (amounts_.size() != 1) return LineMoney::whole;
        return import::line_money(header_words(columns[amounts_.front().index]));
    }
    // The columns no role reads: where money the mapping misses may stand.
    const std::vector<std::size_t>& unread() const { return unread_; }
    const std::vector<AmountColumn>& amounts() const { return amounts_; }
    std::vector<AmountColumn>& amounts() { return amounts_; }
    std::vector<std::size_t> amount_indexes() const {
        std::vector<std::size_t> out;
        for (const auto& a : amounts_) out.push_back(a.index);
        return out;
    }

private:
    // The first column of each role.
    std::array<std::optional<std::size_t>, kRoleNames.size()> first_{};
    std::vector<AmountColumn> amounts_;
    std::optional<std::size_t> document_, tax_, refund_, adjusted_, captured_;
    std::vector<std::size_t> unread_;
    bool category_describes_ = true;
    bool components_ = false, booked_statuses_ = false, refunds_as_rows_ = false;
};

// Whether a cell holds nothing but white space.
inline bool blank(const std::string& cell) { return trim_unicode(cell).empty(); }

// Whether every cell of a row is empty: a line between groups of rows.
inline bool blank_row(const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(), [](const std::string& cell) { return blank(cell); });
}

// A column no role reads that says, row by row, whether money moved: a balance-impact column
// ("Credit", "Debit", "Memo") gives each row's direction and marks the rows that moved none; a
// running balance that holds a figure on most rows and text on others ("...") marks those others,
// which did not change it (an invoice sent, a memo).
struct MoneyMarker {
    enum class Kind { impact, balance, document_kind } kind = Kind::impact;
    std::size_t index = 0;
};

// What kind of document a cell names, as an accounting package writes it, in words or by its
// letter: a bill, invoice or credit (money owed, true), or an order or quote (no money yet, false).
std::optional<bool> document_kind_moves_money(std::string_view cell);

// Whether a running balance's cell marks its row as moving no money: text that is no figure. A
// lone dash is how an accounting format writes a balance of 0.
bool balance_marks_no_money(std::string_view cell);

// What the file's own columns say of its rows, read over every row once before anything is
// decided: a marker of rows that moved no money; a plain reference whose cells number documents, a
// tax amount, the money each sale gave back and a payment status that marks entries booked (which
// `roles` takes), whether the category reads as words and how each amount column writes which way
// its money went; and the columns whose cells may say which rows head a document.
struct FileShape {
    std::optional<MoneyMarker> marker;
    DocumentShapes documents;
};

// Reads the shape of the file over its rows, and gives `roles` the columns the rows show.
std::expected<FileShape, std::string> read_file_shape(const Connection& conn, const StoredImport& stored,
                                                      RoleColumns& roles);

// What the marker says of one row: none when there is no marker or it says nothing here.
std::optional<BalanceImpact> marked(const std::vector<std::string>& row, const std::optional<MoneyMarker>& marker);

}  // namespace import
}  // namespace vantrel
