#include "import/document_lines.hpp"

#include <algorithm>
#include <initializer_list>

#include "import/column_roles.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

bool one_of(std::string_view word, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

const std::initializer_list<std::string_view> kDocumentWords = {"invoice", "inv", "receipt", "document", "doc"};
const std::initializer_list<std::string_view> kOrderWords = {"order"};
const std::initializer_list<std::string_view> kReferenceWords = {"reference", "ref"};
const std::initializer_list<std::string_view> kNumberWords = {"number", "no", "num", "nbr", "id"};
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
    if (names(kReferenceWords)) return 1;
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

std::optional<std::string_view> document_number(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    if (std::none_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return t;
}

void DocumentLines::observe(std::optional<std::string_view> number, std::string_view date, double amount,
                            bool stored) {
    const std::size_t index = repeat_.size();
    repeat_.push_back(false);
    if (!number || !in_run_ || *number != number_) {
        close_run();
        in_run_ = number.has_value();
        if (in_run_) {
            number_.assign(*number);
            run_start_ = index;
        }
    }
    if (!in_run_ || !stored) return;
    if (!counted_) {
        counted_ = true;
        date_.assign(date);
        amount_ = amount;
        return;
    }
    // Marked as it comes; unmarked again should a later line show the run is lines of their own.
    if (alike_ && date == date_ && amount == amount_) repeat_[index] = true;
    else alike_ = false;
}

void DocumentLines::close_run() {
    if (in_run_ && !alike_)
        std::fill(repeat_.begin() + static_cast<std::ptrdiff_t>(run_start_), repeat_.end(), false);
    in_run_ = false;
    counted_ = false;
    alike_ = true;
}

void DocumentLines::finish() { close_run(); }

}  // namespace vantrel::import
