#pragma once
// Reading the date, amount and payment status cells of an imported row.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::import {

// How a column writes its year-last dates: 02/12/2026 is the 2nd of December read day first,
// the 12th of February read month first. Australian files write the day first.
enum class DateOrder { day_first, month_first };

// The date a cell holds, as "%Y-%m-%d", or nothing when it holds none. Read are the date part of
// an ISO date-time, year-first forms with "/", "-" or "." and year-last forms in `order` (a year of
// two digits is 20xx up to 69, 19xx from 70); a year-last date that is impossible in `order`
// (15/04/2024 month first) is read the other way. An English month name or its three-letter form
// may stand day first or month first ("10 Apr 26", "5-Mar-2024", "Apr 10, 2026"). A time of day
// after the date (a comma may stand before it; a zone such as "+10:00", "Z", "UTC" or "AEDT" may
// follow it) and a weekday in brackets are left out; any other text after it makes the cell no
// date ("2026-04-10xyz").
// Every reading must be a day of the calendar.
std::optional<std::string> normalize_date(std::string_view cell, DateOrder order);

// Whether the cell reads as another date day first than month first (02/12/2026 does; 15/04/2024,
// 2026-12-02 and text that is no date do not).
bool date_order_matters(std::string_view cell);

// What a column's year-last dates say about their order: month first when some second field is
// above 12 and no first field is, day first when a first field is. Where no field passes 12, the
// file's own sequence says: between neighbouring dates of one year the day steps while the month
// stays (a statement's 01/04/2024, 01/05/2024), so the field that changes alone more often is the
// day; day first when neither does more (Australian files write the day first).
class DateOrderEvidence {
public:
    void observe(std::string_view cell);
    // Once a first field above 12 is seen no later value can change the answer.
    bool settled() const { return first_above_12_; }
    DateOrder order() const {
        if (first_above_12_) return DateOrder::day_first;
        if (second_above_12_) return DateOrder::month_first;
        return second_steps_ > first_steps_ ? DateOrder::month_first : DateOrder::day_first;
    }
    // Whether the order was taken from the sequence (or the Australian default) rather than from a
    // field above 12, while some date seen reads as another day the other way: the owner is told.
    bool order_from_sequence() const { return !first_above_12_ && !second_above_12_ && two_ways_; }

private:
    bool first_above_12_ = false, second_above_12_ = false, two_ways_ = false;
    // The last year-last date seen, and how often between neighbours only the first field or only
    // the second changed.
    int last_first_ = 0, last_second_ = 0, last_year_ = 0;
    std::size_t first_steps_ = 0, second_steps_ = 0;
};

// Reads one row's cells of the columns in `evidence` (column index to what it has shown so far):
// the day/month order of a date column is decided by all of its values. False once the order of
// each is settled.
bool observe_dates(const std::vector<std::string>& row, std::map<std::size_t, DateOrderEvidence>& evidence);

// How normalisation reads the cells of the column mapped as the date.
struct DateColumn {
    DateOrder order = DateOrder::day_first;
    // A workbook keeps its date cells as serial day numbers (45292 is 2024-01-01).
    bool serial_days = false;
    // The order came from the dates' sequence, no field passing 12 (`order_from_sequence`).
    bool order_from_sequence = false;
};

// The date normalisation stores for a cell of that column, or nothing when the cell holds none.
std::optional<std::string> column_date(std::string_view cell, const DateColumn& column);

// The date of a spreadsheet serial day number (45292 is 2024-01-01; a fraction is the time of
// day), or nothing when the cell is not such a number.
std::optional<std::string> serial_day_date(std::string_view cell);

// Amounts beyond this size are no money a small business books: reading them would let a few rows
// make a total infinite.
inline constexpr double kMaxAmount = 1e12;

// A money amount with a currency sign before or after the figure, thousands separators, a sign
// that a blank may follow ("- 8.00"), accounting parentheses around the whole of it, or a bank's
// DR (money out) or CR (money in) mark after it; nothing when the text is not an amount, a
// currency sign stands inside the figure ("1$2"), a comma is no thousands separator ("1,2,3",
// "1.000,50"), a parenthesis stands alone ("5)") or the value is beyond `kMaxAmount` in size.
std::optional<double> parse_amount(std::string_view cell);

// How an amount cell says which way its money went: not at all ("8.99"), by a minus sign or
// accounting brackets, by an explicit plus sign ("+ 1,100.00"), or by a bank's CR or DR mark.
enum class AmountMark { none, minus, plus, credit, debit };
struct AmountCell {
    // As `parse_amount` reads it: below 0 for a minus, brackets or DR.
    double value = 0.0;
    AmountMark mark = AmountMark::none;
};
// The amount a cell holds, as `parse_amount` reads it, and the mark that says its direction.
std::optional<AmountCell> read_amount_cell(std::string_view cell);

// The number without its thousands separators, or nothing when a comma stands anywhere but
// between groups of digits of the whole part, every group after the first three digits long
// ("1,234.50" and "+12,345" read; "1,2,3", "1234,567" and "1.000,50" do not).
std::optional<std::string> without_thousands_separators(std::string_view number);

// Whether a payment status says the payment did not happen: it failed, was declined, voided,
// cancelled, deleted or dishonoured ("Failed", "Payment declined", "VOIDED", "Canceled"). A
// pending, unpaid, draft or refunded payment is none of these: it stays with its status.
bool payment_not_made(std::string_view status);

// A date without a year: a month's name and a day, either way round ("September 15", "15 Sep").
// No year can be stored for it.
bool is_yearless_date(std::string_view cell);

// An amount written with a decimal comma ("30,40", "-17,00", "1.234,56"): no amount here, where a
// comma only groups thousands.
bool is_decimal_comma(std::string_view cell);

// How many rows say how a file writes its money: a decimal comma shows on its first rows.
inline constexpr std::size_t kDecimalCommaRows = 2'000;

// Which column of a file writes its money with a decimal comma, read over its first
// `kDecimalCommaRows` rows: a column mapped as the amount that holds such a figure and none with a
// decimal point ("30,40" beside "12"), or, where the amount columns hold no figure with a decimal
// point at all (a terms code "30", a count proposed as the amount), another column whose filled cells are
// mostly such figures.
class DecimalCommaEvidence {
public:
    explicit DecimalCommaEvidence(std::vector<std::size_t> amount_columns);
    void observe(const std::vector<std::string>& row);
    struct Column {
        std::size_t index = 0;
        // Its first figure with a decimal comma, trimmed.
        std::string example;
    };
    std::optional<Column> found() const;

private:
    struct Counts {
        std::size_t filled = 0, commas = 0, points = 0;
        std::string example;
    };
    std::vector<std::size_t> amount_columns_;
    std::vector<Counts> columns_;
    std::size_t rows_ = 0;
};

}  // namespace vantrel::import
