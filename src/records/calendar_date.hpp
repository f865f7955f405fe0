#pragma once
// Calendar dates as records carry them: "%Y-%m-%d" text. Commands that take dates from the page
// read them here, so a day the calendar lacks is refused by every command alike.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"

namespace vantrel {

// "%Y-%m-%d" with a four-digit year.
std::string format_calendar_date(std::chrono::sys_days day);

// A "%Y-%m-%d" text (year of up to four digits, month and day of one or two, nothing after) that
// names a real date.
std::optional<std::chrono::sys_days> parse_calendar_date(std::string_view text);

// A date given to a command: the day, and its text as stored (four-digit year, two-digit month
// and day, so stored dates sort and group by their text).
struct GivenDate {
    std::chrono::sys_days day;
    std::string text;
};

// The years a date the owner gives may fall in: wide enough for any start, pay or expiry date a
// business has, narrow enough that a slip of the keys (0001, 9999) is caught rather than stored.
inline constexpr int kEarliestGivenYear = 1900;
inline constexpr int kLatestGivenYear = 2100;

// Refuses a text that names no day with "The {label} is not a date" ("The payment date is not a
// date"): "2025-02-31", "not a date" and the empty text alike; and a day outside the years above
// with "The {label} must fall in a year from 1900 to 2100".
Result<GivenDate> read_given_date(std::string_view text, std::string_view label);

}  // namespace vantrel
