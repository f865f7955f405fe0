#include "import/text_rules.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <locale.h>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "utf8.hpp"

namespace vantrel::import {

namespace {

// Decodes one code point at `i`; an invalid sequence yields nothing and advances one byte.
std::optional<char32_t> decode(std::string_view s, std::size_t& i) {
    const std::size_t length = utf8_sequence_length(s, i);
    if (length == 0) {
        ++i;
        return std::nullopt;
    }
    const auto b0 = static_cast<unsigned char>(s[i]);
    char32_t cp = length == 1 ? b0 : b0 & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    i += length;
    return cp;
}

locale_t utf8_locale() {
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return loc;
}

locale_t c_locale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t{});
    return loc;
}

bool is_letter(char32_t cp) {
    if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
    return utf8_locale() && iswalpha_l(static_cast<wint_t>(cp), utf8_locale());
}

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace

std::string lower_case(std::string_view text) {
    std::string out;
    // Most cells are ASCII throughout: those are lower-cased a byte at a time.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.resize(text.size());
        std::transform(text.begin(), text.end(), out.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; });
        return out;
    }
    out.reserve(text.size());
    char32_t previous = 0;  // the code point before this one; 0 (no letter) at the start and after an invalid byte
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const auto cp = decode(text, i);
        if (!cp) {
            out.push_back(text[start]);
            previous = 0;
            continue;
        }
        char32_t c = *cp;
        if (c >= U'A' && c <= U'Z') {
            out.push_back(static_cast<char>(c + (U'a' - U'A')));
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c == 0x130) {
            // The one letter whose lower case is two code points.
            out += "i\xCC\x87";
        } else if (c == 0x3A3) {
            // Capital sigma ends a word as ς, elsewhere it is σ.
            std::size_t j = i;
            const auto next = j < text.size() ? decode(text, j) : std::nullopt;
            const bool final = is_letter(previous) && !(next && is_letter(*next));
            append_utf8(out, final ? 0x3C2 : 0x3C3);
        } else {
            if (utf8_locale()) c = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8_locale()));
            append_utf8(out, c);
        }
        previous = *cp;
    }
    return out;
}

std::string_view trim_unicode(std::string_view text) {
    // ASCII first, a byte at a time: a cell padded by a thousand blanks is trimmed without
    // decoding each of them.
    auto ascii_blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && ascii_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && ascii_blank(text.back())) text.remove_suffix(1);
    // An ASCII byte left at either end is no blank: only other white space needs decoding.
    if (text.empty() || (static_cast<unsigned char>(text.front()) < 0x80 && static_cast<unsigned char>(text.back()) < 0x80))
        return text;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t i = begin;
        const auto cp = decode(text, i);
        if (!cp || !is_white_space(*cp)) break;
        begin = i;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        std::size_t i = start;
        const auto cp = decode(text, i);
        if (!cp || i != end || !is_white_space(*cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::optional<double> parse_float(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::string_view body = text.substr(i);
    auto equals_word = [&](std::string_view word) {
        if (body.size() != word.size()) return false;
        for (std::size_t k = 0; k < word.size(); ++k)
            if ((body[k] | 0x20) != word[k]) return false;
        return true;
    };
    const bool word = equals_word("inf") || equals_word("infinity") || equals_word("nan");
    if (!word) {
        std::size_t digits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
        if (i < n && text[i] == '.') {
            ++i;
            while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
        }
        if (digits == 0) return std::nullopt;
        if (i < n && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
            std::size_t exponent_digits = 0;
            while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponent_digits;
            if (exponent_digits == 0) return std::nullopt;
        }
        if (i != n) return std::nullopt;
    }
    // The syntax is checked above. from_chars gives the correctly rounded value of a figure in
    // range; strtod (in the C locale, so "." is the decimal point) reads the words and gives
    // infinity or zero beyond the range.
    if (!word) {
        const std::string_view figure = text.starts_with('+') ? text.substr(1) : text;
        double value = 0;
        if (const auto [end, error] = std::from_chars(figure.data(), figure.data() + figure.size(), value);
            error == std::errc() && end == figure.data() + figure.size())
            return value;
    }
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, c_locale());
}

std::string column_hash(const std::vector<std::string>& names) {
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::string input;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        if (k) input.push_back('|');
        input += sorted[k];
    }
    input.push_back(static_cast<char>(0xFF));

    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    if (!mac) throw std::runtime_error("SipHash is not available");
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    unsigned int size = 8, c_rounds = 1, d_rounds = 3;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_SIZE, &size),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds),
        OSSL_PARAM_construct_end(),
    };
    const unsigned char key[16] = {};
    unsigned char digest[8] = {};
    std::size_t written = 0;
    const bool ok = ctx && EVP_MAC_init(ctx, key, sizeof key, params) == 1 &&
                    EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1 &&
                    EVP_MAC_final(ctx, digest, &written, sizeof digest) == 1 && written == 8;
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    if (!ok) throw std::runtime_error("SipHash failed");
    // The MAC is the 64-bit result in little-endian byte order.
    std::uint64_t value = 0;
    for (int k = 7; k >= 0; --k) value = (value << 8) | digest[k];
    return fmt::format("{:x}", value);
}

}  // namespace vantrel::import
