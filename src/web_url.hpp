#pragma once
// Absolute URLs as web browsers read them (the WHATWG URL Standard, without
// internationalised host names): enough to tell a valid link from an invalid
// one and to give its serialised text.

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The serialised URL, or nothing when `text` is not a valid absolute URL.
std::optional<std::string> parse_absolute_url(std::string_view text);

}  // namespace vantrel
