#include "import/journal_lines.hpp"

#include <algorithm>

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

}  // namespace vantrel::import
