#include "import/header_row.hpp"

#include <algorithm>
#include <set>

#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

std::size_t filled_cells(std::span<const std::string_view> row) {
    return static_cast<std::size_t>(
        std::count_if(row.begin(), row.end(), [](std::string_view c) { return !trim_unicode(c).empty(); }));
}

std::vector<std::string_view> views_of(const std::vector<std::string>& row) {
    return {row.begin(), row.end()};
}

}  // namespace

std::string numbered_column_name(std::size_t index) { return "Column " + std::to_string(index + 1); }

std::vector<std::string> unique_column_names(std::span<const std::string_view> headers) {
    // A name the file gives is kept where it first stands; made-up names avoid all of them.
    std::set<std::string_view> given;
    for (std::string_view h : headers)
        if (!trim_unicode(h).empty()) given.insert(h);
    std::set<std::string> used;
    std::vector<std::string> names;
    names.reserve(headers.size());
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::string_view h = headers[i];
        const bool blank = trim_unicode(h).empty();
        std::string name = blank ? numbered_column_name(i) : std::string(h);
        if (used.contains(name) || (blank && given.contains(name))) {
            const std::string base = name;
            for (std::size_t k = 2;; ++k) {
                name = base + " (" + std::to_string(k) + ")";
                if (!used.contains(name) && !given.contains(name)) break;
            }
        }
        used.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

bool reads_as_transaction(std::span<const std::string_view> row) {
    for (std::size_t d = 0; d < row.size(); ++d) {
        if (!is_date_like(row[d])) continue;
        for (std::size_t a = 0; a < row.size(); ++a)
            if (a != d && parse_amount(row[a])) return true;
    }
    return false;
}

bool HeaderFinder::on_headers(std::span<const std::string_view> headers) {
    // The reader hands over its first row; whether that is the header is decided here.
    held_.clear();
    width_ = headers.size();
    seeking_ = true;
    return on_row(headers);
}

bool HeaderFinder::on_row(std::span<const std::string_view> cells) {
    if (!seeking_) return out_.on_row(cells);
    // A one-column table has nothing but single cells; its first row is the header.
    if (width_ > 1 && filled_cells(cells) <= 1) {
        held_.emplace_back(cells.begin(), cells.end());
        if (held_.size() <= kMaxTitleLines) return true;
        return take_held_rows();
    }
    // The first row with more than one filled cell: the lines above it were titles.
    held_.clear();
    return start_table(cells);
}

bool HeaderFinder::start_table(std::span<const std::string_view> header) {
    seeking_ = false;
    if (reads_as_transaction(header)) {
        std::vector<std::string> names;
        names.reserve(header.size());
        for (std::size_t i = 0; i < header.size(); ++i) names.push_back(numbered_column_name(i));
        const std::vector<std::string_view> views = views_of(names);
        return out_.on_headers(views) && out_.on_row(header);
    }
    const std::vector<std::string> names = unique_column_names(header);
    const std::vector<std::string_view> views = views_of(names);
    return out_.on_headers(views);
}

bool HeaderFinder::take_held_rows() {
    const auto held = std::move(held_);
    held_.clear();
    if (!start_table(views_of(held.front()))) return false;
    for (std::size_t r = 1; r < held.size(); ++r)
        if (!out_.on_row(views_of(held[r]))) return false;
    return true;
}

bool HeaderFinder::finish() {
    if (!seeking_ || held_.empty()) return true;
    return take_held_rows();
}

}  // namespace vantrel::import
