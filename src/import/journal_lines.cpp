#include "import/journal_lines.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "import/cell_values.hpp"

#include "import/column_roles.hpp"
#include "import/import_words.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

JournalEvidence::JournalEvidence(const std::vector<std::string>& columns) {
    for (std::size_t index = 0; index < columns.size(); ++index) {
        const auto words = header_words(columns[index]);
        const bool account = std::any_of(words.begin(), words.end(), [](const std::string& w) {
            return std::find(kAccountWords.begin(), kAccountWords.end(), w) != kAccountWords.end();
        });
        if (account) candidates_.push_back({.index = index});
    }
}

bool JournalEvidence::open() const {
    return std::any_of(candidates_.begin(), candidates_.end(), [](const Candidate& c) { return !c.other; });
}

void JournalEvidence::observe(const std::vector<std::string>& row) {
    for (auto& c : candidates_) {
        if (c.other || c.index >= row.size() || trim_unicode(row[c.index]).empty()) continue;
        ++c.filled;
        const auto found = account_class(row[c.index]);
        if (!found) c.other = true;
        else if (*found == AccountClass::income_or_expense) c.income_or_expense = true;
        else if (c.balance_sheet_class.empty()) c.balance_sheet_class = std::string(trim_unicode(row[c.index]));
    }
}

std::optional<JournalEvidence::Journal> JournalEvidence::journal() const {
    for (const auto& c : candidates_)
        if (!c.other && c.filled >= 2 && c.income_or_expense && !c.balance_sheet_class.empty())
            return Journal{.column = c.index, .balance_sheet_class = c.balance_sheet_class};
    return std::nullopt;
}

namespace {

using Cents = long long;

// One column's figures, row by row, in cents; none where the cell holds no amount.
struct Figures {
    std::vector<std::optional<Cents>> cents;
    bool negative = false, positive = false;
    std::size_t filled = 0, read = 0, nonzero = 0;
};

Figures figures_of(const std::vector<std::vector<std::string>>& rows, std::size_t column) {
    Figures f;
    f.cents.reserve(rows.size());
    for (const auto& row : rows) {
        const std::string_view cell = column < row.size() ? trim_unicode(row[column]) : std::string_view();
        std::optional<Cents> value;
        if (!cell.empty()) {
            ++f.filled;
            if (const auto amount = parse_amount(cell); amount && !is_date_like(cell)) {
                value = std::llround(*amount * 100.0);
                ++f.read;
                f.negative = f.negative || *value < 0;
                f.positive = f.positive || *value > 0;
                f.nonzero += *value != 0;
            }
        }
        f.cents.push_back(value);
    }
    return f;
}

// Each entry's sum and how many of its rows hold a figure other than zero, in row order.
struct Entry {
    Cents sum = 0;
    std::size_t figures = 0;
};

// Whether entries come to nothing: every entry, and at least two of them with two figures or more.
bool balanced(std::vector<Entry> entries, bool cut) {
    if (cut && !entries.empty()) entries.pop_back();
    std::size_t full = 0;
    for (const auto& e : entries) {
        if (e.sum != 0) return false;
        if (e.figures >= 2) ++full;
    }
    return full >= 2;
}

}  // namespace

std::optional<BalancedEntries> balanced_entries(const std::vector<std::vector<std::string>>& rows,
                                                std::size_t columns, bool cut) {
    constexpr std::size_t kMoneyColumns = 32;
    std::vector<Figures> figures;
    figures.reserve(columns);
    for (std::size_t c = 0; c < columns; ++c) figures.push_back(figures_of(rows, c));
    const auto money = [&](std::size_t c) { return figures[c].read >= 2 && figures[c].read * 2 >= figures[c].filled; };
    // A debit or a credit leaves many rows to the other side.
    const auto one_side = [&](std::size_t c) { return figures[c].nonzero * 10 <= rows.size() * 9; };

    // The sides an entry may balance on: a signed amount, or a debit and a credit that seldom
    // both hold a figure on one row.
    // A journal's lines have a few money columns; a file of hundreds is looked at in its first.
    std::vector<std::size_t> money_columns;
    for (std::size_t c = 0; c < columns && money_columns.size() < kMoneyColumns; ++c)
        if (money(c)) money_columns.push_back(c);
    std::vector<BalancedEntries> sides;
    for (const std::size_t a : money_columns) {
        if (figures[a].negative && figures[a].positive) sides.push_back({.amount = a});
        if (figures[a].negative || !one_side(a)) continue;
        for (const std::size_t b : money_columns) {
            if (b <= a || figures[b].negative || !one_side(b)) continue;
            std::size_t either = 0, both = 0;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const bool x = figures[a].cents[r].value_or(0) != 0, y = figures[b].cents[r].value_or(0) != 0;
                either += x || y;
                both += x && y;
            }
            if (either >= 4 && both * 20 <= either) sides.push_back({.amount = a, .credit = b});
        }
    }

    // The columns that may number entries: no dates, runs of one value that never comes back once
    // its run has ended, some run of more than one row.
    std::vector<std::size_t> numbering;
    for (std::size_t k = 0; k < columns && !sides.empty(); ++k) {
        std::set<std::string_view> ended;
        std::string_view current;
        bool numbers = true, repeats = false, started = false;
        for (std::size_t r = 0; r < rows.size() && numbers; ++r) {
            const std::string_view key = k < rows[r].size() ? trim_unicode(rows[r][k]) : std::string_view();
            if (key.empty()) continue;
            if (started && key == current) repeats = true;
            else {
                if (started) ended.insert(current);
                numbers = !ended.contains(key) && !is_date_like(key);
                current = key;
                started = true;
            }
        }
        if (numbers && repeats) numbering.push_back(k);
    }

    for (auto side : sides) {
        const auto figure = [&](std::size_t r) -> std::optional<Cents> {
            const auto& debit = figures[side.amount].cents[r];
            if (!side.credit) return debit;
            const auto& credit = figures[*side.credit].cents[r];
            if (!debit && !credit) return std::nullopt;
            return debit.value_or(0) - credit.value_or(0);
        };
        // Entries headed by a row without figures (a pay's head, a blank row).
        std::vector<Entry> entries;
        bool open = false;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto f = figure(r);
            if (!f) {
                open = false;
                continue;
            }
            if (!open) entries.emplace_back();
            open = true;
            entries.back().sum += *f;
            entries.back().figures += *f != 0;
        }
        if (balanced(entries, cut)) return side;
        // Entries numbered by a column filled on each of their rows.
        for (const std::size_t k : numbering) {
            if (k == side.amount || k == side.credit) continue;
            entries.clear();
            std::string_view current;
            bool numbered = true;
            for (std::size_t r = 0; r < rows.size() && numbered; ++r) {
                const auto f = figure(r);
                if (!f) continue;
                const std::string_view key = k < rows[r].size() ? trim_unicode(rows[r][k]) : std::string_view();
                if (key.empty()) {
                    numbered = false;
                    break;
                }
                if (entries.empty() || key != current) entries.emplace_back();
                current = key;
                entries.back().sum += *f;
                entries.back().figures += *f != 0;
            }
            if (numbered && balanced(entries, cut)) {
                side.entry_column = k;
                return side;
            }
        }
    }
    return std::nullopt;
}

}  // namespace vantrel::import
