/*
 * Trades an authorisation code or a refresh token for new tokens at a service's token endpoint,
 * and looks after the stored refresh token. A caller builds a Grant, post_grant sends it and
 * returns the raw answer body, and token_answer_fault judges the values read from such an answer.
 * For a refresh, latest_refresh_row fetches the stored row, open_refresh_row opens it and carries
 * its key along, and store_refreshed hands the new tokens on with that same key. Failures come
 * back as text, many of them worded by the templates in GrantTexts and TokenTable.
 */
#include "oauth/token_grant.hpp"

#include <algorithm>
#include <iterator>

#include "database/connection.hpp"
#include "net/http_client.hpp"
#include "oauth/token_rows.hpp"
#include "records/timestamp.hpp"
#include "services/clock.hpp"
#include "services/crypto.hpp"

namespace vantrel::oauth {

namespace {

// How much of a refusal's body is quoted back.
constexpr std::size_t kMaxQuotedBody = 16u << 10;

// The characters that show nothing: blanks of every width, the line and paragraph separators and
// the zero-width ones, in UTF-8. A token of these alone is as blank as one of spaces.
constexpr std::string_view kInvisible[] = {
    "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007",
    "\u2008", "\u2009", "\u200A", "\u200B", "\u200C", "\u200D", "\u2028", "\u2029", "\u202F", "\u205F",
    "\u2060", "\u3000", "\uFEFF",
};

// Strips one blank at a time from the front until nothing is left or something visible is met. The
// entries of kInvisible are whole UTF-8 characters of two or three bytes, so each step shortens
// the token and cuts it between characters. An empty token would count as blank, so token_fault
// tests for that first.
bool is_blank(std::string_view token) {
    while (!token.empty()) {
        if (token.front() == ' ') {
            token.remove_prefix(1);
            continue;
        }
        const auto* invisible = std::ranges::find_if(kInvisible, [&](std::string_view c) { return token.starts_with(c); });
        if (invisible == std::end(kInvisible)) return false;
        token.remove_prefix(invisible->size());
    }
    return true;
}

// Why a token is no token, or nothing when it may be one. A bearer token is printable ASCII
// without spaces; blanks alone are no more a token than nothing, and a control character (C0,
// DEL or C1) would break the header line every later call carries the token in.
std::optional<std::string_view> token_fault(std::string_view token) {
    if (token.empty()) return "is empty";
    for (std::size_t i = 0; i < token.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would all pass for control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(token[i]);
        // C1 characters take two bytes in UTF-8, C2 80 to C2 9F: U+0085 is C2 85 and is caught
        // here, while the no-break space, C2 A0, is left to is_blank.
        const bool c1 = c == 0xC2 && i + 1 < token.size() && static_cast<unsigned char>(token[i + 1]) <= 0x9F &&
                        static_cast<unsigned char>(token[i + 1]) >= 0x80;
        if (c < 0x20 || c == 0x7F || c1) return "holds a control character";
    }
    // The test below would refuse a blank token too, but with a less exact reason, so this one
    // goes first.
    if (is_blank(token)) return "is blank";
    if (!std::ranges::all_of(token, [](char c) { return c > 0x20 && c < 0x7F; }))
        return "holds a space or a character outside printable ASCII";
    return std::nullopt;
}

}  // namespace

Grant authorization_code_grant(std::string_view code, std::string_view redirect_uri,
                               std::optional<std::string_view> code_verifier) {
    // OAuth wants the same redirect_uri here as in the authorisation address. The verifier is the
    // text whose challenge was sent there; without PKCE the field is left out altogether.
    Grant grant{"authorization_code", {{"code", std::string(code)}, {"redirect_uri", std::string(redirect_uri)}}};
    if (code_verifier) grant.fields.emplace_back("code_verifier", std::string(*code_verifier));
    return grant;
}

Grant refresh_token_grant(std::string_view refresh_token) {
    return Grant{"refresh_token", {{"refresh_token", std::string(refresh_token)}}};
}

std::expected<std::string, std::string> post_grant(const TokenEndpoint& endpoint, const Grant& grant,
                                                   const GrantTexts& texts) {
    auto request = net::HttpRequest::post(endpoint.url);
    // With basic, the id and the secret travel in this header and stay out of the form; with form,
    // only client_id is added to the body and no secret is sent.
    if (endpoint.auth == ClientAuth::basic)
        request.header("Authorization",
                       "Basic " + crypto::base64_encode(endpoint.client_id + ":" + endpoint.client_secret));
    net::HeaderList form{{"grant_type", grant.type}};
    form.insert(form.end(), grant.fields.begin(), grant.fields.end());
    if (endpoint.auth == ClientAuth::form) form.emplace_back("client_id", endpoint.client_id);
    request.form_body(form);
    net::HttpOptions options;
    options.total_timeout = endpoint.timeout;
    // The form carries a code or a refresh token, which must not follow a redirect to another
    // address. A 3xx answer is reported as an error of its own below.
    options.max_redirects = 0;
    options.max_body_bytes = kMaxTokenAnswerBytes;
    auto response = net::shared_http_client().send(request, options);
    if (!response) return std::unexpected(fmt::format(fmt::runtime(texts.transport), response.error().message));
    if (response->status >= 300 && response->status <= 399)
        return std::unexpected(fmt::format(
            fmt::runtime(texts.transport),
            fmt::format("the token endpoint {} answered with a redirect ({}), which is not followed", endpoint.url,
                        net::http_status_text(response->status))));
    // The body is passed as an argument and not as a format, so braces in it are printed as they
    // stand. Beyond 16384 bytes it is cut.
    if (response->status < 200 || response->status > 299) {
        const std::string& body = response->body;
        return std::unexpected(fmt::format(fmt::runtime(texts.status), net::http_status_text(response->status),
                                           body.size() > kMaxQuotedBody ? body.substr(0, kMaxQuotedBody) : body));
    }
    return std::move(response->body);
}

std::optional<std::string> token_answer_fault(std::string_view access_token, std::string_view refresh_token,
                                              std::int64_t expires_in) {
    // The fault completes the sentence, as in "the access token is empty". The first one found is
    // the one told, so a bad refresh token goes unmentioned while the access token is bad.
    if (auto fault = token_fault(access_token)) return fmt::format("the access token {}", *fault);
    if (auto fault = token_fault(refresh_token)) return fmt::format("the refresh token {}", *fault);
    // A lifetime of 0 seconds is refused and one of 1 is accepted.
    if (expires_in < 1 || expires_in > kMaxTokenLifetime)
        return fmt::format("expires_in of {} seconds is outside 1 to {}", expires_in, kMaxTokenLifetime);
    return std::nullopt;
}

std::string unreadable_answer(const TokenEndpoint& endpoint, const GrantTexts& texts, std::string_view reader_detail) {
    return fmt::format(fmt::runtime(texts.parse), endpoint.quote_reader_detail ? reader_detail : net::kBodyDecodeError);
}

std::expected<std::pair<std::string, std::string>, std::string> latest_refresh_row(DatabaseConnection& db,
                                                                                   const TokenTable& table) {
    // A table name cannot be a bound parameter, so it becomes part of the SQL text and must come
    // from the program's own TokenTable, not from input.
    const std::string sql =
        fmt::format("SELECT business_id, refresh_token FROM {} ORDER BY updated_at DESC LIMIT 1", table.table);
    return db.with_lock([&](Connection& conn) -> std::expected<std::pair<std::string, std::string>, std::string> {
        // The token is returned as stored, sealed or in the clear; open_refresh_row tells which.
        auto row = conn.query_row(sql, [](Row& r) { return std::pair{r.get<std::string>(0), r.get<std::string>(1)}; });
        if (!row) return std::unexpected(fmt::format(fmt::runtime(table.no_tokens), database_error(row.error())));
        return std::move(*row);
    });
}

std::expected<StoredRefreshToken, std::string> open_refresh_row(std::pair<std::string, std::string> row,
                                                                const TokenTable& table) {
    // The row was taken by value, so both names refer to this function's own copy and may be moved
    // from.
    auto& [business_id, stored] = row;
    // This decides how the key is asked for: a newly made key could not open a token sealed under
    // an earlier one, so only a token in the clear lets one be made.
    const bool sealed = is_sealed_token(stored);
    TokenKey key = table.key(sealed ? WhenMissing::Fail : WhenMissing::Make);
    // A key that cannot be made for a token in the clear says so; a sealed token without its key
    // is as good as none, and says that.
    if (!key && !sealed) return std::unexpected(std::move(key.error()));
    // For a sealed token, key may hold an error at this point; the failure to open it is then
    // worded by no_tokens.
    auto refresh_token = open_token(key, stored);
    if (!refresh_token) return std::unexpected(fmt::format(fmt::runtime(table.no_tokens), refresh_token.error()));
    return StoredRefreshToken{std::move(business_id), std::move(*refresh_token), std::move(key)};
}

std::expected<void, std::string> store_refreshed(DatabaseConnection& db, const Clock& clock, const TokenTable& table,
                                                 const StoredRefreshToken& stored, std::string_view access_token,
                                                 std::string_view refresh_token, std::int64_t expires_in) {
    // Both times written come from this one reading, so they lie exactly expires_in apart: at
    // 10:00:00 with 1800 seconds, the expiry is 10:30:00.
    const auto now_tp = clock.now();
    // request_tokens refused any lifetime beyond a year, so this always has a value.
    const auto expires_tp = expiry_after(now_tp, expires_in);
    if (!expires_tp) return std::unexpected(std::string("expires_in out of range"));
    return store_refreshed_tokens(db, table.table, stored.key, access_token, refresh_token,
                                  format_rfc3339_utc(*expires_tp), format_rfc3339_utc(now_tp), stored.business_id);
}

}  // namespace vantrel::oauth
