/*
 * Turns a header value into a count by accumulating decimal digits after at most one leading plus.
 */
#include "net/retry_after.hpp"

namespace vantrel::net {

std::optional<std::uint64_t> retry_after_seconds(std::string_view value) {
    for (char c : value)
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so n cannot wrap: at n = 1844674407370955161 a digit 5 still
        // fits, 6 does not.
        if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

}  // namespace vantrel::net
