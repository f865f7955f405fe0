#pragma once
// Reading the "Retry-After" header of a rate-limited answer, in the one form the accounting
// services are trusted with: whole seconds.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel::net {

// "7" or "+7" -> 7. None for anything else: an empty value, a lone sign, a negative or
// fractional number, an HTTP date, a value past 64 bits, or bytes outside visible ASCII, blank
// and tab.
std::optional<std::uint64_t> retry_after_seconds(std::string_view value);

}  // namespace vantrel::net
