/*
 * Turns a typed spreadsheet cell into text, picking the form by the alternative the variant holds.
 * Whole numbers go through integer formatting and other doubles through shortest fixed notation,
 * so no exponent appears. A separate check tells when a number's stored text already has that
 * form, and another maps stored error codes to the kinds whose names are written out. The
 * functions share no state.
 */
#include "import/cell_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel::import {

namespace {

std::string_view error_name(CellError e) {
    switch (e) {
    case CellError::Div0: return "Div0";
    case CellError::NA: return "NA";
    case CellError::Name: return "Name";
    case CellError::Null: return "Null";
    case CellError::Num: return "Num";
    case CellError::Ref: return "Ref";
    case CellError::Value: return "Value";
    case CellError::GettingData: return "GettingData";
    }
    return "Value";
}

// Conversion to a signed 64-bit integer that saturates at the limits and turns NaN into 0.
std::int64_t saturating_int64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 itself does not fit, and casting an out-of-range double is undefined, so both limits
    // are handled before the cast.
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::string integer_text(std::int64_t value) {
    // The longest value, "-9223372036854775808", takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Fixed notation with the fewest digits that read back as the same double; wide enough for
// 1.7976931348623157e308 written out in full.
std::string shortest_fixed(double value) {
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (r.ec != std::errc{}) return "0";
    return std::string(buffer, r.ptr);
}

}  // namespace

std::string number_text(double value) {
    const std::int64_t whole = saturating_int64(value);
    // NaN became 0 and fails the equality. 2^63 saturates to the maximum, which rounds back to
    // 2^63 and would pass, hence the last test. Negative zero equals 0 and gives "0".
    if (static_cast<double>(whole) == value && std::isfinite(value) &&
        whole != std::numeric_limits<std::int64_t>::max())
        return integer_text(whole);
    return shortest_fixed(value);
}

bool is_number_text(std::string_view text) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t int_start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const std::size_t int_digits = i - int_start;
    // An empty integer part stops here, so the next line can index the text.
    if (int_digits == 0 || (int_digits > 1 && text[int_start] == '0')) return false;
    // A lone leading zero is not a significant digit.
    std::size_t significant = text[int_start] == '0' ? 0 : int_digits;
    if (i == text.size()) return significant > 0 ? significant <= 15 : int_start == 0;  // "0", never "-0"
    if (text[i] != '.') return false;
    const std::size_t frac_start = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i != text.size() || i == frac_start || text.back() == '0') return false;
    if (significant > 0) {
        // "12.345" counts 2 + 3 = 5 digits.
        significant += i - frac_start;
    } else {
        std::size_t first = frac_start;
        while (text[first] == '0') ++first;  // the last digit is not zero, so this stops
        // For "0.00123" the count starts at the 1 and gives 3.
        significant = i - first;
    }
    return significant <= 15;
}

std::string cell_to_text(const CellValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t v) const { return integer_text(v); }
        std::string operator()(double v) const { return number_text(v); }
        std::string operator()(std::string_view v) const { return std::string(v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        // Kept as a day count, such as "45356.5"; serial_day_date accepts only digits with an
        // optional fraction, which fixed notation provides.
        std::string operator()(DateSerial v) const { return shortest_fixed(v.days); }
        std::string operator()(CellError v) const { return std::string(error_name(v)); }
    };
    return std::visit(Visitor{}, value);
}

// The match is exact, including letter case; "#N/A" becomes NA, which cell_to_text writes as "NA".
std::optional<CellError> cell_error_from_code(std::string_view code) {
    if (code == "#DIV/0!") return CellError::Div0;
    if (code == "#N/A") return CellError::NA;
    if (code == "#NAME?") return CellError::Name;
    if (code == "#NULL!") return CellError::Null;
    if (code == "#NUM!") return CellError::Num;
    if (code == "#REF!") return CellError::Ref;
    if (code == "#VALUE!") return CellError::Value;
    if (code == "#GETTING_DATA") return CellError::GettingData;
    return std::nullopt;
}

}  // namespace vantrel::import
