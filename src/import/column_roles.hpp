#pragma once
// Proposing a role for each column of an imported table from its header and first values.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::import {

struct RoleGuess {
    std::string role;
    double confidence = 0.0;
};

// The non-empty cells of one column in the first `row_limit` rows, in row order.
std::vector<std::string> sample_column_values(const std::vector<std::vector<std::string>>& rows,
                                              std::size_t column, std::size_t row_limit);

// Header keywords first, then the shape of the samples; "ignore" with 0.3 when nothing fits.
RoleGuess detect_column_role(std::string_view header, const std::vector<std::string>& samples);

// How many samples contain a payment word (paid, unpaid, pending, ...), in any letter case.
std::size_t count_payment_status_values(const std::vector<std::string>& samples);

// Reads as a date under normalisation's own date rules (text forms only: a workbook's serial day
// numbers look like any other number, so they would make every money column a date).
bool is_date_like(std::string_view sample);

// A number once currency signs, a leading minus run and thousands separators are taken off.
bool is_number_like(std::string_view sample);

// Whether a header names money going out of the account ("Debit", "Withdrawals", "Money out",
// "Paid out") or coming in ("Credit", "Deposits", "Money in", "Paid in"): banks that write their
// amounts in two columns head them so.
bool names_money_out(std::string_view header);
bool names_money_in(std::string_view header);

// Whether a header names a running balance.
bool names_balance(std::string_view header);

// One column's proposal, as detection makes it.
struct ColumnProposal {
    std::string header;
    std::vector<std::string> samples;
    std::string role;
    double confidence = 0.0;
    // A role the owner chose before for this column set: kept as it is.
    bool remembered = false;
};

// Leaves each role on one column: the one whose samples read as that role (dates, amounts), then
// the most confident, then the leftmost; a running balance only when no other column is an
// amount. The others become "ignore". A pair of columns for money going out and coming in are both
// "amount", and no other column is. `workbook`: date cells may be serial day numbers.
void keep_one_column_per_role(std::vector<ColumnProposal>& proposals, bool workbook);

}  // namespace vantrel::import
