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

// The one way money moves in a column whose header names only that way; a header naming both
// ("Debit/Credit", "Deposits / Withdrawals") or neither names no way: such a column is signed.
enum class MoneyDirection { none, out, in };
MoneyDirection money_direction(std::string_view header);

// Whether amount columns are a bank's pair: one naming money out only, another money in only. Only
// then is the out column's money going out whatever the sign of its cells.
bool is_money_pair(const std::vector<std::string_view>& amount_headers);

// A value that identifies rather than names: one word holding a digit, "#" or "_" (a payment
// service's "cus_8f3k2x", an order's "#1001", a card terminal's "CUST1"), or digits without a
// letter (an account number). An email address is no id: it is how the customer is known.
bool is_id_shaped(std::string_view sample);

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
    // Every filled cell of the column holds one and the same value (an account's name, a card
    // terminal's device, the business itself), and more than one cell is filled.
    bool one_value = false;
};

// Leaves each role on one column: the one whose samples read as that role (dates, amounts; any
// sample for the others), then for the customer a header saying customer, client or buyer, then
// the most confident, then the leftmost; a running balance only when no other column is an
// amount. A column of one value is no customer. The others become "ignore". A pair of columns for
// money going out and coming in, each holding amounts, are both "amount", and no other column is.
// `workbook`: date cells may be serial day numbers.
void keep_one_column_per_role(std::vector<ColumnProposal>& proposals, bool workbook);

// A file without a header row names nothing: its description is the text column whose values
// vary most (the leftmost of equals), proposed as the service where no column is that yet.
void propose_description(std::vector<ColumnProposal>& proposals, bool workbook);

}  // namespace vantrel::import
