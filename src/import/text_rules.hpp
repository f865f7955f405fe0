#pragma once
// Text rules shared by column detection and normalisation: Unicode lower-casing and trimming,
// the float syntax amounts are read with, and the key of a set of column names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::import {

// Full Unicode lower-casing (İ becomes i followed by a combining dot, a word-final Σ becomes ς).
// Bytes that are not valid UTF-8 are kept as they are.
std::string lower_case(std::string_view text);

// Removes leading and trailing Unicode white space (the White_Space property).
std::string_view trim_unicode(std::string_view text);

// Reads the whole of `text` as a 64-bit float: an optional sign, digits with an optional decimal
// point and fraction (at least one digit), an optional exponent; or inf, infinity or nan in any
// letter case with an optional sign. Out-of-range values read as infinity or zero, as strtod does.
std::optional<double> parse_float(std::string_view text);

// The key of a set of column names, whatever their order: SipHash-1-3 with a zero key over the
// sorted names joined by "|" and one 0xFF byte, as lower-case hexadecimal without leading zeros.
// Remembered mappings are stored under it, so it must never change.
std::string column_hash(const std::vector<std::string>& names);

}  // namespace vantrel::import
