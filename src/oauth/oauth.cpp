/*
 * Makes the random state and PKCE values an authorisation starts with, and reads the request with
 * which the browser comes back. Reading goes in layers: the target is cut from the request line,
 * callback_query_values picks out and decodes the wanted query values, and the code and refusal
 * parsers each ask it for a pair that must be complete. unredeemed_redirect then weighs the
 * outcome against the pending state and words what the page is told. Nothing here is kept between
 * calls.
 */
#include "oauth/oauth.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "utf8.hpp"
#include "web_url.hpp"

namespace vantrel::oauth {

namespace {

// Without a line feed, find gives npos and the whole request counts as its first line.
std::string_view first_line(std::string_view request) {
    const auto lf = request.find('\n');
    std::string_view line = request.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The request target: the second piece of the first line split at runs of white space.
std::optional<std::string_view> request_target(std::string_view request) {
    if (request.empty()) return std::nullopt;
    const std::string_view line = first_line(request);
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; };
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    while (i < line.size() && !is_space(line[i])) ++i;  // the method
    while (i < line.size() && is_space(line[i])) ++i;
    // For "GET /callback?code=a HTTP/1.1" start is 4 and the target ends before the next space. A
    // line with a method alone leaves start at its end, which means no target.
    const std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (start == i) return std::nullopt;
    return line.substr(start, i - start);
}

}  // namespace

std::string random_oauth_string(std::size_t length) {
    // Rejection sampling keeps every character equally likely: 256 = 3 * 66 + 58.
    constexpr unsigned kLimit = 256 - 256 % kOAuthAlphabet.size();
    std::string out;
    out.reserve(length);
    std::array<unsigned char, 64> buf{};
    while (out.size() < length) {
        // A failed draw throws, so no value is ever built from the zeroes buf starts with.
        if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1) throw std::runtime_error("no random source");
        for (unsigned char b : buf) {
            // The limit is 198: were bytes 198 to 255 kept, the first 58 characters would each
            // have four chances instead of three. Byte 197 gives index 65, the last character.
            if (b >= kLimit) continue;
            out.push_back(kOAuthAlphabet[b % kOAuthAlphabet.size()]);
            if (out.size() == length) break;
        }
    }
    return out;
}

std::string pkce_challenge_s256(std::string_view verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    // The 32 digest bytes become 44 characters and a terminating NUL, which fit in 64; the last
    // character is the '=' dropped below.
    unsigned char b64[64];
    const int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
    std::string out(reinterpret_cast<const char*>(b64), static_cast<std::size_t>(n));
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return out;
}

std::string percent_encode(std::string_view text) { return vantrel::percent_encode(text, PercentEncodeSet::component); }

std::optional<std::string> request_path(std::string_view request) {
    const auto target = request_target(request);
    if (!target) return std::nullopt;
    // The path stays percent-encoded, so callers compare it as the browser sent it.
    return std::string(target->substr(0, target->find('?')));
}

std::optional<std::vector<std::optional<std::string>>> callback_query_values(std::string_view request,
                                                                             std::span<const std::string_view> keys) {
    const auto target = request_target(request);
    if (!target) return std::nullopt;
    const auto q = target->find('?');
    if (q == std::string_view::npos) return std::nullopt;
    std::string_view query = target->substr(q + 1);
    // A second '?' ends the query: "/callback?code=a&state=b?x=1" has the state b.
    query = query.substr(0, query.find('?'));

    std::vector<std::optional<std::string>> values(keys.size());
    while (true) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        const auto eq = piece.find('=');
        // "code=" is a value, an empty one, whereas "code" alone leaves its slot as it was.
        if (eq != std::string_view::npos) {
            const std::string_view key = piece.substr(0, eq);
            // Keys are compared as sent, without decoding. Each match overwrites its slot, so
            // "state=a&state=b" gives b, and a mangled last code also wipes out a good one before
            // it.
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (key != keys[i]) continue;
                std::string value = percent_decode(piece.substr(eq + 1), IllFormedUtf8::keep);
                if (is_valid_utf8(value)) {
                    values[i] = std::move(value);
                } else if (key == "code") {
                    // A code is the service's own ASCII token: a mangled one is refused here rather
                    // than blanked and sent to the token endpoint.
                    values[i] = std::nullopt;
                } else {
                    values[i] = std::string();
                }
            }
        }
        // This must come before the step to the next pair: npos + 1 wraps to 0, and the same piece
        // would be read for ever.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return values;
}

std::optional<CallbackParams> parse_callback_request(std::string_view request) {
    static constexpr std::string_view keys[] = {"code", "state"};
    auto values = callback_query_values(request, keys);
    // The slots follow the order of keys: 0 is the code, 1 the state. An empty value passes here;
    // only an absent one fails.
    if (!values || !(*values)[0] || !(*values)[1]) return std::nullopt;
    return CallbackParams{std::move(*(*values)[0]), std::move(*(*values)[1])};
}

std::optional<CallbackRefusal> parse_callback_refusal(std::string_view request) {
    static constexpr std::string_view keys[] = {"error", "state"};
    auto values = callback_query_values(request, keys);
    if (!values || !(*values)[0] || !(*values)[1]) return std::nullopt;
    return CallbackRefusal{std::move(*(*values)[0]), std::move(*(*values)[1])};
}

std::string refusal_message(std::string_view service, std::string_view error) {
    if (error == "access_denied")
        return "Access to " + std::string(service) + " was denied. To connect, try again and allow access.";
    // An error code is a short word of printable ASCII; anything else is not repeated to the owner.
    const bool plain = !error.empty() && error.size() <= 64 && std::ranges::all_of(error, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
    // "invalid_scope" from Xero gives "Xero did not authorise the connection (invalid_scope). Try
    // again."; a code with a space in it loses the bracketed part.
    return std::string(service) + " did not authorise the connection" +
           (plain ? " (" + std::string(error) + ")" : std::string()) + ". Try again.";
}

std::optional<std::string> unredeemed_redirect(std::string_view head, std::optional<std::string_view> code_state,
                                               std::string_view pending_state, std::string_view service) {
    // A redirect that says the authorisation failed is believed, also when a code comes with it:
    // the service has not authorised what that code would redeem.
    if (const auto refusal = parse_callback_refusal(head)) {
        // A refusal with another state falls through to the mismatch text, and code_state is not
        // looked at.
        if (refusal->state == pending_state) return refusal_message(service, refusal->error);
    } else if (code_state && *code_state == pending_state) {
        return std::nullopt;
    }
    return std::string("State mismatch — possible CSRF. Try again.");
}

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the source text means the '&' of an entity just written is not escaped again:
    // "<b>" becomes "&lt;b&gt;".
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace vantrel::oauth
