#pragma once
// Absolute URLs as web browsers read them (the WHATWG URL Standard, without
// internationalised host names): enough to tell a valid link from an invalid
// one and to give its serialised text. And the one percent-decoding that every
// reader of URL text here uses.

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// What percent_decode makes of decoded bytes that are not well-formed UTF-8. The decoding is
// the same for every caller; this is where they really differ:
enum class IllFormedUtf8 {
    // The bytes as they are, for a caller that judges them itself: a URL's host (its own rules
    // refuse what cannot be a host) and an OAuth redirect's values (the listener refuses a
    // mangled code and blanks any other value).
    keep,
    // The empty text: an authentication deep link's values, where a mangled token is no token.
    empty,
    // Each ill-formed part as U+FFFD, as a browser shows it: the path of an asset request, which
    // is then looked up and otherwise answered with the page.
    replace,
};

// "%" with two hexadecimal digits (either case) becomes that byte; everything else stays as
// written: a "%" without two digits after it ("%zz", a trailing "%" or "%4") and "+", which is
// no blank here. The scan goes on after each escape, so "%%41" gives "%A".
std::string percent_decode(std::string_view text, IllFormedUtf8 ill_formed);

// Which bytes percent_encode writes as "%XX" (upper-case hex).
enum class PercentEncodeSet {
    // All but A-Z a-z 0-9 - . _ ~ (the unreserved characters): a query value or path segment
    // that must come back exactly as given.
    component,
    // application/x-www-form-urlencoded as browsers write forms: all but A-Z a-z 0-9 * - . _,
    // and a blank becomes "+" ("a b&c" -> "a+b%26c").
    form,
};

std::string percent_encode(std::string_view text, PercentEncodeSet set);

// The serialised URL, or nothing when `text` is not a valid absolute URL.
std::optional<std::string> parse_absolute_url(std::string_view text);

}  // namespace vantrel
