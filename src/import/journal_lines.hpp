#pragma once
// A double-entry journal: an accounting package's export of every entry as its debit and credit
// lines, each booked to one account. A sale is there on its income account and again on a
// balance-sheet account (a receivable, the bank, the tax owed), so stored row by row it would
// count every sale and bill twice, and no mapping keeps only the income and expense lines. It is
// told by a column whose header names the account and whose cells name each line's class of
// account, balance-sheet classes among income and expenses ("Account Group": Asset, Liability,
// Equity, Income, Expense).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::import {

class JournalEvidence {
public:
    explicit JournalEvidence(const std::vector<std::string>& columns);

    // Whether a column may still show a journal: none can without a header naming the account,
    // nor once each such column holds a cell that names no class.
    bool open() const;
    // The next row.
    void observe(const std::vector<std::string>& row);

    struct Journal {
        // The column of account classes.
        std::size_t column = 0;
        // One of its balance-sheet classes, as the file writes it.
        std::string balance_sheet_class;
    };
    // The journal the rows seen show, or none.
    std::optional<Journal> journal() const;

private:
    struct Candidate {
        std::size_t index = 0;
        std::size_t filled = 0;
        bool other = false;  // a filled cell names no class
        bool income_or_expense = false;
        std::string balance_sheet_class;
    };
    std::vector<Candidate> candidates_;
};

}  // namespace vantrel::import
