#pragma once
// A double-entry journal: an accounting package's export of every entry as its debit and credit
// lines, each booked to one account. A sale is there on its income account and again on a
// balance-sheet account (a receivable, the bank, the tax owed), so stored row by row it would
// count every sale and bill twice, and no mapping keeps only the income and expense lines. It is
// told by a column whose header names the account and whose cells name each line's class of
// account, balance-sheet classes among income and expenses ("Account Group": Asset, Liability,
// Equity, Income, Expense), or by its balance: rows grouped by an entry (a journal number on each
// of its lines, or a head row before them) whose signed amounts, or debits and credits, come to
// nothing in every entry, whatever the account column names ("Cash", "Wages & Salaries").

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

// Entries that balance: the columns that say so, for the owner to see.
struct BalancedEntries {
    // The column numbering the entries; none where a row without figures heads each entry.
    std::optional<std::size_t> entry_column;
    // The signed amount, or the debit and the credit.
    std::size_t amount = 0;
    std::optional<std::size_t> credit;
};

// Whether the rows (the file's first, in order; `cut` when more follow, so the last entry may be
// incomplete) are entries that each come to nothing: at least two entries of two or more figures,
// and no entry, of any length, left over.
std::optional<BalancedEntries> balanced_entries(const std::vector<std::vector<std::string>>& rows,
                                                std::size_t columns, bool cut);

}  // namespace vantrel::import
