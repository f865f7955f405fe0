#pragma once
// Proposing a role for each column of an imported table from its header and first values.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "import/import_words.hpp"

#include "import/mapping_rules.hpp"

namespace vantrel::import {

struct RoleGuess {
    std::string role;
    double confidence = 0.0;
};

// The non-empty cells of one column in the first `row_limit` rows, in row order.
std::vector<std::string> sample_column_values(const std::vector<std::vector<std::string>>& rows,
                                              std::size_t column, std::size_t row_limit);

// What one column's filled cells look like, gathered cell by cell over a bounded number of rows:
// the share that reads as dates or amounts, zeros, ids, true/false flags, payment words and how
// many distinct values there are (counted up to a cap).
struct ColumnEvidence {
    std::size_t rows = 0;    // rows looked at
    std::size_t filled = 0;  // of them, cells holding more than white space
    std::size_t dates = 0, amounts = 0, zeros = 0, ids = 0, flags = 0, payment_words = 0, emails = 0,
                placeholders = 0, text = 0;
    // Cells that say which way a row's money went, or that none did ("CR", "Debit", "Memo"):
    // normalisation reads a column of nothing else, where no role reads it, as each row's direction.
    std::size_t direction_marks = 0;
    // Of the rest, cells that are dates normalisation cannot read (without a year, "September 15";
    // with a month named in another language, "24 lug 2024"), and amounts written with a decimal
    // comma ("30,40"): what the column is, though normalisation cannot read it.
    std::size_t unread_dates = 0, decimal_commas = 0;
    // Of the text, cells that read as words (a name, a merchant's text) rather than a short code
    // ("FT", "DEP", "BP").
    std::size_t words = 0;
    // The column holds a workbook's date cells: the sheet formats them as dates, and their text is
    // the serial day number (45292 is 2024-01-01). Elsewhere a number is never read as a date.
    bool date_cells = false;
    // Lower-cased, trimmed values, at most kDistinctCap of them.
    std::unordered_set<std::string> values;
    bool more_values = false;  // more distinct values than the cap
    // Row by row, for the first kFigureRows rows: whether the cell holds a figure other than zero.
    // Two money columns that seldom both have a figure on a row are money out and money in.
    std::vector<bool> figure_rows;
    // Row by row, for the same rows: whether the cell is filled. Columns filled on the same rows
    // only (an order's total, status and date on its first line) are the head of each document.
    std::vector<bool> filled_rows;
    // Row by row, for the same rows: the figure in cents, 0 for a blank cell, kNoFigure for text.
    // Which columns add up to which, row by row, is read from them.
    std::vector<long long> cents;
    static constexpr long long kNoFigure = std::numeric_limits<long long>::min();

    static constexpr std::size_t kDistinctCap = 256;
    static constexpr std::size_t kFigureRows = 2'000;

    void observe(std::string_view cell);
    // The share of filled cells counted in `n`; 0 without filled cells.
    double share(std::size_t n) const;
    std::size_t distinct() const { return values.size() + (more_values ? 1 : 0); }
    // Every filled cell holds one and the same value, and more than one cell is filled.
    bool one_value() const { return filled > 1 && distinct() == 1; }
    // Nothing but placeholders such as "None", "N/A" or "-".
    bool only_placeholders() const { return filled > 0 && placeholders == filled; }
    bool only_direction_marks() const { return filled > 0 && direction_marks == filled; }
};

ColumnEvidence evidence_of(const std::vector<std::string>& samples);


// Header words first (the last word, the head, before the words that modify it), then the shape
// of the values; "ignore" with 0.3 when nothing fits. A role the values contradict is not
// proposed: no amount of true/false flags, no customer of ids, no date of words.
RoleGuess detect_column_role(std::string_view header, const std::vector<std::string>& samples);
RoleGuess detect_column_role(std::string_view header, const ColumnEvidence& evidence);

// How many samples contain a payment word (paid, unpaid, pending, ...), in any letter case.
std::size_t count_payment_status_values(const std::vector<std::string>& samples);

// Reads as a date under normalisation's own date rules (text forms only: a workbook's serial day
// numbers look like any other number, so they would make every money column a date; only the
// sheet's own date format says a number is one).
bool is_date_like(std::string_view sample);

// A number once currency signs, a leading minus run and thousands separators are taken off.
bool is_number_like(std::string_view sample);

// A value that identifies rather than names: one word holding a digit, "#" or "_" (a payment
// service's "cus_8f3k2x", an order's "#1001", a card terminal's "CUST1"), or digits without a
// letter (an account number). An email address is no id: it is how the customer is known.
bool is_id_shaped(std::string_view sample);

// Whether a header names a count or a number that is no money ("Quantity", "quantity-purchased",
// "Hours", "Order ID"): its figures are never where a row's money stands.
bool names_count(std::string_view header);

// Whether a header names a running balance.
bool names_balance(std::string_view header);

// Whether a header names the money a sale gave back ("Refunded Amount", "amount_refunded",
// "Refunds", "Total Refunded"), by the refund words of the import's vocabulary; not when or why it
// was given back ("Refund Date", "Refund Reason"). No role reads such a column: normalisation
// reads it beside the amount, so detection proposes it as none.
bool names_refunded_amount(std::string_view header);

// Whether a header names when a refund was made ("Refund Date", "Refunded at", "refund_date_utc").
bool names_refund_date(std::string_view header);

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
    // The column's cells over more rows than the samples; taken from the samples when empty.
    ColumnEvidence evidence;
};

// Leaves each role on one column, chosen by what its header names and then by the evidence of
// its values, never by position alone: for the date, a well-filled transaction, invoice or order
// date over a due, shipped or updated one; for the amount, non-zero figures, then a column whose
// header names money over one that only holds numbers, then a whole (total, amount, gross) over a
// part (tax, shipping, fee, price), a running balance last; for the customer, a header saying
// customer, client or buyer over name, contact, company or account; for the description, values
// that read as words over short codes, then the header. A column of one value is no customer
// unless its header says customer, client or buyer, and no description. The others become
// "ignore"; a winner its runner-up equals is proposed less sure. A column naming money going out
// and one naming money coming in, each holding amounts and seldom both a figure on one row, are
// both "amount", and no other column is.
void keep_one_column_per_role(std::vector<ColumnProposal>& proposals);

// Where the file's columns add up row by row (value - discount + shipping = net + fees) and the one
// amount proposed stands on neither side but above them on some rows, it holds money the business
// never had (sales tax a marketplace collects and pays to the states itself): the net, the larger
// of the two that make up the sum, is proposed instead.
void propose_money_kept(std::vector<ColumnProposal>& proposals);

// Where no header names a description (a file without a header row names nothing), the text
// column whose values read as words and vary most is proposed as the service; none where a column
// is that already. A column whose header names something else (an address, an email, a code) is
// none.
void propose_description(std::vector<ColumnProposal>& proposals);

}  // namespace vantrel::import
