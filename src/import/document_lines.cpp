#include "import/document_lines.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>

#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/import_words.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

bool one_of(std::string_view word, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

const std::initializer_list<std::string_view> kDocumentWords = {"invoice", "inv", "receipt", "document", "doc", "bill"};
const std::initializer_list<std::string_view> kOrderWords = {"order", "purchase", "po"};
// A reference names a document only with the document's word before it ("Invoice Reference"): a
// bank statement's plain reference is no document's number.
const std::initializer_list<std::string_view> kNumberWords = {"number", "no", "num", "nbr", "id", "reference", "ref"};
// A reference that belongs to a party: the same on every document of theirs.
const std::initializer_list<std::string_view> kPartyWords = {
    "customer", "client", "contact", "buyer", "account", "payee", "payer", "supplier", "vendor", "merchant", "member"};

}  // namespace

int document_reference_rank(std::string_view header) {
    const auto words = header_words(header);
    if (words.empty()) return 0;
    auto any = [&](std::initializer_list<std::string_view> list) {
        return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return one_of(w, list); });
    };
    if (any(kPartyWords)) return 0;
    // The header ends in what it names: a number, or the document itself ("Invoice", "Reference").
    const std::string& head = words.back();
    const bool numbered = header.find('#') != std::string_view::npos || one_of(head, kNumberWords);
    auto names = [&](std::initializer_list<std::string_view> list) {
        return any(list) && (numbered || one_of(head, list));
    };
    if (names(kDocumentWords)) return 3;
    if (names(kOrderWords)) return 2;
    // An accounting package's own number of each receipt or payment ("ID No."): nothing else named.
    if (words.size() == 2 && words[0] == "id" && one_of(words[1], {"no", "number"})) return 2;
    return 0;
}

std::optional<std::size_t> document_reference_column(const std::vector<std::string>& columns,
                                                     const std::map<std::string, std::string>& mapping) {
    std::optional<std::size_t> best;
    int best_rank = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (const auto it = mapping.find(columns[i]);
            it != mapping.end() && one_of(it->second, {"date", "amount", "customer", "category", "payment_status"}))
            continue;
        if (const int rank = document_reference_rank(columns[i]); rank > best_rank) {
            best = i;
            best_rank = rank;
        }
    }
    return best;
}

bool plain_reference(std::string_view header) {
    const auto words = header_words(header);
    return words.size() == 1 && one_of(words.front(), {"reference", "ref", "no", "number", "num"});
}

std::optional<std::string_view> document_number(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    if (std::none_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    // A file's name ("receipt_2026_11_10.pdf") is where a document is kept, not its number.
    const auto dot = t.rfind('.');
    if (dot != t.npos && t.size() - dot >= 3 && t.size() - dot <= 5 &&
        std::all_of(t.begin() + static_cast<std::ptrdiff_t>(dot) + 1, t.end(),
                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
        return std::nullopt;
    return t;
}


LineMoney line_money(const std::vector<std::string>& header_words) {
    auto has = [&](std::initializer_list<std::string_view> list) {
        return std::any_of(header_words.begin(), header_words.end(), [&](const std::string& w) { return one_of(w, list); });
    };
    if (has({"line", "item", "lineitem"})) return LineMoney::lines;
    return LineMoney::figures;
}

namespace {

// Sums of figures written to the cent.
bool same_money(double a, double b) { return std::fabs(a - b) < 0.005; }

bool empty_cell(const std::vector<std::string>& cells, std::size_t column) {
    return column >= cells.size() || trim_unicode(cells[column]).empty();
}

}  // namespace

DocumentLines::DocumentLines(LineMoney money, DocumentShapes shapes) : money_(money), shapes_(std::move(shapes)) {
    for (auto column : shapes_.head_columns) tried_.push_back(Shape{.head_column = column});
    if (shapes_.blank_groups) tried_.push_back(Shape{});
    for (auto& shape : tried_) {
        shape.agrees.assign(shapes_.columns, 1);
        shape.varies.assign(shapes_.columns, 0);
    }
}

void DocumentLines::observe(const DocumentRow& row) {
    const std::size_t index = repeat_.size();
    repeat_.push_back(false);
    in_runs_.push_back(false);
    for (auto& shape : tried_) {
        if (!shape.holds) continue;
        shape.lines.push_back(false);
        shape.bare.push_back(false);
        observe_shape(shape, row, index);
        // A shape that does not hold is never the file's: what it kept goes.
        if (!shape.holds) shape = Shape{.head_column = shape.head_column, .holds = false};
    }

    const std::optional<std::string_view> number = row.blank ? std::nullopt : row.number;
    const bool stored = row.stored && row.amount;
    // A row left out for a reason of its own neither counts for the document nor ends it.
    if (!stored && number && in_run_ && *number == number_) return;
    if (!number || !in_run_ || *number != number_ || row.date != date_) {
        close_run();
        in_run_ = number.has_value();
        if (in_run_) {
            number_.assign(*number);
            date_.assign(row.date);
        }
    }
    if (!in_run_ || !stored) return;
    const auto& cells = *row.cells;
    if (!run_.empty()) {
        run_tax_ += row.tax;
        for (std::size_t c = 0; c < run_agrees_.size(); ++c)
            if (run_agrees_[c] && (c >= cells.size() || cells[c] != run_head_[c])) run_agrees_[c] = 0;
    } else {
        first_tax_ = row.tax;
        if (run_figures_kept_ && shapes_.columns <= kHeadFigureColumns) {
            if (run_agrees_.empty()) {
                run_agrees_.assign(shapes_.columns, 1);
                run_varies_.assign(shapes_.columns, 0);
                run_head_.assign(shapes_.columns, std::string());
            } else {
                for (std::size_t c = 0; c < shapes_.columns; ++c)
                    if (!run_varies_[c] && (c < cells.size() ? cells[c] : std::string()) != run_head_[c]) run_varies_[c] = 1;
            }
            std::vector<double> figures(shapes_.columns, std::nan(""));
            for (std::size_t c = 0; c < shapes_.columns; ++c) {
                run_head_[c] = c < cells.size() ? cells[c] : std::string();
                if (const auto figure = parse_amount(run_head_[c])) figures[c] = *figure;
            }
            run_figures_.push_back(std::move(figures));
        }
    }
    run_.emplace_back(index, *row.amount);
}

void DocumentLines::observe_shape(Shape& shape, const DocumentRow& row, std::size_t index) {
    if (row.blank) {
        close_group(shape);
        shape.in_group = false;
        return;
    }
    const auto& cells = *row.cells;
    const bool counts = row.stored || row.amountless;
    const bool head = shape.head_column ? !empty_cell(cells, *shape.head_column) : !shape.in_group && counts;
    if (head) {
        close_group(shape);
        if (!shape.holds) return;
        shape.previous_head.swap(shape.head);
        shape.head.assign(cells.begin(), cells.end());
        shape.head.resize(shapes_.columns);
        if (shape.heads > 0)
            for (std::size_t c = 0; c < shapes_.columns; ++c)
                if (!shape.varies[c] && shape.head[c] != shape.previous_head[c]) shape.varies[c] = 1;
        ++shape.heads;
        shape.in_group = true;
        shape.head_date.assign(row.date);
        shape.head_index = index;
        shape.head_amount = row.amount;
        shape.head_tax = row.tax;
        return;
    }
    if (!counts) return;
    // A line with no head above it, or of another date, is no line of a document: a few of them
    // do not unmake a structure the rest of the file holds to, and are left out, counted.
    if (!shape.in_group || row.date != shape.head_date) {
        ++shape.misfits;
        shape.lines[index] = true;
        return;
    }
    bool differs = cells.size() != shapes_.columns;
    for (std::size_t c = 0; c < shapes_.columns; ++c) {
        const bool same = c < cells.size() && cells[c] == shape.head[c];
        differs = differs || !same;
        if (shape.agrees[c] && (!same || empty_cell(cells, c))) shape.agrees[c] = 0;
    }
    // Between empty rows, a row the same as the one above it in every cell is a second one of it
    // (two equal purchases), not a line of a document: only the shape of a head row tells.
    if (!shape.head_column && !differs) {
        shape.holds = false;
        return;
    }
    if (row.amountless) {
        ++shape.amountless;
    } else {
        ++shape.with_amount;
        shape.sum += *row.amount;
        shape.tax += row.tax;
        shape.alike = shape.alike && shape.head_amount && *row.amount == *shape.head_amount;
        shape.one_way = shape.one_way && shape.head_amount && (*row.amount > 0) == (*shape.head_amount > 0);
        if (!shape.head_amount) shape.bare[index] = true;
    }
    shape.lines[index] = true;
}

void DocumentLines::close_group(Shape& shape) const {
    const std::size_t group_rows = 1 + shape.with_amount + shape.amountless;
    bool odd = false;
    if (shape.in_group && shape.with_amount > 0) {
        // Lines with amounts split the head's money or repeat it, or in a column of line money are
        // lines of their own; lines without are an order's items under its total. Both in one
        // group is no one document, nor is money both ways.
        const bool one = shape.amountless == 0 && shape.head_amount;
        bool total = false;
        if (one) {
            const double head = *shape.head_amount;
            const double tax = std::copysign(std::fabs(shape.tax), head);
            total = shape.alike || same_money(head, shape.sum) || same_money(head, shape.sum + tax);
        }
        // Lines that split the head may go both ways (an allocation and its reversal); lines of
        // their own figures go the head's way.
        if (total) {
            ++(shape.alike ? shape.repeating : shape.adding);
        } else if (one && money_ != LineMoney::whole && shape.one_way) {
            ++shape.own;
            shape.own_rows += group_rows;
        } else {
            odd = true;
            ++shape.odd;
            shape.odd_rows += group_rows;
        }
    }
    if (shape.in_group && shape.head_amount && (shape.with_amount > 0 || shape.head_tax != 0.0)) {
        const double head = *shape.head_amount;
        // An odd group's money both ways is summed with each line's tax as written, as a run of
        // one number's is.
        const double unsigned_tax = std::fabs(shape.tax) + std::fabs(shape.head_tax);
        const double tax = odd && !shape.one_way ? shape.tax + shape.head_tax : std::copysign(unsigned_tax, head);
        shape.sums.emplace_back(shape.head_index, head + shape.sum + tax);
        if (shapes_.columns <= kHeadFigureColumns) {
            std::vector<double> figures(shapes_.columns, std::nan(""));
            for (std::size_t c = 0; c < shapes_.columns; ++c)
                if (const auto figure = parse_amount(shape.head[c])) figures[c] = *figure;
            shape.head_figures.push_back(std::move(figures));
        }
    }
    if (shape.in_group && shape.with_amount + shape.amountless > 0) {
        ++shape.documents;
        shape.grouped_rows += group_rows;
    }
    shape.amountless = shape.with_amount = 0;
    shape.sum = shape.tax = 0.0;
    shape.alike = shape.one_way = true;
}

bool DocumentLines::line_money_in(const Shape& shape) const {
    if (money_ != LineMoney::figures) return money_ == LineMoney::lines;
    // Documents whose lines hold figures of their own hold line money, unless they are a few beside
    // documents whose lines add up to their head: then the column holds totals, and those few are
    // judged on their own (a receipt short of one allocation is still its deposit). Lines that
    // repeat their head's figure are totals too where enough documents add up (one in twenty, more
    // than line money gives by chance); else they are equal lines, each counted.
    const std::size_t totals = shape.adding * 20 >= shape.documents ? shape.adding + shape.repeating : shape.adding;
    return shape.own > 0 && shape.own * kMisfitsPer > totals;
}

bool DocumentLines::shape_found(const Shape& shape) const {
    if (!shape.holds || shape.heads < 2 || shape.documents == 0) return false;
    // Nearly every group fits: at most one line without its head, or one group whose money is no
    // one document's, in fifty documents that fit, and those groups are no longer than twice the
    // file's groups are on average (one group of most of the file's rows is no exception to its
    // structure).
    const bool own_odd = money_ == LineMoney::figures && !line_money_in(shape);
    const std::size_t odd = shape.odd + (own_odd ? shape.own : 0);
    const std::size_t odd_rows = shape.odd_rows + (own_odd ? shape.own_rows : 0);
    if ((shape.misfits + odd) * kMisfitsPer > shape.documents - odd) return false;
    if (odd_rows * shape.documents > 2 * odd * shape.grouped_rows) return false;
    // Groups between empty rows are documents only where several show it.
    if (!shape.head_column && shape.documents < 2) return false;
    // Lines of their own figures make each group one document of their sum only where every line
    // repeats its document's number: rows of other money merely standing together (a statement's
    // day between empty rows, a cheque and a card payment of one payee) are each their own.
    if (money_ == LineMoney::figures && line_money_in(shape)) {
        const auto number = shapes_.number_column;
        if (!number || *number >= shapes_.columns || !shape.agrees[*number] || !shape.varies[*number]) return false;
    }
    // The lines repeat what names their document, and that differs from one document to the next:
    // its number, its customer; not the account every row of the file is in.
    for (std::size_t c = 0; c < shapes_.columns; ++c) {
        if (std::find(shapes_.not_keys.begin(), shapes_.not_keys.end(), c) != shapes_.not_keys.end()) continue;
        if (shape.agrees[c] && shape.varies[c]) return true;
    }
    return false;
}

void DocumentLines::close_run() {
    // Money both ways under one number (a sale and the fee charged on it) is no one document's
    // lines: each row is its own.
    const bool one_way = std::all_of(run_.begin(), run_.end(), [](const auto& r) { return r.second > 0; }) ||
                         std::all_of(run_.begin(), run_.end(), [](const auto& r) { return r.second < 0; });
    if (run_.size() > 1 && !one_way) {
        // Lines and a reversal under one number (a credited line): in a column of line money, one
        // document of their sum, each line's tax as written; else (a sale and its fee) each row.
        double all = first_tax_ + run_tax_;
        for (const auto& r : run_) all += r.second;
        for (std::size_t i = 1; i < run_.size(); ++i) in_runs_[run_[i].first] = true;
        runs_.push_back(Run{.first = run_.front().first, .last = run_.back().first, .amount = run_.front().second,
                            .sum = std::round(all * 100.0) / 100.0, .document = false, .both_ways = true});
    }
    if (run_.size() > 1 && one_way) {
        const double first = run_.front().second;
        double rest = 0.0;
        bool alike = true;
        for (std::size_t i = 1; i < run_.size(); ++i) {
            rest += run_[i].second;
            alike = alike && run_[i].second == first;
            in_runs_[run_[i].first] = true;
        }
        // The lines' tax goes the way of their money.
        const double tax = std::copysign(std::fabs(run_tax_), first);
        const bool head = same_money(first, rest) || same_money(first, rest + tax);
        runs_.push_back(Run{.first = run_.front().first, .last = run_.back().first, .amount = first,
                            .sum = first + rest + tax + std::copysign(std::fabs(first_tax_), first),
                            .document = head || alike});
    } else if (run_.size() == 1 && first_tax_ != 0.0) {
        // A document of one line: its money and its tax, where the column holds line money.
        const double first = run_.front().second;
        taxed_singles_.emplace_back(run_.front().first, first + std::copysign(std::fabs(first_tax_), first));
    }
    if (!run_.empty() && run_figures_kept_) {
        const double first = run_.front().second;
        // The tax goes the way of the money; of money both ways, as each line writes it.
        const bool both_ways = std::any_of(run_.begin(), run_.end(), [&](const auto& r) { return (r.second > 0) != (first > 0); });
        double all = both_ways ? first_tax_ + run_tax_ : std::copysign(std::fabs(first_tax_) + std::fabs(run_tax_), first);
        for (const auto& r : run_) all += r.second;
        run_docs_.emplace_back(run_.front().first, all);
        if (run_docs_.size() > kHeadFigureDocuments || run_docs_.size() != run_figures_.size()) {
            run_figures_kept_ = false;
            run_docs_ = {};
            run_figures_ = {};
        }
    }
    run_.clear();
    run_tax_ = first_tax_ = 0.0;
    in_run_ = false;
}

void DocumentLines::finish() {
    close_run();
    for (auto& shape : tried_) {
        close_group(shape);
        shape.in_group = false;
    }
    // The file's structure, where it holds, tells every document: the rows under each head.
    for (std::size_t i = 0; i < tried_.size(); ++i) {
        const Shape& shape = tried_[i];
        if (!shape_found(shape)) continue;
        repeat_ = shape.lines;
        by_structure_ = true;
        structure_ = i;
        if (line_money_in(shape)) {
            totals_ = shape.sums;
            add_document_money(shape.head_figures, shape.agrees, shape.varies, shapes_, totals_);
            // Lines under a head without money are the only money of their group.
            for (std::size_t row = 0; row < repeat_.size(); ++row)
                if (shape.bare[row]) repeat_[row] = false;
        }
        return;
    }
    // A column of figures holds line money once one document's lines hold figures that neither
    // repeat nor split its first; a receipt's rows of other figures are payments of their own.
    const bool lines = money_ == LineMoney::lines ||
                       (money_ == LineMoney::figures && !shapes_.receipts &&
                        std::any_of(runs_.begin(), runs_.end(), [](const Run& r) { return !r.document && !r.both_ways; }));
    for (const auto& run : runs_) {
        if (!lines && !run.document) continue;
        for (std::size_t i = run.first + 1; i <= run.last; ++i)
            if (in_runs_[i]) repeat_[i] = true;
        const double total = lines ? run.sum : run.amount;
        if (total != run.amount) totals_.emplace_back(run.first, total);
    }
    if (lines) {
        totals_.insert(totals_.end(), taxed_singles_.begin(), taxed_singles_.end());
        std::sort(totals_.begin(), totals_.end());
        // Money each document carries once beside its lines, where the figures show it.
        if (run_figures_kept_ && !run_docs_.empty()) {
            auto docs = run_docs_;
            add_document_money(run_figures_, run_agrees_, run_varies_, shapes_, docs);
            if (docs != run_docs_) totals_ = std::move(docs);
        }
    }
}

void DocumentLines::add_document_money(const std::vector<std::vector<double>>& heads, const std::vector<char>& agrees,
                                       const std::vector<char>& varies, const DocumentShapes& shapes,
                                       std::vector<std::pair<std::size_t, double>>& totals_) {
    if (heads.size() != totals_.size() || heads.size() < 2) return;
    // The columns each document's lines repeat and the documents differ in, holding figures.
    std::vector<std::size_t> repeated;
    for (std::size_t c = 0; c < shapes.columns && c < agrees.size() && c < varies.size(); ++c) {
        if (!agrees[c] || !varies[c]) continue;
        if (std::find(shapes.not_keys.begin(), shapes.not_keys.end(), c) != shapes.not_keys.end()) continue;
        const auto read = std::count_if(heads.begin(), heads.end(), [&](const auto& h) { return !std::isnan(h[c]); });
        if (static_cast<std::size_t>(read) * 10 >= heads.size() * 9) repeated.push_back(c);
    }
    if (repeated.size() < 2 || repeated.size() > 12) return;
    const auto figure = [&](std::size_t d, std::size_t c) { return std::isnan(heads[d][c]) ? 0.0 : heads[d][c]; };
    // A whole column against the lines' sum plus one to three others, over the documents whose
    // whole is not 0 (an unpaid bill's Amount Paid).
    std::vector<std::size_t> best;
    for (const std::size_t whole : repeated) {
        std::vector<std::size_t> others;
        for (auto c : repeated)
            if (c != whole) others.push_back(c);
        const std::size_t n = others.size();
        for (std::size_t mask = 1; mask < (std::size_t{1} << n); ++mask) {
            if (std::popcount(mask) > 3) continue;
            std::size_t checked = 0, fits = 0, adds = 0;
            for (std::size_t d = 0; d < heads.size(); ++d) {
                if (figure(d, whole) == 0.0) continue;
                ++checked;
                double extra = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                    if (mask & (std::size_t{1} << i)) extra += figure(d, others[i]);
                if (same_money(figure(d, whole), totals_[d].second + extra)) {
                    ++fits;
                    adds += extra != 0.0;
                }
            }
            if (checked >= 2 && adds > 0 && fits * 20 >= checked * 19) {
                best.clear();
                for (std::size_t i = 0; i < n; ++i)
                    if (mask & (std::size_t{1} << i)) best.push_back(others[i]);
                break;
            }
        }
        if (!best.empty()) break;
    }
    for (std::size_t d = 0; d < heads.size(); ++d)
        for (auto c : best) totals_[d].second += figure(d, c);
}

bool DocumentLines::lines_repeat(std::size_t column) const {
    if (!by_structure_ || column >= shapes_.columns) return false;
    const Shape& shape = tried_[structure_];
    return shape.agrees[column] && shape.varies[column];
}

std::optional<double> DocumentLines::total(std::size_t index) const {
    const auto it = std::lower_bound(totals_.begin(), totals_.end(), std::pair<std::size_t, double>(index, -HUGE_VAL),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (it == totals_.end() || it->first != index) return std::nullopt;
    return it->second;
}

}  // namespace vantrel::import
