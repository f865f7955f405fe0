/*
 * Converts between calendar days and their text. Parsing is lenient about leading zeros and
 * formatting is strict, so a date given to a command is parsed, range-checked and formatted again
 * before it is stored.
 */
#include "records/calendar_date.hpp"

#include <fmt/format.h>

namespace vantrel {

using namespace std::chrono;

std::string format_calendar_date(sys_days day) {
    const year_month_day ymd(day);
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                       static_cast<unsigned>(ymd.day()));
}

std::optional<sys_days> parse_calendar_date(std::string_view text) {
    std::size_t pos = 0;
    // Stops at the digit limit, so in "20255-01-01" the year ends at 2025 and the following dash
    // test meets the 5 and fails.
    auto number = [&](std::size_t max_digits) -> std::optional<int> {
        const std::size_t start = pos;
        int value = 0;
        while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9')
            value = value * 10 + (text[pos++] - '0');
        if (pos == start) return std::nullopt;
        return value;
    };
    auto dash = [&] { return pos < text.size() && text[pos++] == '-'; };
    const auto y = number(4);
    if (!y || !dash()) return std::nullopt;
    const auto m = number(2);
    if (!m || !dash()) return std::nullopt;
    const auto d = number(2);
    if (!d || pos != text.size()) return std::nullopt;
    const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    // Must come before the conversion, which would otherwise roll 2025-02-31 over to 3 March.
    if (!ymd.ok()) return std::nullopt;
    return sys_days(ymd);
}

Result<GivenDate> read_given_date(std::string_view text, std::string_view label) {
    const auto day = parse_calendar_date(text);
    if (!day) return fail(ErrorKind::refused, fmt::format("The {} is not a date", label));
    const int y = static_cast<int>(year_month_day(*day).year());
    // "99-1-1" parses as year 99 and is refused here.
    if (y < kEarliestGivenYear || y > kLatestGivenYear)
        return fail(ErrorKind::refused, fmt::format("The {} must fall in a year from {} to {}", label,
                                                    kEarliestGivenYear, kLatestGivenYear));
    // The text is rebuilt from the day: "2025-2-3" becomes "2025-02-03".
    return GivenDate{*day, format_calendar_date(*day)};
}

}  // namespace vantrel
