#include "import/document_lines.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

void DocumentLines::observe(std::optional<std::string_view> number, std::string_view date, double amount,
                            bool stored, double tax) {
    const std::size_t index = repeat_.size();
    repeat_.push_back(false);
    // A row left out for a reason of its own neither counts for the document nor ends it.
    if (!stored && number && in_run_ && *number == number_) return;
    if (!number || !in_run_ || *number != number_ || date != date_) {
        close_run();
        in_run_ = number.has_value();
        if (in_run_) {
            number_.assign(*number);
            date_.assign(date);
        }
    }
    if (!in_run_ || !stored) return;
    if (!run_.empty()) run_tax_ += tax;
    else first_tax_ = tax;
    run_.emplace_back(index, amount);
}

void DocumentLines::close_run() {
    // Money both ways under one number (a sale and the fee charged on it) is no one document's
    // lines: each row is its own.
    const bool one_way = std::all_of(run_.begin(), run_.end(), [](const auto& r) { return r.second > 0; }) ||
                         std::all_of(run_.begin(), run_.end(), [](const auto& r) { return r.second < 0; });
    if (run_.size() > 1 && one_way) {
        double first = run_.front().second, rest = 0.0, all = 0.0;
        bool alike = true;
        for (std::size_t i = 0; i < run_.size(); ++i) {
            all += run_[i].second;
            if (i > 0) rest += run_[i].second;
            alike = alike && run_[i].second == first;
        }
        // Cents: sums of figures written to the cent. The lines' tax goes the way of their money.
        const double tax = std::copysign(std::fabs(run_tax_), first);
        const bool head = std::fabs(first - rest) < 0.005 || std::fabs(first - (rest + tax)) < 0.005;
        const double total =
            line_amounts_ || !(head || alike) ? all + tax + std::copysign(std::fabs(first_tax_), first) : first;
        for (std::size_t i = 1; i < run_.size(); ++i) repeat_[run_[i].first] = true;
        if (total != first) totals_.emplace_back(run_.front().first, total);
    } else if (run_.size() == 1 && line_amounts_ && first_tax_ != 0.0) {
        // A document of one line: its money and its tax.
        const double first = run_.front().second;
        totals_.emplace_back(run_.front().first, first + std::copysign(std::fabs(first_tax_), first));
    }
    run_.clear();
    run_tax_ = first_tax_ = 0.0;
    in_run_ = false;
}

void DocumentLines::finish() { close_run(); }

std::optional<double> DocumentLines::total(std::size_t index) const {
    const auto it = std::lower_bound(totals_.begin(), totals_.end(), std::pair<std::size_t, double>(index, -HUGE_VAL),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (it == totals_.end() || it->first != index) return std::nullopt;
    return it->second;
}

}  // namespace vantrel::import
