#pragma once
// The token endpoint of an accounting service: the authorisation code exchanged for tokens, and
// the stored refresh token spent for new ones. The steps are the same for every service; what
// really differs between the services each one gives here:
//
//   - where the endpoint is, and how the client proves itself there: Xero's app is a public
//     client (PKCE) that names its id as the form's last field; QuickBooks's is a confidential
//     client that sends HTTP Basic of its id and secret and nothing of them in the form;
//   - the fields of the code grant (Xero adds the PKCE verifier);
//   - how the answer is read (each service's token record), and the texts of each failure: a
//     body that does not read as tokens is reported with the reader's own detail by QuickBooks and
//     with the HTTP client's "error decoding response body" only by Xero;
//   - the token table, the "No ... tokens found" text and the key the table's tokens are sealed
//     with, and (QuickBooks) the stored app credentials the refresh needs before it can start.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "oauth/oauth.hpp"
#include "oauth/token_seal.hpp"

namespace vantrel {
class Clock;
class DatabaseConnection;
}  // namespace vantrel

namespace vantrel::oauth {

enum class ClientAuth {
    form,   // the client id as the form's last field ("&client_id=", not encoded), no secret
    basic,  // "Authorization: Basic" of "id:secret", nothing of the client in the form
};

struct TokenEndpoint {
    std::string url;
    ClientAuth auth = ClientAuth::form;
    std::string client_id;
    std::string client_secret;  // ClientAuth::basic only
    // Whether an unreadable answer's text quotes the reader's detail, or only the HTTP client's
    // "error decoding response body".
    bool quote_reader_detail = false;
    // A service that never answers must not hold a refresh, a sync or a callback for ever.
    std::chrono::seconds timeout{60};
};

// One grant's failure texts: the HTTP client's error; the status with its reason phrase and the
// answer's body; what made the answer unreadable.
struct GrantTexts {
    const char* transport;  // "Token request failed: {}"
    const char* status;     // "... token exchange failed ({}): {}"
    const char* parse;      // "Failed to parse token response: {}"
};

// A grant's form: its type and its fields, in order, each value percent-encoded when written.
struct Grant {
    std::string type;
    std::vector<std::pair<std::string, std::string>> fields;
};

Grant authorization_code_grant(std::string_view code, std::string_view redirect_uri,
                               std::optional<std::string_view> code_verifier = std::nullopt);
Grant refresh_token_grant(std::string_view refresh_token);

// The body of the endpoint's answer when it took the grant (2xx), else the transport or status
// text (a refusal's body quoted up to 16 KiB). The grant goes to the endpoint itself only: a
// redirect is not followed (it would carry the code or the refresh token to another address) but
// refused with a transport text naming the endpoint, and an answer over kMaxTokenAnswerBytes is
// refused as well.
std::expected<std::string, std::string> post_grant(const TokenEndpoint& endpoint, const Grant& grant,
                                                   const GrantTexts& texts);

// The parse text for an answer that did not read as tokens.
std::string unreadable_answer(const TokenEndpoint& endpoint, const GrantTexts& texts, std::string_view reader_detail);

// The longest token answer taken: real ones are a few KiB, and every later call carries the
// access token in a header.
inline constexpr std::size_t kMaxTokenAnswerBytes = 64u << 10;
// The longest an access token may claim to last. Both services grant an hour or less; beyond a
// year the number is no lifetime at all.
inline constexpr std::int64_t kMaxTokenLifetime = 366LL * 24 * 3600;

// Why a token answer that read well is still no pair of tokens to store (a token empty, of blanks
// only, holding a control character or any other character than printable ASCII without spaces;
// a lifetime of no time or of years), or nothing when it is one. The text names no token.
std::optional<std::string> token_answer_fault(std::string_view access_token, std::string_view refresh_token,
                                              std::int64_t expires_in);

// Posts the grant and reads the answer with `read` (body -> expected<Tokens, detail>); an answer
// that reads but holds no usable pair is refused with the parse text and its reason.
template <class Tokens, class Read>
std::expected<Tokens, std::string> request_tokens(const TokenEndpoint& endpoint, const Grant& grant,
                                                  const GrantTexts& texts, Read&& read) {
    auto body = post_grant(endpoint, grant, texts);
    if (!body) return std::unexpected(std::move(body.error()));
    std::expected<Tokens, std::string> tokens = read(std::string_view(*body));
    if (!tokens) return std::unexpected(unreadable_answer(endpoint, texts, tokens.error()));
    if (auto fault = token_answer_fault(tokens->access_token, tokens->refresh_token, tokens->expires_in))
        return std::unexpected(fmt::format(fmt::runtime(texts.parse), *fault));
    return tokens;
}

// A service's token table as the refresh uses it.
struct TokenTable {
    std::string_view table;      // "xero_tokens"
    std::string_view no_tokens;  // "No Xero tokens found: {}"
    std::function<TokenKey(WhenMissing)> key;
};

// The newest row's refresh token, opened, with its business and the key to seal what replaces it.
struct StoredRefreshToken {
    std::string business_id;
    std::string refresh_token;
    TokenKey key;
};

// The business id and the refresh token as stored in the table's newest row.
std::expected<std::pair<std::string, std::string>, std::string> latest_refresh_row(DatabaseConnection& db,
                                                                                   const TokenTable& table);

// Opens a stored refresh token. A sealed one needs the key it was sealed with; one in the clear
// (an older build's) gets a key made for the write that follows. Either way the key is in hand
// before the old token is spent.
std::expected<StoredRefreshToken, std::string> open_refresh_row(std::pair<std::string, std::string> row,
                                                                const TokenTable& table);

// Seals and writes the new pair over the business's row, expiring `expires_in` seconds from now.
std::expected<void, std::string> store_refreshed(DatabaseConnection& db, const Clock& clock, const TokenTable& table,
                                                 const StoredRefreshToken& stored, std::string_view access_token,
                                                 std::string_view refresh_token, std::int64_t expires_in);

// The whole refresh: the newest row, the endpoint (which may need more of the service's stored
// settings, read once the row is known), the opened token, the grant, the write. Returns the new
// access token; a failure before the write leaves the stored tokens as they were.
template <class Tokens, class Read>
std::expected<std::string, std::string> refresh_access_token(
    DatabaseConnection& db, const Clock& clock, const TokenTable& table,
    const std::function<std::expected<TokenEndpoint, std::string>()>& endpoint, const GrantTexts& texts,
    Read&& read) {
    auto row = latest_refresh_row(db, table);
    if (!row) return std::unexpected(std::move(row.error()));
    auto at = endpoint();
    if (!at) return std::unexpected(std::move(at.error()));
    auto stored = open_refresh_row(std::move(*row), table);
    if (!stored) return std::unexpected(std::move(stored.error()));
    auto tokens = request_tokens<Tokens>(*at, refresh_token_grant(stored->refresh_token), texts, read);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    if (auto written = store_refreshed(db, clock, table, *stored, tokens->access_token, tokens->refresh_token,
                                       tokens->expires_in);
        !written)
        return std::unexpected(std::move(written.error()));
    return std::move(tokens->access_token);
}

}  // namespace vantrel::oauth
