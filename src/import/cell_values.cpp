#include "import/cell_values.hpp"

#include <chrono>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

std::size_t code_points(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string padded(std::string_view piece) {
    std::string out;
    if (code_points(piece) < 2) out.push_back('0');
    out += piece;
    return out;
}

std::optional<int> small_number(std::string_view piece) {
    if (piece.empty() || piece.size() > 4) return std::nullopt;
    int v = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

std::string normalize_date(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    if (t.empty()) return {};

    // The fifth character (not byte) being "-" marks a year-first ISO form.
    std::size_t index = 0, chars = 0;
    while (index < t.size() && chars < 4) {
        ++index;
        while (index < t.size() && (static_cast<unsigned char>(t[index]) & 0xC0) == 0x80) ++index;
        ++chars;
    }
    if (t.size() >= 10 && chars == 4 && index < t.size() && t[index] == '-') {
        std::size_t cut = 10;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        return std::string(t.substr(0, cut));
    }

    char separator = 0;
    for (char c : {'/', '-', '.'}) {
        if (t.find(c) != t.npos) {
            separator = c;
            break;
        }
    }
    if (!separator) return std::string(t);

    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const auto at = t.find(separator, start);
        pieces.push_back(t.substr(start, at == t.npos ? t.npos : at - start));
        if (at == t.npos) break;
        start = at + 1;
    }
    if (pieces.size() < 3) return std::string(t);

    if (pieces[0].size() == 4) return fmt::format("{}-{}-{}", pieces[0], padded(pieces[1]), padded(pieces[2]));
    if (pieces[2].size() == 4) {
        // Month first, unless the first piece cannot be a month while the second can: 15/04/2024
        // is the 15th of April, never a fifteenth month.
        const auto first = small_number(pieces[0]);
        const auto second = small_number(pieces[1]);
        if (first && second && *first > 12 && *second >= 1 && *second <= 12)
            return fmt::format("{}-{}-{}", pieces[2], padded(pieces[1]), padded(pieces[0]));
        return fmt::format("{}-{}-{}", pieces[2], padded(pieces[0]), padded(pieces[1]));
    }
    return std::string(t);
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
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

std::optional<double> parse_amount(std::string_view cell) {
    const std::string_view trimmed = trim_unicode(cell);
    std::string text;
    text.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const std::string_view rest = trimmed.substr(i);
        if (rest.starts_with("\xC2\xA3")) {
            i += 1;
        } else if (rest.starts_with("\xE2\x82\xAC")) {
            i += 2;
        } else if (trimmed[i] == '$' || trimmed[i] == ',' || trimmed[i] == ')') {
        } else if (trimmed[i] == '(') {
            text.push_back('-');
        } else {
            text.push_back(trimmed[i]);
        }
    }
    const auto value = parse_float(trim_unicode(text));
    // Infinity and not-a-number are no money amount; taking them would poison every total.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace vantrel::import
