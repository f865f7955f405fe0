#include "json_string.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "utf8.hpp"

namespace vantrel {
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

// Whether any of the eight bytes of `word` ends a run (see kEndsRun). Most text has none, so it is
// looked at eight bytes a step, and byte by byte only around the ones that end a run.
constexpr bool ends_run_in(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    // Non-zero when a byte of `v` below 0x80 is below `n`; the bytes from 0x80 up are `word & highs`.
    const auto any_below = [](std::uint64_t v, std::uint64_t n) { return (v - ones * n) & ~v & highs; };
    return ((word & highs) | any_below(word, 0x20) | any_below(word ^ (ones * '"'), 1) |
            any_below(word ^ (ones * '\\'), 1)) != 0;
}

}  // namespace

bool append_json_string(std::string& out, std::string_view text, IllFormedText ill_formed) {
    if (ill_formed == IllFormedText::refuse && !is_valid_utf8(text)) return false;
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    std::size_t run_start = 0;
    std::size_t i = 0;
    auto flush = [&](std::size_t end) { out.append(text.data() + run_start, end - run_start); };
    while (i < text.size()) {
        if (text.size() - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, sizeof(word));
            if (!ends_run_in(word)) {
                i += sizeof(word);
                continue;
            }
        }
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

}  // namespace vantrel
