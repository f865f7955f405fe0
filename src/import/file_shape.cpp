#include "import/file_shape.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "database/connection.hpp"
#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/header_row.hpp"
#include "import/import_words.hpp"
#include "import/mapping_rules.hpp"
#include "import/stored_import.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

using Fail = std::unexpected<std::string>;

std::optional<Role> role_named(std::string_view name) {
    const auto it = std::find(kRoleNames.begin(), kRoleNames.end(), name);
    if (it == kRoleNames.end()) return std::nullopt;
    return static_cast<Role>(it - kRoleNames.begin());
}

// Whether a header names whether a card payment's money was taken ("Captured", "is_captured").
bool names_captured(std::string_view header) {
    auto words = header_words(header);
    std::erase(words, "is");
    return words.size() == 1 && words.front() == "captured";
}

// The size of a figure in cents, to match a sale with the refund that gives it back.
std::int64_t cents_of(double value) { return std::llround(std::fabs(value) * 100.0); }

// Whether a header names what kind of document each row is ("Purchase Status", "Sale Status",
// "Document Type").
bool names_document_kind(std::string_view header) {
    const auto words = header_words(header);
    return std::any_of(words.begin(), words.end(), [](const std::string& w) { return w == "status" || w == "type"; });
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

// How many columns are tried as the head of each document: a hostile file of thousands of
// columns filled on alternate rows must not cost a pass for each.
constexpr std::size_t kHeadColumnsTried = 4;

// The next step of a column's filled pattern (FNV-1a over one byte a row): two columns filled on
// the same rows have the same value, whatever their cells hold.
std::uint64_t pattern_step(std::uint64_t pattern, bool filled) {
    return (pattern ^ (filled ? 0x31u : 0x30u)) * 0x100000001b3ull;
}

// What the filled cells of a column no role reads are, over every row.
struct UnreadSeen {
    std::size_t filled = 0, impacts = 0, none = 0, sides = 0, figures = 0, negatives = 0, marks = 0, prefixed = 0;
    // Cells naming a kind of document: one that is owed money, one that is not yet.
    std::size_t kinds_owed = 0, kinds_not_yet = 0;
    // Cells of true or false.
    std::size_t truths = 0;
};

// What the rows show of the file's columns, read over every row once: the record each decision
// below is taken from.
struct ColumnsSeen {
    // The columns no role reads, and what their cells are.
    std::vector<std::size_t> unread;
    std::vector<UnreadSeen> seen;
    // How each amount column writes which way its money went.
    std::vector<SignsSeen> signs;
    // By column, over the rows that are not empty: how many fill it, whether the first does, and
    // its pattern of filled cells and the opposite one.
    std::vector<std::size_t> filled;
    std::vector<char> first_filled;
    std::vector<std::uint64_t> pattern, opposite;
    std::size_t rows_filled = 0;
    // An empty row stands between two rows that are not.
    bool blank_between = false;
    ColumnEvidence category_cells;
    // A payment status marks an entry booked.
    bool booked = false;
    // The sizes, in cents, of the sales whose status says refunded in full, and of the figures
    // going out: a sale refunded whose size goes out on a row of its own is given back there.
    std::map<std::int64_t, std::size_t> refunded_sales, going_out;

    // The first column no role reads whose header and cells pass `test`.
    template <class Test>
    std::optional<std::size_t> first_unread(Test test) const {
        for (std::size_t c = 0; c < unread.size(); ++c)
            if (test(unread[c], seen[c])) return unread[c];
        return std::nullopt;
    }
};

// Reads every row once into what `ColumnsSeen` holds.
std::expected<ColumnsSeen, std::string> measure_columns(const Connection& conn, const StoredImport& stored,
                                                        const RoleColumns& roles) {
    const std::size_t width = stored.columns.size();
    std::vector<std::size_t> unread;
    for (auto index : roles.unread())
        if (index < width) unread.push_back(index);
    std::vector<UnreadSeen> seen(unread.size());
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
            UnreadSeen& s = seen[c];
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
    return ColumnsSeen{.unread = std::move(unread),
                       .seen = std::move(seen),
                       .signs = std::move(signs),
                       .filled = std::move(filled),
                       .first_filled = std::move(first_filled),
                       .pattern = std::move(pattern),
                       .opposite = std::move(opposite),
                       .rows_filled = rows_filled,
                       .blank_between = blank_between,
                       .category_cells = category_cells,
                       .booked = booked,
                       .refunded_sales = std::move(refunded_sales),
                       .going_out = std::move(going_out)};
}

// Refunds are rows of their own when most refunded sales find their size going out: one
// expense that happens to match a sale's size does not decide the whole file.
bool refunds_as_rows(const ColumnsSeen& seen) {
    std::size_t refunded = 0, given_back = 0;
    for (const auto& [cents, count] : seen.refunded_sales) {
        refunded += count;
        if (const auto out = seen.going_out.find(cents); out != seen.going_out.end())
            given_back += std::min(count, out->second);
    }
    return refunded > 0 && given_back * 2 > refunded;
}

// A column of true and false headed as whether each card payment's money was taken.
std::optional<std::size_t> captured_column(const ColumnsSeen& seen, const StoredImport& stored) {
    return seen.first_unread([&](std::size_t index, const UnreadSeen& s) {
        return names_captured(stored.columns[index]) && s.filled > 0 && s.truths == s.filled;
    });
}

// A plain reference whose cells mostly number documents.
std::optional<std::size_t> document_column(const ColumnsSeen& seen, const StoredImport& stored) {
    return seen.first_unread([&](std::size_t index, const UnreadSeen& s) {
        return plain_reference(stored.columns[index]) && s.filled > 0 && s.prefixed * 2 > s.filled;
    });
}

// A column headed as a tax amount whose cells are at least half figures.
std::optional<std::size_t> tax_column(const ColumnsSeen& seen, const StoredImport& stored) {
    return seen.first_unread([&](std::size_t index, const UnreadSeen& s) {
        return names_tax_amount(stored.columns[index]) && s.filled > 0 && s.figures * 2 >= s.filled;
    });
}

// Whether the category column's cells read as words: more than half of those filled, or none is.
bool category_reads_as_words(const ColumnEvidence& cells) {
    return cells.filled == 0 || cells.share(cells.words) > 0.5;
}

// The money each sale of a one-column amount gave back, where the file does not date its
// refunds apart: a refund made on a day of its own ("refund_date_utc") is an event of that
// day, which a sale's row cannot hold, so the sale is stored as it was made.
bool refunds_beside_amount(const ColumnsSeen& seen, const StoredImport& stored, const RoleColumns& roles) {
    const auto& amounts = roles.amounts();
    bool dated_apart = false;
    for (std::size_t c = 0; c < seen.unread.size(); ++c)
        dated_apart = dated_apart || (names_refund_date(stored.columns[seen.unread[c]]) && seen.seen[c].filled > 0);
    return amounts.size() == 1 && !amounts.front().money_out && !dated_apart;
}

// The column of the money each sale gave back, beside the one amount column `amount`.
std::optional<std::size_t> refund_column(const ColumnsSeen& seen, const StoredImport& stored, std::size_t amount) {
    const auto amount_words = header_words(stored.columns[amount]);
    std::optional<std::size_t> refund;
    // Of several, the refund of the amount itself, then the one nearest to it. Refunds written as
    // money going out ("-24.00") are a line of a takings summary, already taken off its total:
    // only the size of what a sale gave back is taken from it.
    std::tuple<bool, std::size_t> best{false, 0};
    for (std::size_t c = 0; c < seen.unread.size(); ++c) {
        const UnreadSeen& s = seen.seen[c];
        const std::size_t index = seen.unread[c];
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
    return refund;
}

// The amount as adjusted: a header that says so over every word of the amount's own, its
// figures 0 but on a few rows.
std::optional<std::size_t> adjusted_column(const ColumnsSeen& seen, const StoredImport& stored, std::size_t amount) {
    const auto amount_words = header_words(stored.columns[amount]);
    for (std::size_t c = 0; c < seen.unread.size(); ++c) {
        const UnreadSeen& s = seen.seen[c];
        auto words = header_words(stored.columns[seen.unread[c]]);
        const auto adjusted = std::find(words.begin(), words.end(), "adjusted");
        if (adjusted == words.end() || s.filled == 0 || s.figures * 2 < s.filled || s.negatives > 0) continue;
        words.erase(adjusted);
        const bool every_word = std::all_of(amount_words.begin(), amount_words.end(), [&](const std::string& w) {
            return std::find(words.begin(), words.end(), w) != words.end();
        });
        if (every_word && !amount_words.empty()) return seen.unread[c];
    }
    return std::nullopt;
}

// A column no role reads that marks the rows that moved no money: a balance-impact column, else a
// running balance, else a column of each document's kind.
std::optional<MoneyMarker> money_marker(const ColumnsSeen& seen, const StoredImport& stored) {
    if (const auto c = seen.first_unread([](std::size_t, const UnreadSeen& s) {
            return s.filled > 0 && s.impacts == s.filled && s.none > 0 && s.sides > 0;
        }))
        return MoneyMarker{.kind = MoneyMarker::Kind::impact, .index = *c};
    if (const auto c = seen.first_unread([&](std::size_t index, const UnreadSeen& s) {
            return names_balance(stored.columns[index]) && s.marks > 0 && s.figures * 2 >= s.filled;
        }))
        return MoneyMarker{.kind = MoneyMarker::Kind::balance, .index = *c};
    // A column of each document's kind, bills among orders (a purchases export's "Purchase Status"
    // of B and O): the orders and quotes moved no money.
    if (const auto c = seen.first_unread([&](std::size_t index, const UnreadSeen& s) {
            return names_document_kind(stored.columns[index]) && s.filled > 0 &&
                   s.kinds_owed + s.kinds_not_yet == s.filled && s.kinds_owed > 0 && s.kinds_not_yet > 0;
        }))
        return MoneyMarker{.kind = MoneyMarker::Kind::document_kind, .index = *c};
    return std::nullopt;
}

// A balance-impact column gives every row's direction; else a column of only CR and DR marks.
std::map<std::size_t, bool> marker_columns(const ColumnsSeen& seen, const std::optional<MoneyMarker>& marker) {
    std::map<std::size_t, bool> columns;
    if (!marker || marker->kind != MoneyMarker::Kind::impact)
        for (std::size_t c = 0; c < seen.unread.size(); ++c)
            columns[seen.unread[c]] = seen.seen[c].filled > 0 && seen.seen[c].sides == seen.seen[c].filled;
    return columns;
}

// A column filled on some rows and empty on the others may mark each document's head, where
// the first row fills it and another column is filled on the same rows (an order's total and
// its status) or on exactly the others (a deposit account, and the allocation account of the
// lines under it). The date is on every row of a document.
DocumentShapes document_shapes(const ColumnsSeen& seen, const StoredImport& stored, const RoleColumns& roles) {
    const std::size_t width = stored.columns.size();
    const auto& filled = seen.filled;
    const auto& pattern = seen.pattern;
    DocumentShapes documents;
    const auto date = roles.column_of(Role::date);
    auto partial = [&](std::size_t c) { return filled[c] > 0 && filled[c] < seen.rows_filled; };
    std::unordered_map<std::uint64_t, std::size_t> patterns;
    std::unordered_set<std::uint64_t> opposites;
    for (std::size_t c = 0; c < width; ++c) {
        if (!partial(c)) continue;
        ++patterns[pattern[c]];
        opposites.insert(seen.opposite[c]);
    }
    std::unordered_set<std::uint64_t> tried;
    for (std::size_t c = 0; c < width && documents.head_columns.size() < kHeadColumnsTried; ++c) {
        if (c == date || !partial(c) || !seen.first_filled[c] || tried.contains(pattern[c])) continue;
        if (patterns[pattern[c]] < 2 && !opposites.contains(pattern[c])) continue;
        tried.insert(pattern[c]);
        documents.head_columns.push_back(c);
    }
    documents.blank_groups = seen.blank_between;
    documents.columns = width;
    if (date) documents.not_keys.push_back(*date);
    for (const auto& a : roles.amounts()) documents.not_keys.push_back(a.index);
    documents.number_column = roles.document_column();
    if (const auto number = documents.number_column) {
        const auto words = header_words(stored.columns[*number]);
        documents.receipts = std::any_of(words.begin(), words.end(), [](const std::string& w) {
            return w == "receipt" || w == "rct" || w == "rcpt" || w == "payment";
        });
    }
    return documents;
}

}  // namespace

RoleColumns::RoleColumns(const std::vector<std::string>& columns, const std::map<std::string, std::string>& mapping) {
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

std::optional<bool> truth_of(std::string_view cell) {
    const std::string t = lower_case(trim_unicode(cell).substr(0, 8));
    if (t == "true" || t == "yes") return true;
    if (t == "false" || t == "no") return false;
    return std::nullopt;
}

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

bool balance_marks_no_money(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    // A figure with a mark of its own ("1,204.50 OD") is still a balance.
    return !t.empty() && t != "-" && t.find_first_of("0123456789") == t.npos;
}

std::expected<FileShape, std::string> read_file_shape(const Connection& conn, const StoredImport& stored,
                                                      RoleColumns& roles) {
    // The rows are read once; each decision after is taken from what they showed.
    const auto seen = measure_columns(conn, stored, roles);
    if (!seen) return std::unexpected(seen.error());
    if (seen->booked) roles.take_booked_statuses();
    if (refunds_as_rows(*seen)) roles.take_refunds_as_rows();
    if (const auto c = captured_column(*seen, stored)) roles.take_captured_column(*c);
    if (const auto c = document_column(*seen, stored)) roles.take_document_column(*c);
    if (const auto c = tax_column(*seen, stored)) roles.take_tax_column(*c);
    roles.set_category_describes(category_reads_as_words(seen->category_cells));
    if (refunds_beside_amount(*seen, stored, roles)) {
        const std::size_t amount = roles.amounts().front().index;
        if (const auto c = refund_column(*seen, stored, amount)) roles.take_refund_column(*c);
        if (const auto c = adjusted_column(*seen, stored, amount)) roles.take_adjusted_column(*c);
    }
    FileShape shape;
    shape.marker = money_marker(*seen, stored);
    settle_directions(roles, stored, seen->signs, marker_columns(*seen, shape.marker));

    // Each line of a settlement is one kind of money of its own: no line of a document.
    if (roles.components()) return shape;
    shape.documents = document_shapes(*seen, stored, roles);
    return shape;
}

std::optional<BalanceImpact> marked(const std::vector<std::string>& row, const std::optional<MoneyMarker>& marker) {
    if (!marker || marker->index >= row.size()) return std::nullopt;
    const std::string& cell = row[marker->index];
    if (marker->kind == MoneyMarker::Kind::impact) return balance_impact(cell);
    // An order or a quote moved no money: it is no bill or invoice yet.
    if (marker->kind == MoneyMarker::Kind::document_kind)
        return document_kind_moves_money(cell) == false ? std::optional(BalanceImpact::none) : std::nullopt;
    return balance_marks_no_money(cell) ? std::optional(BalanceImpact::none) : std::nullopt;
}

}  // namespace vantrel::import
