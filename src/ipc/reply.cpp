#include "ipc/reply.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "utf8.hpp"

namespace vantrel::ipc {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Bytes that end a run copied as it is: control characters, '"' and '\\' (escaped), and every
// byte of a multi-byte sequence (checked).
constexpr std::array<bool, 256> kEndsRun = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = true;
    t['"'] = true;
    t['\\'] = true;
    for (int c = 0x80; c < 0x100; ++c) t[c] = true;
    return t;
}();

}  // namespace

bool append_json_string(std::string& out, std::string_view text, IllFormedText ill_formed) {
    if (ill_formed == IllFormedText::refuse && !is_valid_utf8(text)) return false;
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    std::size_t run_start = 0;
    std::size_t i = 0;
    auto flush = [&](std::size_t end) { out.append(text.data() + run_start, end - run_start); };
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!kEndsRun[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const std::size_t n = utf8_sequence_length(text, i)) {
                i += n;
                continue;
            }
            flush(i);
            out.append("\xEF\xBF\xBD");
            i += utf8_ill_formed_part_length(text, i);
            run_start = i;
            continue;
        }
        flush(i);
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            default: {
                const char esc[6] = {'\\', 'u', '0', '0', hex_digits[c >> 4], hex_digits[c & 0xF]};
                out.append(esc, 6);
            }
        }
        run_start = ++i;
    }
    flush(i);
    out.push_back('"');
    return true;
}

void append_json_double(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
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
    std::string digits;
    digits.reserve(20);
    for (std::size_t k = pos; k < e_pos; ++k)
        if (s[k] != '.') digits.push_back(s[k]);
    int exponent = 0;
    std::from_chars(s.data() + e_pos + 1 + (s[e_pos + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);

    if (negative) out.push_back('-');
    const auto n = static_cast<int>(digits.size());
    if (exponent >= -5 && exponent < 16) {
        if (exponent >= 0) {
            if (n <= exponent + 1) {
                out.append(digits);
                out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
                out.append(".0");
            } else {
                out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
                out.push_back('.');
                out.append(digits, static_cast<std::size_t>(exponent + 1));
            }
        } else {
            out.append("0.");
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
    append_json_int(out, std::abs(exponent));
}

void append_json_int(std::string& out, std::int64_t value) {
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
