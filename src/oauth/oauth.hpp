#pragma once
// What a desktop OAuth 2.0 client needs whatever the service: state values and PKCE, the encoding
// of authorisation addresses and form fields, and the reading of the browser's redirect. Both
// accounting connections, Xero's and QuickBooks', use it; the listener that receives the redirect
// is oauth/callback_listener.hpp.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::oauth {

// The characters of PKCE verifiers and state values (RFC 7636's unreserved set).
inline constexpr std::string_view kOAuthAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

// `length` characters drawn uniformly from kOAuthAlphabet with a cryptographically secure source.
std::string random_oauth_string(std::size_t length);

// SHA-256 of the verifier, URL-safe base64 without padding (43 characters).
std::string pkce_challenge_s256(std::string_view verifier);

// Beyond a century an expiry is no time we can store; such an answer is not a token answer.
inline constexpr std::int64_t kMaxExpiresIn = 100LL * 366 * 24 * 3600;

// When a token answered at `now` with `expires_in` seconds runs out, or nothing when that is
// beyond kMaxExpiresIn either way.
inline std::optional<std::chrono::system_clock::time_point> expiry_after(std::chrono::system_clock::time_point now,
                                                                          std::int64_t expires_in) {
    if (expires_in > kMaxExpiresIn || expires_in < -kMaxExpiresIn) return std::nullopt;
    return now + std::chrono::seconds(expires_in);
}

// Keeps A-Z a-z 0-9 - . _ ~ and writes every other byte as %XX (upper-case hex).
std::string percent_encode(std::string_view text);

// The last value of each of `keys` in the query of a request's target (percent-decoded; a value
// that does not decode to UTF-8 becomes empty, except a `code`, which is then no value; a pair
// without '=' is no value), or nothing when the request has no target or the target no query.
std::optional<std::vector<std::optional<std::string>>> callback_query_values(std::string_view request,
                                                                             std::span<const std::string_view> keys);

// The code and the state of a redirect, from its request line's query.
struct CallbackParams {
    std::string code;
    std::string state;
};

// The request target's path (without its query), or nothing when there is no request line.
std::optional<std::string> request_path(std::string_view request);

// The (code, state) of a redirect request, or nothing when either is missing or the code does
// not decode to UTF-8. The last of a repeated key wins; a state that does not decode becomes empty.
std::optional<CallbackParams> parse_callback_request(std::string_view request);

// A redirect that says the authorisation was turned down (the owner chose not to allow access,
// or the service refused): an `error` and the state, whether or not a code comes with them.
struct CallbackRefusal {
    std::string error;
    std::string state;
};
std::optional<CallbackRefusal> parse_callback_refusal(std::string_view request);

// What the page is told of a refusal by `service` ("Xero"): "Access to Xero was denied. ..." for
// access_denied, else the service's error code when it is a plain one.
std::string refusal_message(std::string_view service, std::string_view error);

// What the page is told of a redirect that redeems nothing: its state is not the pending one
// ("State mismatch — possible CSRF. Try again."), or it carries a refusal with the pending state
// (`refusal_message`, with `service` naming who was asked), a code beside it or not. Nothing when
// the redirect carries a code (`code_state` is its state) for the pending state and no refusal.
std::optional<std::string> unredeemed_redirect(std::string_view head, std::optional<std::string_view> code_state,
                                               std::string_view pending_state, std::string_view service);

// Text made safe to stand inside HTML.
std::string html_escape(std::string_view text);

}  // namespace vantrel::oauth
