#pragma once
// Reading the date and amount cells of an imported row.

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::import {

// Brings common date forms to "%Y-%m-%d": the date part of an ISO date-time, year-first and
// year-last forms with "/", "-" or "." (year-last is month-first unless the first piece can only be
// a day). Anything else comes back trimmed and otherwise unchanged.
std::string normalize_date(std::string_view cell);

// The date of a spreadsheet serial day number (45292 is 2024-01-01; a fraction is the time of
// day), or nothing when the cell is not such a number.
std::optional<std::string> serial_day_date(std::string_view cell);

// A money amount with currency signs, thousands separators and accounting parentheses; nothing
// when the text is not an amount or its value is not finite.
std::optional<double> parse_amount(std::string_view cell);

}  // namespace vantrel::import
