/*
 * Turns numbers into JSON text by appending to a string the caller owns, so earlier content stays
 * in place. Doubles take two passes: the standard library yields the shortest round-trip digits
 * and an exponent, then the code places the point itself. Integers go straight through, and the
 * exponent of a large or tiny double reuses the signed integer writer.
 */
#include "ipc/reply.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vantrel::ipc {

void append_json_double(std::string& out, double value) {
    // JSON has no NaN or infinity. Returning here also guarantees the 'e' that the parsing below
    // searches for.
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // Both zeros compare equal to 0.0, so only the sign bit tells them apart.
    if (value == 0.0) {
        out.append(std::signbit(value) ? "-0.0" : "0.0");
        return;
    }
    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+03", then
    // laid out again by our own rules.
    std::array<char, 64> sci{};
    const auto res = std::to_chars(sci.data(), sci.data() + sci.size(), value, std::chars_format::scientific);
    const std::string_view s(sci.data(), static_cast<std::size_t>(res.ptr - sci.data()));

    std::size_t pos = 0;
    const bool negative = s[0] == '-';
    if (negative) pos = 1;
    const std::size_t e_pos = s.find('e');
    // At most 17 significant digits; kept on the stack, as a list writes one number a row.
    std::array<char, 24> digit_buffer{};
    std::size_t digit_count = 0;
    for (std::size_t k = pos; k < e_pos; ++k)
        if (s[k] != '.') digit_buffer[digit_count++] = s[k];
    const std::string_view digits(digit_buffer.data(), digit_count);
    int exponent = 0;
    // from_chars accepts a minus but rejects a plus, so a '+' is stepped over first.
    std::from_chars(s.data() + e_pos + 1 + (s[e_pos + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);

    if (negative) out.push_back('-');
    const auto n = static_cast<int>(digits.size());
    if (exponent >= -5 && exponent < 16) {
        if (exponent >= 0) {
            // All digits fall left of the point: 1500 has digits "15" and exponent 3, so two zeros
            // are added, then ".0".
            if (n <= exponent + 1) {
                out.append(digits);
                out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
                out.append(".0");
            } else {
                // 1234.5 has digits "12345" and exponent 3, so the point follows the fourth digit.
                out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
                out.push_back('.');
                out.append(digits, static_cast<std::size_t>(exponent + 1));
            }
        } else {
            out.append("0.");
            // For 0.00012 the exponent is -4, giving three zeros before "12".
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits);
        }
        return;
    }
    out.push_back(digits[0]);
    if (n > 1) {
        out.push_back('.');
        out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    // Writing the parsed number drops the library's zero padding: "1e-06" becomes "1e-6".
    append_json_int(out, std::abs(exponent));
}

void append_json_int(std::string& out, std::int64_t value) {
    // The longest value, the int64 minimum, needs 20 characters, so the conversion cannot run out
    // of room.
    std::array<char, 24> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), res.ptr);
}

void append_json_uint(std::string& out, std::uint64_t value) {
    std::array<char, 24> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), res.ptr);
}

std::string format_json_double(double value) {
    std::string out;
    append_json_double(out, value);
    return out;
}

}  // namespace vantrel::ipc
