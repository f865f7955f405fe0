#include "import/header_row.hpp"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "import/cell_values.hpp"
#include "import/mapping_rules.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

std::vector<std::string_view> views_of(const std::vector<std::string>& row) {
    return {row.begin(), row.end()};
}

// Takes one of `words` off the end of `t`, in any letter case.
bool take_suffix(std::string_view& t, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words) {
        if (t.size() < w.size()) continue;
        const std::string_view end = t.substr(t.size() - w.size());
        if (std::equal(end.begin(), end.end(), w.begin(), [](char a, char b) { return (a | 0x20) == b; })) {
            t.remove_suffix(w.size());
            return true;
        }
    }
    return false;
}

// An amount as banks write it, also where normalisation reads none: signs and brackets around
// digits with "," and "." ("−5.00" with a Unicode minus, "5.00 DR", "12.50-").
bool amount_shaped(std::string_view t) {
    static constexpr std::string_view kLeading[] = {"+", "-", "\xE2\x88\x92", "(", "$", "\xC2\xA3", "\xE2\x82\xAC", " "};
    for (bool again = true; again;) {
        again = false;
        for (std::string_view mark : kLeading)
            if (t.starts_with(mark)) {
                t.remove_prefix(mark.size());
                again = true;
            }
    }
    while (take_suffix(t, {")", "-", "+", "\xE2\x88\x92", " ", "dr", "cr"})) {
    }
    if (t.empty()) return false;
    bool digit = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != ',' && c != '.') return false;
    }
    return digit;
}

// One look at a cell: its kind, and whether normalisation reads it as an amount. No text reads
// both as a date and as an amount (a date needs two separators, an amount has one point).
CellKind classify(std::string_view cell, bool& amount) {
    amount = false;
    const std::string_view t = trim_unicode(cell);
    if (t.empty()) return CellKind::blank;
    if (normalize_date(t, DateOrder::day_first)) return CellKind::date;
    amount = parse_amount(t).has_value();
    return amount || amount_shaped(t) ? CellKind::figure : CellKind::text;
}

bool typed(CellKind k) { return k == CellKind::date || k == CellKind::figure; }

}  // namespace

CellKind cell_kind(std::string_view cell) {
    bool amount = false;
    return classify(cell, amount);
}

std::string numbered_column_name(std::size_t index) {
    return std::string(kNumberedColumnPrefix) + std::to_string(index + 1);
}

std::vector<std::string> unique_column_names(std::span<const std::string_view> headers) {
    // A name the file gives is kept where it first stands; made-up names avoid all of them. Each
    // name counts its own repeats, so a row of one name repeated is numbered in one pass.
    std::vector<bool> blank(headers.size());
    std::unordered_set<std::string_view> given;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        blank[i] = trim_unicode(headers[i]).empty();
        if (!blank[i]) given.insert(headers[i]);
    }
    std::vector<std::string> names;
    names.reserve(headers.size());  // never moved, so `used` may point into it
    std::unordered_set<std::string_view> used;
    std::unordered_map<std::string_view, std::size_t> next_number;
    std::deque<std::string> made_bases;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::string_view h = headers[i];
        std::string made = blank[i] ? numbered_column_name(i) : std::string();
        const std::string_view name = blank[i] ? std::string_view(made) : h;
        if (used.contains(name) || (blank[i] && given.contains(name))) {
            // The count of a given name is keyed by the caller's text; a made-up one keeps its own.
            const std::string_view base = blank[i] ? std::string_view(made_bases.emplace_back(made)) : h;
            std::size_t& k = next_number.try_emplace(base, 2).first->second;
            std::string numbered;
            for (;; ++k) {
                numbered.clear();
                numbered.reserve(name.size() + 24);
                numbered.append(name).append(" (").append(std::to_string(k)).append(")");
                if (!used.contains(numbered) && !given.contains(numbered)) break;
            }
            ++k;
            names.push_back(std::move(numbered));
        } else {
            names.push_back(blank[i] ? std::move(made) : std::string(h));
        }
        used.insert(names.back());
    }
    return names;
}

namespace {

// The first row is data when it reads as a transaction, or when the row under it holds dates and
// the first row is no header over them: it has a date wherever it has something over one of
// those dates, and either a date of its own (its amount may be text: "10/04/2026,Coffee,n/a") or
// no name over a figure (",Coffee," and ",,-5.00" are rows with cells missing). A header has names
// where the rows have dates, or, without dates of its own, where they have figures.
template <class Row>
bool first_row_is_data(const Row& first, const Row* next) {
    if (first.transaction) return true;
    if (!next || first.filled == 0) return false;
    bool below_dates = false, dates = false, name_over_figure = false;
    for (std::size_t c = 0; c < first.kinds.size(); ++c) {
        const CellKind mine = first.kinds[c], below = next->kinds[c];
        if (below == CellKind::date) {
            if (mine != CellKind::date && mine != CellKind::blank) return false;
            below_dates = true;
            dates = dates || mine == CellKind::date;
        } else if (below == CellKind::figure && mine == CellKind::text) {
            name_over_figure = true;
        }
    }
    return below_dates && (dates || !name_over_figure);
}

// A header names the columns where the row under it holds dates and figures.
template <class Row>
bool names_columns_of(const Row& header, const Row& below) {
    for (std::size_t c = 0; c < header.kinds.size(); ++c)
        if (typed(below.kinds[c]) && header.kinds[c] == CellKind::text) return true;
    return false;
}

}  // namespace

bool HeaderFinder::hold(std::span<const std::string_view> cells, std::vector<HeldRow>& into) {
    HeldRow row;
    std::size_t size = 0;
    for (std::string_view c : cells) size += c.size();
    row.text.reserve(size);
    row.ends.reserve(cells.size());
    for (std::string_view c : cells) {
        row.text.append(c);
        row.ends.push_back(row.text.size());
    }
    row.kinds.reserve(cells.size());
    bool date = false, amount = false;
    std::sort(row_dates_.begin(), row_dates_.end());
    for (std::size_t c = 0; c < cells.size(); ++c) {
        bool is_amount = false;
        CellKind kind = classify(cells[c], is_amount);
        if (kind != CellKind::blank && std::binary_search(row_dates_.begin(), row_dates_.end(), c)) {
            kind = CellKind::date;
            is_amount = false;
        }
        row.kinds.push_back(kind);
        date = date || kind == CellKind::date;
        amount = amount || is_amount;
        if (kind != CellKind::blank) {
            if (row.filled++ == 0) row.first_filled = c;
            row.last_filled = c;
        }
        held_bytes_ += cells[c].size();
    }
    row.transaction = date && amount;
    row_dates_.clear();
    into.push_back(std::move(row));
    return true;
}

std::vector<std::string_view> HeaderFinder::HeldRow::cells() const {
    std::vector<std::string_view> views;
    views.reserve(ends.size());
    std::size_t start = 0;
    for (std::size_t end : ends) {
        views.push_back(std::string_view(text).substr(start, end - start));
        start = end;
    }
    return views;
}

void HeaderFinder::next_row_dates(std::span<const std::size_t> columns) {
    row_dates_.assign(columns.begin(), columns.end());
    for (std::size_t c : columns) {
        if (c >= date_columns_.size()) date_columns_.resize(c + 1);
        date_columns_[c] = true;
    }
}

std::vector<std::int32_t> HeaderFinder::date_columns() const {
    std::vector<std::int32_t> columns;
    for (std::size_t c = 0; c < date_columns_.size(); ++c)
        if (date_columns_[c]) columns.push_back(static_cast<std::int32_t>(c));
    return columns;
}

bool HeaderFinder::on_headers(std::span<const std::string_view> headers) {
    // The reader hands over its first row; whether that is the header is decided here.
    held_.clear();
    narrow_.clear();
    ragged_.clear();
    short_ragged_.clear();
    error_.clear();
    held_bytes_ = 0;
    width_ = headers.size();
    // A sheet read again from its start marks its date cells again, from this first row on.
    date_columns_.assign(date_columns_.size(), false);
    for (std::size_t c : row_dates_) date_columns_[c] = true;
    seeking_ = true;
    ended_ = false;
    return on_row(headers);
}

bool HeaderFinder::on_row(std::span<const std::string_view> cells) {
    if (!seeking_) return out_.on_row(cells);
    hold(cells, held_);
    return settle(false);
}

bool HeaderFinder::on_wider_row(std::span<const std::string_view> cells, const std::string& ragged) {
    // Only lines of at most two filled cells (a title, a name and its value) can be titles above a
    // wider table.
    const bool all_short = std::all_of(held_.begin(), held_.end(), [](const HeldRow& r) { return r.filled <= 2; });
    if (!seeking_ || !all_short) {
        error_ = ragged;
        return false;
    }
    if (narrow_.empty()) ragged_ = ragged;
    short_ragged_.clear();
    std::move(held_.begin(), held_.end(), std::back_inserter(narrow_));
    held_.clear();
    width_ = cells.size();
    hold(cells, held_);
    return settle(false);
}

bool HeaderFinder::on_narrower_row(std::span<const std::string_view> cells, const std::string& ragged) {
    if (!seeking_) {
        error_ = ragged;
        return false;
    }
    if (short_ragged_.empty()) short_ragged_ = ragged;
    hold(cells, held_);
    return settle(false);
}

bool HeaderFinder::on_end() {
    if (ended_) return true;
    ended_ = true;
    return settle(true);
}

bool HeaderFinder::titles_above(std::size_t header, const HeldRow* below) const {
    // The lines above the first wide row, of this width and of an earlier, narrower one.
    std::vector<const HeldRow*> lines;
    for (const auto& r : narrow_) lines.push_back(&r);
    for (std::size_t r = 0; r < header; ++r) lines.push_back(&held_[r]);
    if (lines.empty() || lines.size() > kMaxTitleLines) return false;
    const HeldRow& wide = held_[header];
    // A wide row alone is no table under titles: the lines above it are its first rows.
    if (!below) return false;
    bool pairs = false;
    for (const HeldRow* line : lines) {
        if (line->filled == 0) continue;
        // A title starts where the table does: a line whose cell stands further right is a row of
        // the table with its first cells empty (",Coffee," over a bank's lines).
        if (line->first_filled != wide.first_filled) return false;
        // The table must reach further right than any title: a name above the last column (",Amount")
        // heads that column.
        if (line->last_filled >= wide.last_filled) return false;
        // A date or figure where the wide row has one too is a row of the table with the rest of
        // it empty ("100," over "400,x"), not a title.
        for (std::size_t c = line->first_filled; c <= line->last_filled; ++c) {
            const CellKind kind = line->kinds[c];
            if (typed(kind) && wide.kinds[c] == kind) return false;
        }
        pairs = pairs || line->filled > 1;
    }
    // Lines of a name and its value ("Entity Name,Acme Pty Ltd") stand only above a header of names.
    if (pairs) return names_columns_of(wide, *below);
    // Over a header of names, or over data without a header.
    return names_columns_of(wide, *below) || first_row_is_data(wide, below);
}

const HeaderFinder::HeldRow* HeaderFinder::next_wide(std::size_t after) const {
    for (std::size_t r = after + 1; r < held_.size(); ++r)
        if (!held_[r].sparse()) return &held_[r];
    return nullptr;
}

std::size_t HeaderFinder::first_filled_over(std::size_t cells) const {
    if (width_ <= 1) return held_.size();
    const auto it = std::find_if(held_.begin(), held_.end(), [&](const HeldRow& r) { return r.filled > cells; });
    return static_cast<std::size_t>(it - held_.begin());
}

bool HeaderFinder::settle(bool at_end) {
    if (!seeking_) return true;
    // The header is the first row as wide as the rows that follow it: the first of more than one
    // filled cell under lines of one, or the first of more than two under lines that name a value.
    // The rows that follow it are those of more than one filled cell; a month's heading or a note
    // between them is no part of the shape.
    const std::size_t header = first_filled_over(1);
    // Under lines of two cells a CSV line may yet be wider: until enough rows are held, a table two
    // cells wide waits for one.
    const std::size_t pair_header = first_filled_over(2);
    const std::size_t lines = narrow_.size() + header;
    const bool enough = at_end || held_.size() > kMaxHeldRows || held_bytes_ > kMaxHeldBytes || lines > kMaxTitleLines;
    bool waiting = false;
    for (const bool pairs : {true, false}) {
        const std::size_t candidate = pairs ? pair_header : header;
        if (pairs && candidate == header) continue;  // no lines naming a value: the header row decides
        if (candidate >= held_.size()) {
            waiting = waiting || !enough;
            continue;
        }
        const HeldRow* below = next_wide(candidate);
        if (!below && !enough) {
            waiting = true;  // the rows under the wide one tell what that one is
            continue;
        }
        if (!waiting && titles_above(candidate, below)) return start_table(candidate);
    }
    if (waiting) return true;
    // No titles: the first row read heads the table, and a wider row under it is a ragged row.
    if (!narrow_.empty() || !short_ragged_.empty()) {
        error_ = short_ragged_.empty() ? ragged_ : short_ragged_;
        return false;
    }
    return start_table(0);
}

bool HeaderFinder::start_table(std::size_t first) {
    // A narrower line among the table's rows is a ragged row.
    if (!short_ragged_.empty()) {
        error_ = short_ragged_;
        return false;
    }
    seeking_ = false;
    narrow_ = {};
    std::vector<HeldRow> rows = std::move(held_);
    held_ = {};
    held_bytes_ = 0;
    const HeldRow& head = rows[first];
    const HeldRow* next = nullptr;
    for (std::size_t r = first + 1; r < rows.size() && !next; ++r)
        if (rows[r].filled > 0) next = &rows[r];
    bool ok = true;
    if (first_row_is_data(head, next)) {
        std::vector<std::string> names;
        names.reserve(head.ends.size());
        for (std::size_t i = 0; i < head.ends.size(); ++i) names.push_back(numbered_column_name(i));
        ok = out_.on_headers(views_of(names)) && out_.on_row(head.cells());
    } else {
        std::vector<std::string> names = unique_column_names(head.cells());
        std::string().swap(rows[first].text);  // a wide first row is not held twice over
        ok = out_.on_headers(views_of(names));
    }
    for (std::size_t r = first + 1; ok && r < rows.size(); ++r) ok = out_.on_row(rows[r].cells());
    return ok;
}

}  // namespace vantrel::import
