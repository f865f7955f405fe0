#include "import/cell_values.hpp"
#include "import/import_words.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>


#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

// One to `max` ASCII digits, as a number.
std::optional<int> digits(std::string_view piece, std::size_t min, std::size_t max) {
    if (piece.size() < min || piece.size() > max) return std::nullopt;
    int v = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "YYYY-MM-DD" of a year from 1 to 9999, written by hand: every row's date passes here, and
// formatting it took longer than reading it.
std::string iso_date(int y, unsigned m, unsigned d) {
    std::string out = "0000-00-00";
    auto put = [&](std::size_t end, unsigned value, std::size_t width) {
        for (std::size_t k = 0; k < width; ++k, value /= 10) out[end - k] = static_cast<char>('0' + value % 10);
    };
    put(3, static_cast<unsigned>(y), 4);
    put(6, m, 2);
    put(9, d, 2);
    return out;
}

std::optional<std::string> calendar_date(int y, int m, int d) {
    using namespace std::chrono;
    if (y < 1 || y > 9999) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    if (m < 1 || m > 12 || d < 1 || !date.ok()) return std::nullopt;
    return iso_date(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

// A date written with separators, split into its three numbers.
struct DateParts {
    int first = 0, second = 0, third = 0;
    bool year_first = false;
};

// A year of two digits is of this century up to 69 and of the last one from 70 on.
std::optional<int> year_digits(std::string_view piece) {
    if (auto y = digits(piece, 4, 4)) return y;
    if (auto y = digits(piece, 2, 2)) return *y + (*y < 70 ? 2000 : 1900);
    return std::nullopt;
}

std::optional<DateParts> date_parts(std::string_view t) {
    char separator = 0;
    for (char c : {'/', '-', '.'}) {
        if (t.find(c) != t.npos) {
            separator = c;
            break;
        }
    }
    if (!separator) return std::nullopt;
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const auto at = t.find(separator, start);
        pieces.push_back(t.substr(start, at == t.npos ? t.npos : at - start));
        if (at == t.npos) break;
        start = at + 1;
    }
    if (pieces.size() != 3) return std::nullopt;
    if (auto y = digits(pieces[0], 4, 4)) {
        auto m = digits(pieces[1], 1, 2), d = digits(pieces[2], 1, 2);
        if (!m || !d) return std::nullopt;
        return DateParts{*y, *m, *d, true};
    }
    auto a = digits(pieces[0], 1, 2), b = digits(pieces[1], 1, 2), y = year_digits(pieces[2]);
    if (!a || !b || !y) return std::nullopt;
    return DateParts{*a, *b, *y, false};
}

// A year-last date read in `order`, or the other way when only that gives a day of the calendar.
std::optional<std::string> year_last_date(const DateParts& p, DateOrder order) {
    const bool day_first = order == DateOrder::day_first;
    if (auto date = calendar_date(p.third, day_first ? p.second : p.first, day_first ? p.first : p.second)) return date;
    return calendar_date(p.third, day_first ? p.first : p.second, day_first ? p.second : p.first);
}

// An ISO date-time: ten bytes or more, four digits and then "-".
bool iso_form(std::string_view t) { return t.size() >= 10 && t[4] == '-' && digits(t.substr(0, 4), 4, 4); }

// Takes `min` to `max` ASCII digits off the front of `t`.
bool take_digits(std::string_view& t, std::size_t min, std::size_t max) {
    std::size_t n = 0;
    while (n < t.size() && n < max && t[n] >= '0' && t[n] <= '9') ++n;
    if (n < min) return false;
    t.remove_prefix(n);
    return true;
}

bool take_word(std::string_view& t, std::string_view word) {
    if (t.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if ((t[i] | 0x20) != word[i]) return false;
    t.remove_prefix(word.size());
    return true;
}

void skip_blanks(std::string_view& t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
}

// A time of day as exports write it after a date: "10:15", "10:15:00", "10:15:00.250", with
// "AM" or "PM", and a zone such as "Z", "+10:00", "+1000" or "UTC".
bool time_of_day(std::string_view t) {
    if (!take_digits(t, 1, 2) || !t.starts_with(':')) return false;
    t.remove_prefix(1);
    if (!take_digits(t, 2, 2)) return false;
    if (t.starts_with(':')) {
        t.remove_prefix(1);
        if (!take_digits(t, 2, 2)) return false;
        if (t.starts_with('.') || t.starts_with(',')) {
            t.remove_prefix(1);
            if (!take_digits(t, 1, 9)) return false;
        }
    }
    skip_blanks(t);
    if (take_word(t, "am") || take_word(t, "pm")) skip_blanks(t);
    if (take_word(t, "z")) return t.empty();
    if (take_word(t, "utc") || take_word(t, "gmt")) skip_blanks(t);
    if (t.starts_with('+') || t.starts_with('-')) {
        t.remove_prefix(1);
        if (!take_digits(t, 2, 2)) return false;
        if (t.starts_with(':')) t.remove_prefix(1);
        if (!t.empty() && !t.starts_with(' ') && !take_digits(t, 2, 2)) return false;
        skip_blanks(t);
    }
    // A zone by its capital letters: "AEDT", "AEST", "NZST".
    std::size_t letters = 0;
    while (letters < t.size() && t[letters] >= 'A' && t[letters] <= 'Z') ++letters;
    if (letters >= 3 && letters <= 5 && letters == t.size()) return true;
    return t.empty();
}

// A weekday in brackets at the end of the text ("(Tue)", "(Tuesday)"), taken off with the blanks
// before it.
std::string_view without_weekday(std::string_view t) {
    if (!t.ends_with(')')) return t;
    const std::size_t open = t.rfind('(');
    if (open == t.npos) return t;
    std::string word;
    for (char c : t.substr(open + 1, t.size() - open - 2)) word.push_back(static_cast<char>(c | 0x20));
    static constexpr std::string_view days[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    const bool weekday = std::any_of(std::begin(days), std::end(days), [&](std::string_view d) {
        return word.size() >= 3 && d.starts_with(word);
    });
    return weekday ? trim_unicode(t.substr(0, open)) : t;
}

// What follows the ten bytes of an ISO date: nothing, or a time of day after "T" or a blank.
bool iso_date_end(std::string_view rest) {
    if (rest.empty()) return true;
    if (rest[0] == 'T' || rest[0] == 't') return time_of_day(rest.substr(1));
    if (rest[0] == ',') rest.remove_prefix(1);
    if (rest.empty() || rest[0] != ' ') return false;
    skip_blanks(rest);
    return time_of_day(rest);
}

// The date without a time of day written after it ("05/03/2024 10:15", "10 Apr 2026 9:05 AM"):
// everything from the first word that starts with a digit and holds a ":", when the rest is a
// time of day. Other text after the date stays, so that the cell reads as no date.
std::string_view without_time(std::string_view t) {
    for (std::size_t at = 0; at < t.size();) {
        const std::size_t end = std::min(t.find(' ', at), t.size());
        const std::string_view word = t.substr(at, end - at);
        if (at > 0 && !word.empty() && word[0] >= '0' && word[0] <= '9' && word.find(':') != word.npos) {
            if (!time_of_day(t.substr(at))) return t;
            // "29/12/24, 13:56": the comma before the time goes with it.
            std::string_view date = trim_unicode(t.substr(0, at));
            if (date.ends_with(',')) date = trim_unicode(date.substr(0, date.size() - 1));
            return date;
        }
        at = end + 1;
    }
    return t;
}

// The month an English month name or its three-letter form names (any letter case), 1 to 12.
std::optional<int> month_named(std::string_view word) {
    static constexpr std::string_view names[] = {"january", "february", "march",     "april",   "may",      "june",
                                                 "july",    "august",   "september", "october", "november", "december"};
    std::string lower;
    for (char c : word) {
        if ((c | 0x20) < 'a' || (c | 0x20) > 'z') return std::nullopt;
        lower.push_back(static_cast<char>(c | 0x20));
    }
    if (lower == "sept") return 9;
    for (int m = 0; m < 12; ++m)
        if (lower == names[m] || (lower.size() == 3 && names[m].starts_with(lower))) return m + 1;
    return std::nullopt;
}

// A date with its month in words, day first or month first: "10 Apr 26", "5-Mar-2024",
// "10 April 2026", "March 5 2024", "Apr 10, 2026".
std::optional<std::string> named_month_date(std::string_view t) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < t.size();) {
        const std::size_t end = std::min(t.find_first_of(" ,-/.", at), t.size());
        if (end > at) words.push_back(t.substr(at, end - at));
        at = end + 1;
    }
    if (words.size() != 3) return std::nullopt;
    std::optional<int> month = month_named(words[1]);
    std::string_view day = words[0];
    if (!month) {
        month = month_named(words[0]);
        day = words[1];
    }
    const auto d = digits(day, 1, 2);
    const auto y = year_digits(words[2]);
    if (!month || !d || !y) return std::nullopt;
    return calendar_date(*y, *month, *d);
}

}  // namespace

std::optional<std::string> normalize_date(std::string_view cell, DateOrder order) {
    std::string_view t = without_weekday(trim_unicode(cell));
    if (iso_form(t)) {
        // The date part of 2024-03-05T10:00:00.
        auto y = digits(t.substr(0, 4), 4, 4), m = digits(t.substr(5, 2), 2, 2), d = digits(t.substr(8, 2), 2, 2);
        if (!y || t[7] != '-' || !m || !d || !iso_date_end(t.substr(10))) return std::nullopt;
        return calendar_date(*y, *m, *d);
    }
    t = without_time(t);
    if (std::any_of(t.begin(), t.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }))
        return named_month_date(t);
    const auto parts = date_parts(t);
    if (!parts) return std::nullopt;
    if (parts->year_first) return calendar_date(parts->first, parts->second, parts->third);
    return year_last_date(*parts, order);
}

bool date_order_matters(std::string_view cell) {
    return normalize_date(cell, DateOrder::day_first) != normalize_date(cell, DateOrder::month_first);
}

void DateOrderEvidence::observe(std::string_view cell) {
    const std::string_view t = without_weekday(trim_unicode(cell));
    if (iso_form(t)) return;
    const auto parts = date_parts(without_time(t));
    // Only what reads as a date in one order or the other says anything about the order.
    if (!parts || parts->year_first || !year_last_date(*parts, DateOrder::day_first)) return;
    if (parts->first > 12) first_above_12_ = true;
    if (parts->second > 12) second_above_12_ = true;
    if (parts->first != parts->second) two_ways_ = true;
    if (last_year_ == parts->third) {
        if (parts->first != last_first_ && parts->second == last_second_) ++first_steps_;
        if (parts->second != last_second_ && parts->first == last_first_) ++second_steps_;
    }
    last_first_ = parts->first;
    last_second_ = parts->second;
    last_year_ = parts->third;
}

bool observe_dates(const std::vector<std::string>& row, std::map<std::size_t, DateOrderEvidence>& evidence) {
    bool open = false;
    for (auto& [column, e] : evidence) {
        if (e.settled()) continue;
        if (column < row.size()) e.observe(row[column]);
        open = open || !e.settled();
    }
    return open;
}

std::optional<std::string> column_date(std::string_view cell, const DateColumn& column) {
    if (column.serial_days) {
        if (auto date = serial_day_date(cell)) return date;
    }
    return normalize_date(cell, column.order);
}

std::optional<std::string> serial_day_date(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    std::size_t i = 0;
    std::int64_t days = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i < 8) days = days * 10 + (t[i++] - '0');
    if (i == 0) return std::nullopt;
    if (i < t.size() && t[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == fraction) return std::nullopt;
    }
    // Day 1 is 1900-01-01 and day 2958465 is 9999-12-31. The spreadsheet counts a 29 February
    // 1900 (day 60) that never was; from day 61 on the count runs from 1899-12-30.
    if (i != t.size() || days < 1 || days > 2958465 || days == 60) return std::nullopt;
    using namespace std::chrono;
    const sys_days base = days < 60 ? sys_days{year{1899} / December / 31} : sys_days{year{1899} / December / 30};
    const year_month_day date{base + std::chrono::days{days}};
    return iso_date(static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::optional<std::string> without_thousands_separators(std::string_view number) {
    if (number.find(',') == number.npos) return std::string(number);
    const std::size_t sign = number.starts_with('+') || number.starts_with('-') ? 1 : 0;
    std::size_t whole_end = number.find_first_not_of("0123456789,", sign);
    if (whole_end == number.npos) whole_end = number.size();
    // A comma in the fraction or the exponent separates nothing.
    if (number.find(',', whole_end) != number.npos) return std::nullopt;
    std::string plain(number.substr(0, sign));
    plain.reserve(number.size());
    std::size_t group = 0;
    bool first = true;
    for (std::size_t i = sign; i <= whole_end; ++i) {
        if (i == whole_end || number[i] == ',') {
            if (first ? group < 1 || group > 3 : group != 3) return std::nullopt;
            first = false;
            group = 0;
            continue;
        }
        plain.push_back(number[i]);
        ++group;
    }
    plain.append(number.substr(whole_end));
    return plain;
}

namespace {

// Takes one currency sign ("$", "A$", "£", "€") or code ("AUD", set off from the figure by a blank
// or standing against its digits) off the front of `t`, or off its end when `at_end`.
bool take_currency(std::string_view& t, bool at_end) {
    // No sign or code ends in a digit: most figures are told at once.
    if (t.empty()) return false;
    if (const char edge = at_end ? t.back() : t.front(); (edge >= '0' && edge <= '9') || edge == '.') return false;
    auto take = [&](std::size_t size) {
        at_end ? t.remove_suffix(size) : t.remove_prefix(size);
        t = trim_unicode(t);
        return true;
    };
    for (std::string_view sign : kCurrencySigns)
        if (at_end ? t.ends_with(sign) : t.starts_with(sign)) return take(sign.size());
    for (std::string_view code : kCurrencyCodes) {
        if (t.size() <= code.size()) continue;
        const std::string_view part = at_end ? t.substr(t.size() - code.size()) : t.substr(0, code.size());
        const char beside = at_end ? t[t.size() - code.size() - 1] : t[code.size()];
        const bool apart = beside == ' ' || (beside >= '0' && beside <= '9') || beside == '.';
        if (apart && std::equal(part.begin(), part.end(), code.begin(),
                                [](char a, char b) { return (a & ~0x20) == b; }))
            return take(code.size());
    }
    return false;
}

// Takes a bank's DR or CR mark (`kAmountMarks`, any letter case) off the end of `t`.
std::optional<BalanceImpact> take_debit_credit(std::string_view& t) {
    if (t.size() < 3) return std::nullopt;
    const auto mark = amount_mark(t.substr(t.size() - 2));
    if (!mark) return std::nullopt;
    const char before = t[t.size() - 3];
    // "5.00DR", "5.00 DR", "$5 CR": the mark follows the figure or a blank, never a letter.
    if (!(before == ' ' || before == '$' || (before >= '0' && before <= '9') || before == '.')) return std::nullopt;
    t = trim_unicode(t.substr(0, t.size() - 2));
    return mark;
}

}  // namespace

std::optional<double> parse_amount(std::string_view cell) {
    const auto amount = read_amount_cell(cell);
    if (!amount) return std::nullopt;
    return amount->value;
}

std::optional<AmountCell> read_amount_cell(std::string_view cell) {
    std::string_view t = trim_unicode(cell);
    // The parts of an amount, in the order they may stand: a currency sign, accounting brackets
    // around the rest, a sign (a blank may follow it), a currency sign, the figure, a currency
    // sign, a DR or CR mark. A currency sign stands once, before or after the figure, never
    // inside it: "1$2" is no amount.
    const auto mark = take_debit_credit(t);
    bool currency = take_currency(t, false);
    const bool bracketed = t.size() >= 2 && t.front() == '(' && t.back() == ')';
    if (bracketed) {
        t = trim_unicode(t.substr(1, t.size() - 2));
        if (!currency) currency = take_currency(t, false);
    }
    bool negative = bracketed;
    bool signed_figure = false;
    if (t.starts_with('+') || t.starts_with('-')) {
        // A sign inside brackets says the direction twice.
        if (bracketed) return std::nullopt;
        negative = t.front() == '-';
        signed_figure = true;
        t = trim_unicode(t.substr(1));
        if (!currency) currency = take_currency(t, false);
    }
    if (!currency) currency = take_currency(t, true);
    // A DR or CR mark is the direction; a sign or brackets beside it would say it again.
    if (mark && (bracketed || signed_figure)) return std::nullopt;
    if (t.empty() || t.front() == '+' || t.front() == '-') return std::nullopt;
    if (t.find_first_of("()$") != t.npos || t.find("\xC2\xA3") != t.npos || t.find("\xE2\x82\xAC") != t.npos)
        return std::nullopt;
    auto plain = without_thousands_separators(t);
    if (!plain) return std::nullopt;
    auto value = parse_float(*plain);
    // Infinity, not-a-number and amounts beyond any business's books would poison every total.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > kMaxAmount) return std::nullopt;
    const bool out = negative || mark == BalanceImpact::out;
    if (out) *value = -*value;
    AmountMark said = AmountMark::none;
    if (mark) said = *mark == BalanceImpact::out ? AmountMark::debit : AmountMark::credit;
    else if (signed_figure || bracketed) said = negative ? AmountMark::minus : AmountMark::plus;
    return AmountCell{.value = *value, .mark = said};
}

bool payment_not_made(std::string_view status) { return payment_meaning(status) == PaymentMeaning::not_made; }

bool is_yearless_date(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    if (t.size() > 20) return false;
    // Two words: a month's name and a day, either way round ("September 15", "15 Sep", "Sep 15,").
    const auto blank = t.find(' ');
    if (blank == t.npos) return false;
    std::string_view a = t.substr(0, blank), b = trim_unicode(t.substr(blank + 1));
    if (b.ends_with(',')) b.remove_suffix(1);
    if (a.ends_with(',')) a.remove_suffix(1);
    auto day = [](std::string_view w) {
        if (w.empty() || w.size() > 2 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int d = std::stoi(std::string(w));
        return d >= 1 && d <= 31;
    };
    return (month_named(a) && day(b)) || (day(a) && month_named(b));
}

bool is_decimal_comma(std::string_view cell) {
    std::string_view t = trim_unicode(cell);
    // A sign and a currency sign or code either way round: "-€30,40", "€ -30,40", "30,40 EUR".
    const auto take_sign = [&] {
        if (t.starts_with('-') || t.starts_with('+')) t = trim_unicode(t.substr(1));
    };
    take_sign();
    take_currency(t, false);
    take_currency(t, true);
    take_sign();
    const auto comma = t.find(',');
    if (comma == t.npos || comma == 0 || t.size() - comma - 1 != 2) return false;
    const auto digits = [](std::string_view w) {
        return std::all_of(w.begin(), w.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    };
    return digits(t.substr(0, comma)) && digits(t.substr(comma + 1)) && !parse_amount(cell);
}

}  // namespace vantrel::import

namespace vantrel::import {

DecimalCommaEvidence::DecimalCommaEvidence(std::vector<std::size_t> amount_columns)
    : amount_columns_(std::move(amount_columns)) {}

void DecimalCommaEvidence::observe(const std::vector<std::string>& row) {
    if (rows_ == kDecimalCommaRows) return;
    ++rows_;
    if (columns_.size() < row.size()) columns_.resize(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
        const std::string_view cell = row[c];
        if (cell.empty()) continue;
        auto& column = columns_[c];
        ++column.filled;
        // Only a cell with a comma or a point can be either; most cells are told by two searches.
        const bool comma = cell.find(',') != cell.npos;
        if (comma && is_decimal_comma(cell)) {
            if (column.commas++ == 0) column.example = std::string(trim_unicode(cell));
        } else if (cell.find('.') != cell.npos && parse_amount(cell)) {
            ++column.points;
        }
    }
}

std::optional<DecimalCommaEvidence::Column> DecimalCommaEvidence::found() const {
    const auto at = [&](std::size_t c) { return c < columns_.size() ? columns_[c] : Counts{}; };
    std::size_t points = 0;
    for (auto c : amount_columns_) {
        const auto counts = at(c);
        if (counts.commas > 0 && counts.points == 0) return Column{c, counts.example};
        points += counts.points;
    }
    // The amount holds no figure with a decimal point (a terms code, a count) where another column
    // writes most of its figures with a decimal comma: that column holds the money.
    if (points > 0) return std::nullopt;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const auto& counts = columns_[c];
        if (counts.commas > 0 && counts.points == 0 && counts.commas * 2 > counts.filled)
            return Column{c, counts.example};
    }
    return std::nullopt;
}

}  // namespace vantrel::import
