#include "import/normalization.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "database/connection.hpp"
#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/document_lines.hpp"
#include "import/header_row.hpp"
#include "import/import_words.hpp"
#include "import/journal_lines.hpp"
#include "import/mapping_rules.hpp"
#include "import/stored_import.hpp"
#include "import/text_rules.hpp"
#include "records/customer_figures.hpp"
#include "records/record_queries.hpp"
#include "records/timestamp.hpp"

namespace vantrel::import {

namespace {

using Fail = std::unexpected<std::string>;

// A large import's rows and new index entries outgrow SQLite's default page cache and would go
// back and forth to the file; the run gets a bigger cache, given back when it ends.
class LargerCache {
public:
    explicit LargerCache(Connection& conn) : conn_(conn) {
        if (auto v = conn_.query_value<std::int64_t>("PRAGMA cache_size"); v && *v > -65536) {
            previous_ = *v;
            (void)conn_.execute_batch("PRAGMA cache_size = -65536");
        }
    }
    ~LargerCache() {
        if (previous_) (void)conn_.execute_batch(fmt::format("PRAGMA cache_size = {}", *previous_));
    }
    LargerCache(const LargerCache&) = delete;
    LargerCache& operator=(const LargerCache&) = delete;

private:
    Connection& conn_;
    std::optional<std::int64_t> previous_;
};

// A normalised import is refused; a failing check counts as not normalised.
std::expected<void, std::string> refuse_normalized(Connection& conn, const std::string& import_id) {
    if (auto flag = conn.query_value<std::int32_t>(
            "SELECT EXISTS (SELECT 1 FROM normalized_imports WHERE import_id = ?1) "
            "OR COALESCE((SELECT normalized FROM imports WHERE id = ?1), 0)",
            import_id);
        flag && *flag != 0)
        return Fail("This import has already been normalized");
    return {};
}

std::string quoted_names(const std::vector<std::string>& columns, const std::vector<std::size_t>& indexes) {
    std::string out;
    for (auto i : indexes) {
        if (!out.empty()) out += ", ";
        out += fmt::format("\"{}\"", columns[i]);
    }
    return out;
}

// What a cell of a true-or-false column says ("true", "FALSE", "yes", "no"); none for other text.
std::optional<bool> truth_of(std::string_view cell) {
    const std::string t = lower_case(trim_unicode(cell).substr(0, 8));
    if (t == "true" || t == "yes") return true;
    if (t == "false" || t == "no") return false;
    return std::nullopt;
}

// Whether a header names whether a card payment's money was taken ("Captured", "is_captured").
bool names_captured(std::string_view header) {
    auto words = header_words(header);
    std::erase(words, "is");
    return words.size() == 1 && words.front() == "captured";
}

// The size of a figure in cents, to match a sale with the refund that gives it back.
std::int64_t cents_of(double value) { return std::llround(std::fabs(value) * 100.0); }

// The roles a run reads, and the mapping's names for them.
enum class Role { date, amount, customer, category, service, payment_status };
constexpr std::array<std::string_view, 6> kRoleNames{"date", "amount", "customer", "category", "service",
                                                      "payment_status"};

std::optional<Role> role_named(std::string_view name) {
    const auto it = std::find(kRoleNames.begin(), kRoleNames.end(), name);
    if (it == kRoleNames.end()) return std::nullopt;
    return static_cast<Role>(it - kRoleNames.begin());
}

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

    RoleColumns(const std::vector<std::string>& columns, const ColumnMapping& mapping) {
        std::vector<std::string_view> amount_headers;
        for (std::size_t index = 0; index < columns.size(); ++index) {
            auto it = mapping.find(columns[index]);
            if (it == mapping.end()) continue;
            const auto role = role_named(it->second);
            if (!role) continue;
            // Each row's cell of a role is looked up once a row and pass: by index, not by name.
            if (auto& first = first_[static_cast<std::size_t>(*role)]; !first) first = index;
            if (*role == Role::amount) {
                amounts_.push_back({.index = index});
                amount_headers.push_back(columns[index]);
            }
        }
        // The out column of a bank's pair, or a lone column headed only as money going out, says the
        // direction; a column naming both ways ("Debit/Credit") or only money in keeps the signs its
        // cells give.
        if (is_money_pair(amount_headers))
            for (auto& a : amounts_) a.money_out = money_direction(columns[a.index]) == MoneyDirection::out;
        else if (amounts_.size() == 1)
            amounts_.front().money_out = lone_money_direction(columns[amounts_.front().index]) == MoneyDirection::out;
        components_ = is_amount_components(columns, amount_headers);
        // Each line of a settlement is one kind of money of its own: none repeats a document's total.
        if (!components_) document_ = document_reference_column(columns, mapping);
        for (std::size_t index = 0; index < columns.size(); ++index) {
            const auto it = mapping.find(columns[index]);
            if (it == mapping.end() || !role_named(it->second)) unread_.push_back(index);
        }
    }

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

// Known customers by lower-cased name; a later row of the same name wins.
using CustomerIndex = std::unordered_map<std::string, std::string>;

std::expected<CustomerIndex, std::string> known_customers(Connection& conn) {
    CustomerIndex customers;
    auto known = conn.prepare("SELECT id, name FROM customers");
    if (!known) return Fail("Failed to prepare: " + known.error().text());
    if (auto b = known->bind(); !b) return Fail("Failed to query: " + b.error().text());
    for (;;) {
        auto stepped = known->step();
        if (!stepped || !*stepped) break;
        Row r(known->handle());
        auto id = r.try_get<std::string>(0);
        auto name = r.try_get<std::string>(1);
        if (id && name) customers[lower_case(*name)] = std::move(*id);
    }
    return customers;
}

// What one stored row's amount cells say.
struct RowAmount {
    enum class Kind { amount, missing, several } kind = Kind::missing;
    double value = 0.0;
    // The cell that did not read as an amount, when one did not.
    const std::string* unreadable = nullptr;
};

bool blank(const std::string& cell) { return trim_unicode(cell).empty(); }

// A cell of text that stands for nothing ("--", "n/a", "none") is read as an empty one.
const std::string* unless_placeholder(const std::string* cell) {
    return cell && is_placeholder_cell(*cell) ? nullptr : cell;
}

// A settlement's row: the sum of the amount cells it fills (a fee and the tax on it), each as the
// cell says.
RowAmount read_components(const std::vector<std::string>& row, const RoleColumns& roles) {
    RowAmount sum{.kind = RowAmount::Kind::missing};
    for (const auto& a : roles.amounts()) {
        if (a.index >= row.size() || blank(row[a.index])) continue;
        const auto value = parse_amount(row[a.index]);
        if (!value) return {.kind = RowAmount::Kind::missing, .unreadable = &row[a.index]};
        sum.kind = RowAmount::Kind::amount;
        sum.value += *value;
    }
    return sum;
}

// Which way a cell's money went: as its own mark says (a CR or DR, a sign), else as the marker
// beside it says, else as its column writes unmarked figures. In a column of money going out
// only a CR says money came back: a minus or a plus there only says the figure again.
double directed(const RoleColumns::AmountColumn& column, const AmountCell& cell, const std::vector<std::string>& row) {
    const double size = std::fabs(cell.value);
    switch (cell.mark) {
    case AmountMark::credit: return size;
    case AmountMark::debit: return -size;
    case AmountMark::minus: return -size;
    case AmountMark::plus: return column.money_out ? -size : size;
    case AmountMark::none: break;
    }
    if (column.marks && *column.marks < row.size()) {
        if (const auto beside = balance_impact(row[*column.marks]); beside && *beside != BalanceImpact::none)
            return *beside == BalanceImpact::in ? size : -size;
    }
    return column.money_out || column.unmarked_out ? -size : size;
}

// A row's amount is its one filled amount cell, in the direction `directed` gives it. A zero
// beside another filled cell is a bank writing 0.00 in the column it does not use.
RowAmount read_amount(const std::vector<std::string>& row, const RoleColumns& roles) {
    if (roles.components()) return read_components(row, roles);
    auto zero = [&](const RoleColumns::AmountColumn& a) {
        const auto value = parse_amount(row[a.index]);
        return value && *value == 0.0;
    };
    const RoleColumns::AmountColumn* filled = nullptr;
    for (const auto& a : roles.amounts()) {
        if (a.index >= row.size() || blank(row[a.index])) continue;
        if (filled && zero(a)) continue;
        if (filled && !zero(*filled)) return {.kind = RowAmount::Kind::several};
        filled = &a;
    }
    if (!filled) return {.kind = RowAmount::Kind::missing};
    const std::string& cell = row[filled->index];
    const auto value = read_amount_cell(cell);
    if (!value) return {.kind = RowAmount::Kind::missing, .unreadable = &cell};
    return {.kind = RowAmount::Kind::amount, .value = directed(*filled, *value, row)};
}

// The figure other than 0 a cell holds: money, wherever it stands.
std::optional<double> figure_in(const std::vector<std::string>& row, std::size_t column) {
    if (column >= row.size() || blank(row[column])) return std::nullopt;
    const auto value = parse_amount(row[column]);
    if (!value || *value == 0.0) return std::nullopt;
    return value;
}

// A column no role reads that says, row by row, whether money moved: a balance-impact column
// ("Credit", "Debit", "Memo") gives each row's direction and marks the rows that moved none; a
// running balance that holds a figure on most rows and text on others ("...") marks those others,
// which did not change it (an invoice sent, a memo).
struct MoneyMarker {
    enum class Kind { impact, balance, document_kind } kind = Kind::impact;
    std::size_t index = 0;
};

// Whether a header names what kind of document each row is ("Purchase Status", "Sale Status",
// "Document Type").
bool names_document_kind(std::string_view header) {
    const auto words = header_words(header);
    return std::any_of(words.begin(), words.end(), [](const std::string& w) { return w == "status" || w == "type"; });
}

// What kind of document a cell names, as an accounting package writes it, in words or by its
// letter: a bill, invoice or credit (money owed, true), or an order or quote (no money yet, false).
std::optional<bool> document_kind_moves_money(std::string_view cell) {
    const std::string t = lower_case(trim_unicode(cell));
    static constexpr std::array<std::string_view, 9> kMoney{"b", "i", "bill", "invoice", "tax invoice", "credit",
                                                             "credit note", "adjustment note", "c"};
    static constexpr std::array<std::string_view, 11> kNone{"o", "q", "order", "quote", "quotation", "estimate",
                                                            "purchase order", "sales order", "po", "so", "proposal"};
    if (std::find(kMoney.begin(), kMoney.end(), t) != kMoney.end()) return true;
    if (std::find(kNone.begin(), kNone.end(), t) != kNone.end()) return false;
    return std::nullopt;
}

// Whether a header names a tax amount: "Tax Amount", "GST", "VAT", "TaxAmount" (not a tax code or
// rate, nor a flag about tax).
bool names_tax_amount(std::string_view header) {
    const auto words = header_words(header);
    if (words.empty()) return false;
    const auto tax = [](const std::string& w) { return w == "tax" || w == "gst" || w == "vat"; };
    if (words.size() == 1) return tax(words[0]);
    return words.size() == 2 && tax(words[0]) && words[1] == "amount";
}

// Whether a running balance's cell marks its row as moving no money: text that is no figure. A
// lone dash is how an accounting format writes a balance of 0.
bool balance_marks_no_money(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    // A figure with a mark of its own ("1,204.50 OD") is still a balance.
    return !t.empty() && t != "-" && t.find_first_of("0123456789") == t.npos;
}

// The words of a refund column's header other than its refund words: "amount_refunded_usd" is
// the refund of "amount_usd".
std::vector<std::string> refunded_of(std::string_view header) {
    auto words = header_words(header);
    std::erase_if(words, [](const std::string& w) {
        return std::find(kRefundWords.begin(), kRefundWords.end(), w) != kRefundWords.end();
    });
    return words;
}

// What the rows show of how an amount column writes its directions: its figures other than
// 0 by the mark their cells carry, and of the unmarked ones, those a "CR" or "DR" beside them
// marks (in the column to the left, then to the right).
struct SignsSeen {
    std::size_t unmarked = 0, minus = 0, plus = 0, credit = 0, debit = 0;
    std::array<std::size_t, 2> marked_in{}, marked_out{};
};

// Whether a column's header is one the file left blank (the name the reader gives it) or a
// column of a file without a header row: a column that names nothing.
bool unnamed(const StoredImport& stored, std::size_t index) {
    return stored.headerless || stored.columns[index] == numbered_column_name(index);
}

// Sets how each amount column's figures are read, from what its first rows show and from the
// unnamed marker columns beside it (`marker_columns`: of each column no role reads, whether every
// filled cell of it is a "CR" or "DR" mark or its word in full).
void settle_directions(RoleColumns& roles, const StoredImport& stored, const std::vector<SignsSeen>& signs,
                       const std::map<std::size_t, bool>& marker_columns) {
    auto& amounts = roles.amounts();
    for (std::size_t a = 0; a < amounts.size(); ++a) {
        auto& column = amounts[a];
        const SignsSeen& seen = signs[a];
        std::size_t marked_in = 0, marked_out = 0;
        for (std::size_t side = 0; side < 2 && !column.marks; ++side) {
            if (side == 0 && column.index == 0) continue;
            const std::size_t beside = side == 0 ? column.index - 1 : column.index + 1;
            const auto it = marker_columns.find(beside);
            if (it == marker_columns.end() || !it->second || !unnamed(stored, beside)) continue;
            column.marks = beside;
            marked_in = seen.marked_in[side];
            marked_out = seen.marked_out[side];
        }
        const std::size_t unmarked = seen.unmarked - marked_in - marked_out;
        const bool lone_signed_column =
            amounts.size() == 1 && lone_money_direction(stored.columns[column.index]) == MoneyDirection::none;
        column.unmarked_out = lone_signed_column && seen.minus == 0 && seen.debit == 0 && marked_out == 0 &&
                              seen.plus + seen.credit + marked_in > 0 && unmarked > 0;
    }
}

// What the file's own columns say of its rows, read over every row once before anything is
// decided: a marker of rows that moved no money; a plain reference whose cells number documents, a
// tax amount, the money each sale gave back and a payment status that marks entries booked (which
// `roles` takes), whether the category reads as words and how each amount column writes which way
// its money went; and the columns whose cells may say which rows head a document.
struct FileShape {
    std::optional<MoneyMarker> marker;
    DocumentShapes documents;
};

// How many columns are tried as the head of each document: a hostile file of thousands of
// columns filled on alternate rows must not cost a pass for each.
constexpr std::size_t kHeadColumnsTried = 4;

// Whether every cell of a row is empty: a line between groups of rows.
bool blank_row(const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(), [](const std::string& cell) { return blank(cell); });
}

// The next step of a column's filled pattern (FNV-1a over one byte a row): two columns filled on
// the same rows have the same value, whatever their cells hold.
std::uint64_t pattern_step(std::uint64_t pattern, bool filled) {
    return (pattern ^ (filled ? 0x31u : 0x30u)) * 0x100000001b3ull;
}

std::expected<FileShape, std::string> read_file_shape(const Connection& conn, const StoredImport& stored,
                                                      RoleColumns& roles) {
    struct Seen {
        std::size_t filled = 0, impacts = 0, none = 0, sides = 0, figures = 0, negatives = 0, marks = 0, prefixed = 0;
        // Cells naming a kind of document: one that is owed money, one that is not yet.
        std::size_t kinds_owed = 0, kinds_not_yet = 0;
        // Cells of true or false.
        std::size_t truths = 0;
    };
    const std::size_t width = stored.columns.size();
    std::vector<std::size_t> unread;
    for (auto index : roles.unread())
        if (index < width) unread.push_back(index);
    std::vector<Seen> seen(unread.size());
    // By column, over the rows that are not empty: how many fill it, whether the first does, and
    // its pattern of filled cells and the opposite one.
    std::vector<std::size_t> filled(width, 0);
    std::vector<char> first_filled(width, 0);
    std::vector<std::uint64_t> pattern(width, 0xcbf29ce484222325ull), opposite(width, 0xcbf29ce484222325ull);
    std::size_t rows_filled = 0;
    bool blank_before = false, blank_between = false;
    const auto category = roles.column_of(Role::category);
    const auto status = roles.column_of(Role::payment_status);
    std::vector<SignsSeen> signs(roles.amounts().size());
    ColumnEvidence category_cells;
    bool booked = false;
    // The sizes, in cents, of the sales whose status says refunded in full, and of the figures
    // going out: a sale refunded whose size goes out on a row of its own is given back there.
    std::map<std::int64_t, std::size_t> refunded_sales, going_out;

    StoredRows rows(conn, stored.rowid);
    std::vector<std::string> row;
    while (rows.next(row)) {
        if (!booked && status && *status < row.size())
            booked = payment_meaning(row[*status]) == PaymentMeaning::booked;
        if (blank_row(row)) {
            blank_before = rows_filled > 0;
            continue;
        }
        blank_between = blank_between || blank_before;
        blank_before = false;
        if (category) category_cells.observe(*category < row.size() ? std::string_view(row[*category]) : "");
        for (std::size_t c = 0; c < width; ++c) {
            const bool f = c < row.size() && !blank(row[c]);
            filled[c] += f ? 1 : 0;
            if (rows_filled == 0) first_filled[c] = f ? 1 : 0;
            pattern[c] = pattern_step(pattern[c], f);
            opposite[c] = pattern_step(opposite[c], !f);
        }
        ++rows_filled;
        for (std::size_t c = 0; c < unread.size(); ++c) {
            if (unread[c] >= row.size() || blank(row[unread[c]])) continue;
            Seen& s = seen[c];
            ++s.filled;
            const std::string& cell = row[unread[c]];
            if (const auto impact = balance_impact(cell)) {
                ++s.impacts;
                ++(*impact == BalanceImpact::none ? s.none : s.sides);
            }
            if (const auto figure = parse_amount(cell)) {
                ++s.figures;
                if (*figure < 0) ++s.negatives;
            } else if (balance_marks_no_money(cell)) {
                ++s.marks;
            }
            if (document_prefixed(cell)) ++s.prefixed;
            if (truth_of(cell)) ++s.truths;
            if (const auto kind = document_kind_moves_money(cell)) ++(*kind ? s.kinds_owed : s.kinds_not_yet);
        }
        if (signs.size() == 1 && roles.amounts().front().index < row.size()) {
            if (const auto cell = read_amount_cell(row[roles.amounts().front().index]); cell && cell->value != 0.0) {
                const bool out = cell->value < 0 || cell->mark == AmountMark::minus || cell->mark == AmountMark::debit;
                if (out) ++going_out[cents_of(cell->value)];
                else if (status && *status < row.size() && refunded_in_full(row[*status]))
                    ++refunded_sales[cents_of(cell->value)];
            }
        }
        for (std::size_t a = 0; a < signs.size(); ++a) {
            const std::size_t index = roles.amounts()[a].index;
            if (index >= row.size()) continue;
            const auto cell = read_amount_cell(row[index]);
            if (!cell || cell->value == 0.0) continue;
            SignsSeen& s = signs[a];
            switch (cell->mark) {
            case AmountMark::minus: ++s.minus; continue;
            case AmountMark::plus: ++s.plus; continue;
            case AmountMark::credit: ++s.credit; continue;
            case AmountMark::debit: ++s.debit; continue;
            case AmountMark::none: ++s.unmarked; break;
            }
            for (std::size_t side = 0; side < 2; ++side) {
                if (side == 0 && index == 0) continue;
                const std::size_t beside = side == 0 ? index - 1 : index + 1;
                if (beside >= row.size()) continue;
                const auto mark = balance_impact(row[beside]);
                if (mark == BalanceImpact::in) ++s.marked_in[side];
                if (mark == BalanceImpact::out) ++s.marked_out[side];
            }
        }
    }
    if (auto failure = rows.read_failure()) return Fail("Import not found: " + *failure);

    if (booked) roles.take_booked_statuses();
    // Refunds are rows of their own when most refunded sales find their size going out: one
    // expense that happens to match a sale's size does not decide the whole file.
    std::size_t refunded = 0, given_back = 0;
    for (const auto& [cents, count] : refunded_sales) {
        refunded += count;
        if (const auto out = going_out.find(cents); out != going_out.end()) given_back += std::min(count, out->second);
    }
    if (refunded > 0 && given_back * 2 > refunded) roles.take_refunds_as_rows();
    for (std::size_t c = 0; c < unread.size(); ++c) {
        const Seen& s = seen[c];
        if (names_captured(stored.columns[unread[c]]) && s.filled > 0 && s.truths == s.filled) {
            roles.take_captured_column(unread[c]);
            break;
        }
    }
    FileShape shape;
    for (std::size_t c = 0; c < unread.size(); ++c) {
        const Seen& s = seen[c];
        if (plain_reference(stored.columns[unread[c]]) && s.filled > 0 && s.prefixed * 2 > s.filled) {
            roles.take_document_column(unread[c]);
            break;
        }
    }
    for (std::size_t c = 0; c < unread.size(); ++c) {
        const Seen& s = seen[c];
        if (names_tax_amount(stored.columns[unread[c]]) && s.filled > 0 && s.figures * 2 >= s.filled) {
            roles.take_tax_column(unread[c]);
            break;
        }
    }
    roles.set_category_describes(category_cells.filled == 0 || category_cells.share(category_cells.words) > 0.5);
    // The money each sale of a one-column amount gave back, where the file does not date its
    // refunds apart: a refund made on a day of its own ("refund_date_utc") is an event of that
    // day, which a sale's row cannot hold, so the sale is stored as it was made.
    const auto& amounts = roles.amounts();
    bool dated_apart = false;
    for (std::size_t c = 0; c < unread.size(); ++c)
        dated_apart = dated_apart || (names_refund_date(stored.columns[unread[c]]) && seen[c].filled > 0);
    if (amounts.size() == 1 && !amounts.front().money_out && !dated_apart) {
        const std::size_t amount = amounts.front().index;
        const auto amount_words = header_words(stored.columns[amount]);
        std::optional<std::size_t> refund;
        // Of several, the refund of the amount itself, then the one nearest to it. Refunds written as
        // money going out ("-24.00") are a line of a takings summary, already taken off its total:
        // only the size of what a sale gave back is taken from it.
        std::tuple<bool, std::size_t> best{false, 0};
        for (std::size_t c = 0; c < unread.size(); ++c) {
            const Seen& s = seen[c];
            const std::size_t index = unread[c];
            if (!names_refunded_amount(stored.columns[index]) || s.filled == 0 || s.figures * 2 < s.filled ||
                s.negatives > 0)
                continue;
            const std::size_t distance = index > amount ? index - amount : amount - index;
            const std::tuple<bool, std::size_t> rank{refunded_of(stored.columns[index]) == amount_words,
                                                     stored.columns.size() - distance};
            if (!refund || rank > best) {
                refund = index;
                best = rank;
            }
        }
        if (refund) roles.take_refund_column(*refund);
        // The amount as adjusted: a header that says so over every word of the amount's own, its
        // figures 0 but on a few rows.
        for (std::size_t c = 0; c < unread.size(); ++c) {
            const Seen& s = seen[c];
            auto words = header_words(stored.columns[unread[c]]);
            const auto adjusted = std::find(words.begin(), words.end(), "adjusted");
            if (adjusted == words.end() || s.filled == 0 || s.figures * 2 < s.filled || s.negatives > 0) continue;
            words.erase(adjusted);
            const bool every_word = std::all_of(amount_words.begin(), amount_words.end(), [&](const std::string& w) {
                return std::find(words.begin(), words.end(), w) != words.end();
            });
            if (every_word && !amount_words.empty()) {
                roles.take_adjusted_column(unread[c]);
                break;
            }
        }
    }
    for (std::size_t c = 0; c < unread.size() && !shape.marker; ++c) {
        const Seen& s = seen[c];
        if (s.filled > 0 && s.impacts == s.filled && s.none > 0 && s.sides > 0)
            shape.marker = MoneyMarker{.kind = MoneyMarker::Kind::impact, .index = unread[c]};
    }
    for (std::size_t c = 0; c < unread.size() && !shape.marker; ++c) {
        const Seen& s = seen[c];
        if (names_balance(stored.columns[unread[c]]) && s.marks > 0 && s.figures * 2 >= s.filled)
            shape.marker = MoneyMarker{.kind = MoneyMarker::Kind::balance, .index = unread[c]};
    }
    // A column of each document's kind, bills among orders (a purchases export's "Purchase Status"
    // of B and O): the orders and quotes moved no money.
    for (std::size_t c = 0; c < unread.size() && !shape.marker; ++c) {
        const Seen& s = seen[c];
        if (names_document_kind(stored.columns[unread[c]]) && s.filled > 0 && s.kinds_owed + s.kinds_not_yet == s.filled &&
            s.kinds_owed > 0 && s.kinds_not_yet > 0)
            shape.marker = MoneyMarker{.kind = MoneyMarker::Kind::document_kind, .index = unread[c]};
    }

    // A balance-impact column gives every row's direction; else a column of only CR and DR marks.
    std::map<std::size_t, bool> marker_columns;
    if (!shape.marker || shape.marker->kind != MoneyMarker::Kind::impact)
        for (std::size_t c = 0; c < unread.size(); ++c)
            marker_columns[unread[c]] = seen[c].filled > 0 && seen[c].sides == seen[c].filled;
    settle_directions(roles, stored, signs, marker_columns);

    // Each line of a settlement is one kind of money of its own: no line of a document.
    if (roles.components()) return shape;
    // A column filled on some rows and empty on the others may mark each document's head, where
    // the first row fills it and another column is filled on the same rows (an order's total and
    // its status) or on exactly the others (a deposit account, and the allocation account of the
    // lines under it). The date is on every row of a document.
    const auto date = roles.column_of(Role::date);
    auto partial = [&](std::size_t c) { return filled[c] > 0 && filled[c] < rows_filled; };
    std::unordered_map<std::uint64_t, std::size_t> patterns;
    std::unordered_set<std::uint64_t> opposites;
    for (std::size_t c = 0; c < width; ++c) {
        if (!partial(c)) continue;
        ++patterns[pattern[c]];
        opposites.insert(opposite[c]);
    }
    std::unordered_set<std::uint64_t> tried;
    for (std::size_t c = 0; c < width && shape.documents.head_columns.size() < kHeadColumnsTried; ++c) {
        if (c == date || !partial(c) || !first_filled[c] || tried.contains(pattern[c])) continue;
        if (patterns[pattern[c]] < 2 && !opposites.contains(pattern[c])) continue;
        tried.insert(pattern[c]);
        shape.documents.head_columns.push_back(c);
    }
    shape.documents.blank_groups = blank_between;
    shape.documents.columns = width;
    if (date) shape.documents.not_keys.push_back(*date);
    for (const auto& a : roles.amounts()) shape.documents.not_keys.push_back(a.index);
    shape.documents.number_column = roles.document_column();
    if (const auto number = shape.documents.number_column) {
        const auto words = header_words(stored.columns[*number]);
        shape.documents.receipts = std::any_of(words.begin(), words.end(), [](const std::string& w) {
            return w == "receipt" || w == "rct" || w == "rcpt" || w == "payment";
        });
    }
    return shape;
}

// What the marker says of one row: none when there is no marker or it says nothing here.
std::optional<BalanceImpact> marked(const std::vector<std::string>& row, const std::optional<MoneyMarker>& marker) {
    if (!marker || marker->index >= row.size()) return std::nullopt;
    const std::string& cell = row[marker->index];
    if (marker->kind == MoneyMarker::Kind::impact) return balance_impact(cell);
    // An order or a quote moved no money: it is no bill or invoice yet.
    if (marker->kind == MoneyMarker::Kind::document_kind)
        return document_kind_moves_money(cell) == false ? std::optional(BalanceImpact::none) : std::nullopt;
    return balance_marks_no_money(cell) ? std::optional(BalanceImpact::none) : std::nullopt;
}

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

RowValues read_row(const std::vector<std::string>& row, const RoleColumns& roles, DateCells& dates,
                   const std::optional<MoneyMarker>& marker) {
    RowValues values;
    values.cells = &row;
    values.date_cell = roles.cell(row, Role::date);
    if (values.date_cell) values.date = dates.date(*values.date_cell);
    values.amount = read_amount(row, roles);
    const auto impact = marked(row, marker);
    values.no_money = impact == BalanceImpact::none;
    // The marker says which way the money went, whatever sign the amount carries.
    if (impact == BalanceImpact::in || impact == BalanceImpact::out)
        values.amount.value = impact == BalanceImpact::out ? -std::fabs(values.amount.value) : std::fabs(values.amount.value);
    values.category = unless_placeholder(roles.cell(row, Role::category));
    values.service = unless_placeholder(roles.cell(row, Role::service));
    values.payment_status = unless_placeholder(roles.cell(row, Role::payment_status));
    values.not_booked = roles.booked_statuses() && values.payment_status &&
                        payment_meaning(*values.payment_status) == PaymentMeaning::pending;
    values.not_captured = roles.not_captured(row);
    values.customer = unless_placeholder(roles.cell(row, Role::customer));
    // A note in the name column ("To get contact details, please visit ...") names no one.
    if (values.customer && is_sentence_cell(*values.customer)) values.customer = nullptr;
    // A blank service cell says nothing: the row's category describes it, as it does where there
    // is no service column, unless the category is a code.
    const bool service_says = values.service && !blank(*values.service);
    const bool service_column = roles.column_of(Role::service).has_value();
    values.description = service_says ? values.service
                         : values.category && (!service_column || roles.category_describes()) ? values.category
                                                                                               : values.service;
    // Money that came back: a sale is stored net of its refund, and one refunded in full moved
    // no money.
    if (values.amount.kind == RowAmount::Kind::amount && values.amount.value > 0) {
        if (const auto adjusted = roles.adjusted(row)) values.amount.value = *adjusted;
        if (const double refund = roles.refund(row); refund > 0) {
            values.refund_read = true;
            // A refund within half a cent of the sale, or beyond it, is all of it. What is left is
            // rounded past the float's noise: 77.48 less 75.00 is 2.48.
            if (refund + 0.005 >= values.amount.value) values.refunded = true;
            else values.amount.value = std::round((values.amount.value - refund) * 1e6) / 1e6;
        }
        // A status that says refunded leaves the sale out only where no row of the file gives the
        // money back: where one does, that row takes it off.
        if (values.payment_status && !roles.refunds_as_rows() && refunded_in_full(*values.payment_status))
            values.refunded = true;
    }
    return values;
}

// Why a row is not stored, tested in this order; a line of a document already counted is told
// only once every row has been seen.
enum class LeftOut { none, undated, no_money, failed_payment, not_booked, no_amount, several_amounts, zero_amount,
                     refunded };

LeftOut left_out(const RowValues& row) {
    if (!row.date) return LeftOut::undated;
    if (row.no_money) return LeftOut::no_money;
    if (row.not_captured || (row.payment_status && payment_not_made(*row.payment_status)))
        return LeftOut::failed_payment;
    if (row.not_booked) return LeftOut::not_booked;
    switch (row.amount.kind) {
    case RowAmount::Kind::missing: return LeftOut::no_amount;
    case RowAmount::Kind::several: return LeftOut::several_amounts;
    case RowAmount::Kind::amount: break;
    }
    // "0.00", "-0", "(0)" or a 0 on either side of a pair moves no money.
    if (row.amount.value == 0.0) return LeftOut::zero_amount;
    return row.refunded ? LeftOut::refunded : LeftOut::none;
}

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
                                                 const RoleColumns& roles, const FileShape& shape) {
    const auto& marker = shape.marker;
    FirstPass pass{.rows = 0,
                   .dates = {.order = DateOrder::day_first, .serial_days = stored.workbook},
                   .lines = DocumentLines(roles.line_money(stored.columns), shape.documents)};
    const std::size_t date_column = *roles.column_of(Role::date);
    std::map<std::size_t, DateOrderEvidence> evidence;
    evidence[date_column];
    std::vector<UnreadColumn> unread;
    // The refund column holds money of its own on the rows stored: never where a missing amount is.
    for (auto index : roles.unread())
        if (index < stored.columns.size() && index != roles.refund_column() && !names_count(stored.columns[index]))
            unread.push_back({.index = index});
    StoredRows rows(conn, stored.rowid);
    std::vector<std::string> row;
    DateCells dates(pass.dates);
    DecimalCommaEvidence commas(roles.amount_indexes());
    bool open = true;
    while (rows.next(row)) {
        ++pass.rows;
        if (open) open = observe_dates(row, evidence);
        commas.observe(row);
        // Whether a row holds a date does not depend on the day/month order, only which date.
        const RowValues values = read_row(row, roles, dates, marker);
        const LeftOut why = left_out(values);
        if (pass.decimal_commas.empty() && values.amount.unreadable && is_decimal_comma(*values.amount.unreadable))
            pass.decimal_commas.emplace_back(trim_unicode(*values.amount.unreadable));
        // The lines of a document repeat its date as the same text.
        pass.lines.observe(DocumentRow{
            .cells = &row,
            .blank = blank_row(row),
            .number = roles.document_number(row),
            .date = values.date_cell ? trim_unicode(*values.date_cell) : std::string_view(),
            .amount = values.amount.kind == RowAmount::Kind::amount ? std::optional(values.amount.value) : std::nullopt,
            .stored = why == LeftOut::none,
            .amountless = why == LeftOut::no_amount && !values.amount.unreadable,
            .tax = roles.tax(row),
        });
        if (why == LeftOut::no_amount || why == LeftOut::zero_amount) {
            ++pass.amountless;
            for (auto& column : unread) {
                if (const auto figure = figure_in(row, column.index)) {
                    ++column.figures;
                    column.size += std::fabs(*figure);
                }
            }
        }
    }
    pass.lines.finish();
    const bool whole = rows.whole();
    if (auto failure = rows.read_failure()) return Fail("Import not found: " + *failure);
    if (!whole) return FirstPass{.rows = 0, .dates = pass.dates};
    pass.dates.order = evidence[date_column].order();
    pass.dates.order_from_sequence = evidence[date_column].order_from_sequence();
    pass.decimal_comma_column = commas.found();
    for (const auto& column : unread)
        if (column.figures > 0 && column.figures * 2 >= pass.amountless) pass.figure_columns.push_back(column);
    return pass;
}

// Keeps up to three example texts, trimmed, each once, in row order.
void keep_example(std::vector<std::string>& examples, std::string_view cell) {
    std::string text(trim_unicode(cell));
    if (examples.size() < 3 && std::find(examples.begin(), examples.end(), text) == examples.end())
        examples.push_back(std::move(text));
}

// Keeps up to three example rows, each once, in row order.
void keep_example_row(std::vector<std::vector<std::string>>& examples, const std::vector<std::string>* row) {
    if (row && examples.size() < 3 && std::find(examples.begin(), examples.end(), *row) == examples.end())
        examples.push_back(*row);
}

// Writes the rows of one run: customers matched or created, transactions inserted, customers'
// totals kept up, and the rows left out counted with their reasons.
class ImportWriter {
public:
    static std::expected<ImportWriter, std::string> prepare(Connection& conn, const std::string& import_id,
                                                            const std::string& now, CustomerIndex customers,
                                                            std::vector<UnreadColumn> figure_columns) {
        auto insert_customer = conn.prepare(
            "INSERT INTO customers (id, name, lifetime_value, transaction_count, status, created_at, updated_at)\n"
            "VALUES (?1, ?2, 0, 0, 'active', ?3, ?4)");
        if (!insert_customer) return Fail("Failed to create customer: " + insert_customer.error().text());
        auto insert_transaction = conn.prepare(
            "INSERT INTO transactions (id, date, type, category, amount, description, customer_id, payment_status, "
            "import_id, created_at)\n"
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        if (!insert_transaction) return Fail("Failed to create transaction: " + insert_transaction.error().text());
        auto earlier = conn.prepare(kEarlierFiguresSql);
        if (!earlier) return Fail("Failed to update customer: " + earlier.error().text());
        return ImportWriter(conn, import_id, now, std::move(customers),
                            Statements{.insert_customer = std::move(*insert_customer),
                                       .insert_transaction = std::move(*insert_transaction),
                                       .earlier_figures = std::move(*earlier)},
                            std::move(figure_columns));
    }

    // Writes the row's transaction, or counts why it is left out. `document_line`: the row is a
    // line of a document already counted, whether it repeats the document's money, splits it or
    // carries none (an order's item line under its total); a reason of the row's own comes first.
    std::expected<void, std::string> take(const RowValues& row, bool document_line) {
        // A line of nothing but separators (the blank line between two documents) is no row: not
        // one left out for want of a date.
        if (blank_row(*row.cells)) {
            ++blank_rows_;
            return {};
        }
        const LeftOut why = left_out(row);
        if (why == LeftOut::undated) {
            ++result_.undated_rows;
            keep_example(result_.undated_examples, row.date_cell ? std::string_view(*row.date_cell) : "");
            keep_example_row(result_.undated_example_rows, row.cells);
            return {};
        }
        if (why == LeftOut::no_money) {
            ++result_.no_money_rows;
            keep_example_row(result_.no_money_example_rows, row.cells);
            return {};
        }
        // A statement's entry not booked yet is said with the payments that did not happen: the
        // mapped payment status says both.
        if (why == LeftOut::failed_payment || why == LeftOut::not_booked) {
            ++result_.failed_payment_rows;
            keep_example_row(result_.failed_payment_example_rows, row.cells);
            return {};
        }
        if (why == LeftOut::refunded) {
            ++result_.refunded_rows;
            keep_example_row(result_.refunded_example_rows, row.cells);
            if (row.refund_read) refund_read_ = true;
            return {};
        }
        if (document_line) {
            ++result_.document_line_rows;
            keep_example_row(result_.document_line_example_rows, row.cells);
            return {};
        }
        switch (why) {
        case LeftOut::no_amount:
            ++result_.no_amount_rows;
            if (row.amount.unreadable) keep_example(result_.no_amount_examples, *row.amount.unreadable);
            keep_example_row(result_.no_amount_example_rows, row.cells);
            return {};
        case LeftOut::several_amounts:
            ++result_.multiple_amount_rows;
            keep_example_row(result_.multiple_amount_example_rows, row.cells);
            return {};
        case LeftOut::zero_amount:
            ++result_.zero_amount_rows;
            keep_example_row(result_.zero_amount_example_rows, row.cells);
            return {};
        case LeftOut::undated:
        case LeftOut::no_money:
        case LeftOut::failed_payment:
        case LeftOut::not_booked:
        case LeftOut::refunded:
        case LeftOut::none: break;
        }
        for (auto& column : figure_columns_)
            if (figure_in(*row.cells, column.column.index)) ++column.on_stored;
        if (row.refund_read) refund_read_ = true;
        return write(*row.date, row.amount.value, row);
    }

    // Stores the figures of every customer the run gave a transaction, counted as its rows were
    // written on top of those of its earlier rows, by the rule the accounting syncs follow: its
    // lifetime value is its income, so a supplier paid or a refund adds nothing; its count and
    // first and last dates cover every row.
    // The column of document numbers is named where the lines left out repeat it: their documents
    // told apart by it, or by the file's structure with each line repeating it.
    // The lines of nothing but separators, which are no rows.
    std::size_t blank_rows() const { return blank_rows_; }

    std::expected<ImportResult, std::string> finish(const std::vector<std::string>& columns, const RoleColumns& roles,
                                                    const DocumentLines& lines, const std::optional<MoneyMarker>& marker) {
        if (const auto number = roles.document_column();
            result_.document_line_rows > 0 && number && (!lines.by_structure() || lines.lines_repeat(*number)))
            result_.document_column = columns[*number];
        if (result_.no_money_rows > 0 && marker) result_.no_money_column = columns[marker->index];
        if (refund_read_) result_.refund_column = columns[*roles.refund_column()];
        // A column with a figure where the amount is missing is where that money is, unless it holds
        // figures on the rows stored too (a running balance, a tax, a quantity).
        const UnreadColumn* best = nullptr;
        for (const auto& column : figure_columns_) {
            if (column.on_stored * 10 > static_cast<std::size_t>(result_.transactions_created)) continue;
            const auto& c = column.column;
            if (!best || std::tie(c.figures, c.size) > std::tie(best->figures, best->size)) best = &c;
        }
        if (best) {
            result_.figure_column = columns[best->index];
            result_.figure_rows = static_cast<std::int32_t>(best->figures);
        }
        if (figures_.empty()) return result_;
        auto store = conn_.prepare(
            "UPDATE customers SET transaction_count = ?1, lifetime_value = ?2, first_transaction_date = ?3, "
            "last_transaction_date = ?4, updated_at = ?5 WHERE id = ?6");
        if (!store) return Fail("Failed to update customer: " + store.error().text());
        auto recount = conn_.prepare(kRecomputeOneCustomerSql);
        if (!recount) return Fail("Failed to update customer: " + recount.error().text());
        for (const auto& [id, f] : figures_) {
            if (f.count == 0) continue;  // created, then given no row
            auto r = f.recount ? recount->execute(id, now_) : store->execute(f.count, f.income, f.first, f.last, now_, id);
            if (!r) return Fail("Failed to update customer: " + r.error().text());
        }
        return result_;
    }

private:
    // A column that holds a figure on the rows without an amount, and how many rows stored it
    // holds one on.
    struct FigureColumn {
        UnreadColumn column;
        std::size_t on_stored = 0;
    };

    // A customer's figures: those of its rows before the run, and of the rows the run wrote.
    struct Figures {
        std::int64_t count = 0;
        // Added in the order the rows stand, from 0, as SQLite's SUM adds them.
        double income = 0.0;
        std::optional<std::string> first, last;
        // Some earlier row's date is not text, and SQLite orders values of other types apart:
        // SQLite recounts this one.
        bool recount = false;
    };

    // The figures of a customer's rows so far; its rows that hold a date other than text are
    // counted apart.
    static constexpr std::string_view kEarlierFiguresSql =
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN type = 'income' THEN amount END), 0.0), "
        "MIN(CASE WHEN typeof(date) = 'text' THEN date END), MAX(CASE WHEN typeof(date) = 'text' THEN date END), "
        "COUNT(CASE WHEN typeof(date) <> 'text' THEN 1 END) FROM transactions WHERE customer_id = ?1";

    struct Statements {
        Statement insert_customer, insert_transaction, earlier_figures;
    };

    ImportWriter(Connection& conn, const std::string& import_id, const std::string& now, CustomerIndex customers,
                 Statements statements, std::vector<UnreadColumn> figure_columns)
        : conn_(conn), import_id_(import_id), now_(now), customers_(std::move(customers)),
          insert_customer_(std::move(statements.insert_customer)),
          insert_transaction_(std::move(statements.insert_transaction)),
          earlier_figures_(std::move(statements.earlier_figures)),
          result_{.transactions_created = 0, .customers_created = 0, .import_id = import_id} {
        for (auto& column : figure_columns) figure_columns_.push_back({.column = column});
    }

    std::expected<void, std::string> write(const std::string& date, double amount, const RowValues& row) {
        auto customer_id = customer_of(row.customer);
        if (!customer_id) return Fail(std::move(customer_id.error()));
        const std::string id = new_record_id();
        const std::string* description = row.description;
        const char* type = amount >= 0 ? "income" : "expense";
        const double stored_amount = std::fabs(amount);
        // Counted before the row is written, so that a customer's earlier rows are read without it.
        if (*customer_id)
            if (auto r = count(**customer_id, date, amount >= 0, stored_amount); !r) return r;
        auto text = [](const std::string* s) { return s ? std::optional<std::string_view>(*s) : std::nullopt; };
        if (auto r = insert_transaction_.execute(id, date, type, text(row.category), stored_amount,
                                                 text(description), *customer_id, text(row.payment_status),
                                                 import_id_, now_);
            !r)
            return Fail("Failed to create transaction: " + r.error().text());
        ++result_.transactions_created;
        return {};
    }

    // Adds a row to its customer's figures; the first row of a customer the run did not create
    // starts from those of the customer's earlier rows.
    std::expected<void, std::string> count(const std::string& customer, const std::string& date, bool income,
                                           double amount) {
        auto [it, first_row] = figures_.try_emplace(customer);
        Figures& f = it->second;
        if (first_row) {
            auto earlier = earlier_figures_.query_row(
                [](Row& r) {
                    return Figures{.count = r.get<std::int64_t>(0),
                                   .income = r.get<double>(1),
                                   .first = r.get<std::optional<std::string>>(2),
                                   .last = r.get<std::optional<std::string>>(3),
                                   .recount = r.get<std::int64_t>(4) > 0};
                },
                customer);
            if (!earlier) return Fail("Failed to update customer: " + earlier.error().text());
            f = std::move(*earlier);
        }
        ++f.count;
        if (income) f.income += amount;
        if (!f.first || date < *f.first) f.first = date;
        if (!f.last || date > *f.last) f.last = date;
        return {};
    }

    // The customer a row names: found by lower-cased name, else created; none for no name.
    std::expected<std::optional<std::string>, std::string> customer_of(const std::string* cell) {
        if (!cell) return std::nullopt;
        const std::string name(trim_unicode(*cell));
        if (name.empty()) return std::nullopt;
        std::string key = lower_case(name);
        if (auto it = customers_.find(key); it != customers_.end()) return it->second;
        std::string id = new_record_id();
        if (auto r = insert_customer_.execute(id, name, now_, now_); !r)
            return Fail("Failed to create customer: " + r.error().text());
        customers_.emplace(std::move(key), id);
        // A customer of its own making has no earlier rows to count.
        figures_.try_emplace(id);
        ++result_.customers_created;
        return id;
    }

    Connection& conn_;
    std::string import_id_, now_;
    CustomerIndex customers_;
    Statement insert_customer_, insert_transaction_, earlier_figures_;
    // The customers this run created or gave a transaction, by id.
    std::unordered_map<std::string, Figures> figures_;
    std::vector<FigureColumn> figure_columns_;
    // Whether the refund column took from any row's amount.
    bool refund_read_ = false;
    std::size_t blank_rows_ = 0;
    ImportResult result_;
};

// Why money written with a decimal comma is refused, and how to export it instead.
std::string decimal_comma_sentence(std::string_view names, std::string_view example) {
    return fmt::format("The amounts in {} are written with a decimal comma (\"{}\"), which is not read as money: "
                       "export the file with a decimal point (\"30.40\"), or set your spreadsheet to a decimal point "
                       "and save it again.",
                       names, example);
}

// A run that would import none of the rows for want of dates or amounts is a wrong mapping, not a
// file to take nothing from: it is refused, with what the mapped columns hold, so the owner can
// map again. Rows left out because their payments did not happen are no fault of the mapping.
std::optional<std::string> nothing_imported(const ImportResult& result, std::size_t rows,
                                            const std::vector<std::string>& columns, const RoleColumns& roles,
                                            const std::vector<std::string>& decimal_comma_examples) {
    if (rows == 0 || result.transactions_created > 0) return std::nullopt;
    auto holding = [](const std::vector<std::string>& examples) {
        const auto it = std::find_if(examples.begin(), examples.end(), [](const std::string& e) { return !e.empty(); });
        return it == examples.end() ? std::string("its cells are empty")
                                    : fmt::format("it holds \"{}\"", *it);
    };
    // Amounts with a decimal comma are said at once, whatever else the rows lack.
    const std::string decimal_comma =
        decimal_comma_examples.empty()
            ? std::string()
            : " " + decimal_comma_sentence(quoted_names(columns, roles.amount_indexes()),
                                           decimal_comma_examples.front());
    if (static_cast<std::size_t>(result.undated_rows) == rows) {
        const auto& examples = result.undated_examples;
        if (!examples.empty() && std::all_of(examples.begin(), examples.end(), is_yearless_date))
            return fmt::format("The dates in \"{}\" carry no year, so they cannot be stored: export the statement "
                               "with full dates.{}",
                               columns[*roles.column_of(Role::date)], decimal_comma);
        return fmt::format("None of the rows has a date in the column mapped as Date (\"{}\"; {}), so nothing was "
                           "imported. Map the column that holds the dates.{}",
                           columns[*roles.column_of(Role::date)], holding(result.undated_examples), decimal_comma);
    }
    if (!decimal_comma.empty() && result.no_amount_rows > 0) return decimal_comma.substr(1);
    if (result.zero_amount_rows > 0)
        return fmt::format("None of the rows has an amount other than 0 in the columns mapped as Amount ({}), so "
                           "nothing was imported. Map the column that holds the amounts.",
                           quoted_names(columns, roles.amount_indexes()));
    if (result.no_amount_rows > 0)
        return fmt::format("None of the rows has an amount in the columns mapped as Amount ({}; {}), so nothing was "
                           "imported. Map the column that holds the amounts.",
                           quoted_names(columns, roles.amount_indexes()), holding(result.no_amount_examples));
    if (result.multiple_amount_rows > 0)
        return fmt::format("Every row has more than one amount filled in the columns mapped as Amount ({}), so "
                           "nothing was imported. Map only the column that holds the amounts (a bank's money out "
                           "and money in columns may both be Amount).",
                           quoted_names(columns, roles.amount_indexes()));
    return std::nullopt;
}

// How many rows tell a journal: its legs are written alike throughout a file.
constexpr std::size_t kJournalRows = 2'000, kJournalCells = 400'000;

// A double-entry journal, told by its first rows, is refused whatever the mapping: every sale and
// bill stands in it twice, and no mapping keeps only one of the two.
std::optional<std::string> journal_refusal(const Connection& conn, const StoredImport& stored) {
    JournalEvidence evidence(stored.columns);
    StoredRows rows(conn, stored.rowid);
    std::vector<std::vector<std::string>> first;
    std::vector<std::string> row;
    bool cut = false;
    // Bounded in cells as well as rows: a file of thousands of columns is told by fewer rows.
    const std::size_t limit = std::max<std::size_t>(20, std::min(kJournalRows, kJournalCells / std::max<std::size_t>(1, stored.columns.size())));
    while (rows.next(row)) {
        if (first.size() == limit) {
            cut = true;
            break;
        }
        if (evidence.open()) evidence.observe(row);
        first.push_back(row);
    }
    constexpr std::string_view kTwice =
        ": it lists every sale and bill twice, once on a balance-sheet account, so importing it would count each of "
        "them twice. Export your income and expense transactions instead, or import the bank account's own statement.";
    if (const auto journal = evidence.journal())
        return fmt::format("This file is a double-entry journal (\"{}\" books each line to a class of account, such as "
                           "\"{}\"){}",
                           stored.columns[journal->column], journal->balance_sheet_class, kTwice);
    const auto entries = balanced_entries(first, stored.columns.size(), cut);
    if (!entries) return std::nullopt;
    const auto name = [&](std::size_t c) { return fmt::format("\"{}\"", stored.columns[c]); };
    const std::string entry = entries->entry_column ? "each " + name(*entries->entry_column) + " entry's" : "each entry's";
    if (entries->credit)
        return fmt::format("This file is a double-entry journal ({} {} lines equal its {} lines){}", entry,
                           name(entries->amount), name(*entries->credit), kTwice);
    return fmt::format("This file is a double-entry journal ({} {} lines add up to 0.00){}", entry, name(entries->amount),
                       kTwice);
}

// A price for each unit beside a quantity of more than one on some line holds no line's money,
// and the file gives nothing to tell each line's money from (freight once a document, tax not
// in it): refused, saying so, rather than summing prices as money.
std::optional<std::string> unit_price_refusal(const Connection& conn, const StoredImport& stored,
                                              const RoleColumns& roles) {
    const auto& amounts = roles.amounts();
    if (amounts.size() != 1 || roles.line_money(stored.columns) != LineMoney::figures) return std::nullopt;
    const std::string& header = stored.columns[amounts.front().index];
    const auto words = header_words(header);
    const bool price = std::any_of(words.begin(), words.end(), [](const std::string& w) {
        return w == "price" || w == "unit" || w == "each" || w == "rate";
    });
    if (!price) return std::nullopt;
    std::vector<std::size_t> quantities;
    for (std::size_t c = 0; c < stored.columns.size(); ++c) {
        const auto w = header_words(stored.columns[c]);
        if (names_count(stored.columns[c]) &&
            std::any_of(w.begin(), w.end(), [](const std::string& x) { return x == "quantity" || x == "qty"; }))
            quantities.push_back(c);
    }
    if (quantities.empty()) return std::nullopt;
    StoredRows rows(conn, stored.rowid);
    std::vector<std::string> row;
    for (std::size_t n = 0; n < kJournalRows && rows.next(row); ++n) {
        for (const auto q : quantities) {
            if (q >= row.size()) continue;
            const auto count = parse_amount(row[q]);
            if (!count || *count == 0.0 || std::fabs(*count) == 1.0) continue;
            return fmt::format("No column holds each line's money: \"{}\" is a price for each unit, and \"{}\" "
                               "holds quantities other than 1 (\"{}\"), so the price is not what the line cost. "
                               "Export the lines with their totals, or the documents with theirs, and import that "
                               "file.",
                               header, stored.columns[q], std::string(trim_unicode(row[q])));
        }
    }
    return std::nullopt;
}

std::expected<void, std::string> mark_normalized(Connection& conn, const std::string& import_id) {
    if (auto r = conn.execute("INSERT INTO normalized_imports (import_id) VALUES (?1)", import_id); !r)
        return Fail("Failed to update import: " + r.error().text());
    return {};
}

// Remembers the mapping for the next import with the same columns.
std::expected<void, std::string> remember_mapping(Connection& conn, const std::vector<std::string>& columns,
                                                  const ColumnMapping& mapping, const std::string& now) {
    std::string mapping_json, columns_json;
    try {
        mapping_json = nlohmann::json(mapping).dump();
    } catch (const std::exception& e) {
        return Fail(std::string("Failed to serialize mapping: ") + e.what());
    }
    try {
        columns_json = nlohmann::json(columns).dump();
    } catch (const std::exception& e) {
        return Fail(std::string("Failed to serialize columns: ") + e.what());
    }
    if (auto r = conn.execute(
            "INSERT OR REPLACE INTO column_mappings (id, column_hash, column_names, mapping_json, created_at, updated_at)\n"
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            new_record_id(), column_hash(columns), columns_json, mapping_json, now, now);
        !r)
        return Fail("Failed to save mapping: " + r.error().text());
    return {};
}

}  // namespace

// Refusals of the mapping, and of an import already normalised, are told apart from the
// failures of reading and writing the database.
Result<ImportResult> normalize_import_rows(const std::string& import_id, const ColumnMapping& mapping,
                                           Connection& conn) {
    const auto storage = [](std::string text) { return fail(ErrorKind::storage, std::move(text)); };
    auto tx = conn.transaction();
    if (!tx) return std::unexpected(database_failure("Failed to begin transaction", tx.error()));

    if (auto r = refuse_normalized(conn, import_id); !r) return fail(ErrorKind::conflict, std::move(r.error()));
    auto stored = read_stored_import(conn, import_id);
    if (!stored) return std::unexpected(std::move(stored.error()));
    // A journal is no mapping's fault: it is told before the mapping is judged.
    if (auto refused = journal_refusal(conn, *stored)) return fail(ErrorKind::refused, std::move(*refused));
    if (auto refused = mapping_refusal(stored->columns, mapping)) return fail(ErrorKind::refused, std::move(*refused));
    RoleColumns roles(stored->columns, mapping);
    if (auto refused = unit_price_refusal(conn, *stored, roles)) return fail(ErrorKind::refused, std::move(*refused));
    // The run is one transaction, so a failure later unmarks it.
    if (auto r = mark_normalized(conn, import_id); !r) return storage(std::move(r.error()));
    LargerCache cache(conn);
    const std::string now = utc_now_rfc3339();
    auto customers = known_customers(conn);
    if (!customers) return storage(std::move(customers.error()));

    const auto shape = read_file_shape(conn, *stored, roles);
    if (!shape) return storage(std::move(shape.error()));
    const auto& marker = shape->marker;
    const auto pass = first_pass(conn, *stored, roles, *shape);
    if (!pass) return storage(std::move(pass.error()));
    // Money written with a decimal comma is refused whichever column is mapped as the amount: read
    // with a decimal point it would be a hundred times too large, or some other column's figures.
    if (const auto& commas = pass->decimal_comma_column)
        return fail(ErrorKind::refused,
                    decimal_comma_sentence(quoted_names(stored->columns, {commas->index}), commas->example));
    auto writer = ImportWriter::prepare(conn, import_id, now, std::move(*customers), pass->figure_columns);
    if (!writer) return storage(std::move(writer.error()));
    if (pass->rows > 0) {
        // The second pass, one row at a time.
        StoredRows rows(conn, stored->rowid);
        std::vector<std::string> row;
        DateCells dates(pass->dates);
        for (std::size_t index = 0; rows.next(row); ++index) {
            RowValues values = read_row(row, roles, dates, marker);
            // A document stands on its first row, with its total.
            if (const auto total = pass->lines.total(index)) values.amount.value = *total;
            if (auto r = writer->take(values, pass->lines.repeats(index)); !r) return storage(std::move(r.error()));
        }
        if (auto failure = rows.read_failure()) return storage("Import not found: " + *failure);
    }
    auto result = writer->finish(stored->columns, roles, pass->lines, marker);
    if (!result) return storage(std::move(result.error()));
    if (pass->dates.order_from_sequence)
        result->date_order = pass->dates.order == DateOrder::month_first ? "month_first" : "day_first";
    if (auto refused = nothing_imported(*result, pass->rows - writer->blank_rows(), stored->columns, roles,
                                        pass->decimal_commas))
        return fail(ErrorKind::refused, std::move(*refused));

    if (auto r = remember_mapping(conn, stored->columns, mapping, now); !r) return storage(std::move(r.error()));
    if (auto r = tx->commit(); !r) return std::unexpected(database_failure("Failed to commit import", r.error()));
    return std::move(*result);
}

}  // namespace vantrel::import
