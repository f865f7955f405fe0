/*
 * Carries a Xero authorisation from the one-time code to a stored link, and later refreshes, loads
 * and revokes its tokens. The exchange asks the token endpoint for tokens, lists the organisations
 * they reach and stores the link for the first one; the refresh, the revocation and the loading
 * then work from what is stored. The grant requests, the storing and the refresh run in shared
 * `oauth` helpers, to which this code supplies Xero's hosts, texts and sealing key. The hosts are
 * process-wide state behind a mutex.
 */
#include "xero/tokens.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "database/connection.hpp"
#include "net/http_client.hpp"
#include "oauth/accounting_link.hpp"
#include "oauth/oauth.hpp"
#include "oauth/token_grant.hpp"
#include "services/clock.hpp"
#include "services/credential_store.hpp"
#include "utf8.hpp"

#ifndef VANTREL_XERO_CLIENT_ID
// The application's own registration with Xero; release builds set their own.
#define VANTREL_XERO_CLIENT_ID "00000000000000000000000000000000"
#endif

namespace vantrel {

namespace {

// The identity service's requests get a bound of their own, so a service that never answers
// cannot hold a refresh or the listener's exchange for ever.
constexpr auto kIdentityTimeout = std::chrono::seconds(60);
// How much of a refusal's body is quoted back.
constexpr std::size_t kMaxQuotedBody = 16u << 10;

// Guards g_endpoints. Readers copy the value out while holding it, so no reference to the shared
// object leaves the lock.
std::mutex g_endpoints_mutex;
std::optional<XeroEndpoints> g_endpoints;

// The connections list and the revocation carry a token, so neither follows a redirect elsewhere.
net::HttpOptions identity_options() {
    net::HttpOptions o;
    o.total_timeout = kIdentityTimeout;
    o.same_origin_redirects = true;
    return o;
}

std::string quoted_body(const net::HttpResponse& r) {
    // The cut is counted in bytes: of a 20,000-byte body the first 16,384 are quoted.
    return r.body.size() > kMaxQuotedBody ? r.body.substr(0, kMaxQuotedBody) : r.body;
}

// Xero's app is a public client: PKCE, its id in the form, no secret. An answer that does not read
// as tokens is reported with the HTTP client's text only, never the reader's detail.
oauth::TokenEndpoint token_endpoint() {
    // Built anew for each request, so a change of hosts or of XERO_CLIENT_ID applies from the next
    // one.
    return {xero_endpoints().token(), oauth::ClientAuth::form, xero_client_id(), "", false, kIdentityTimeout};
}

constexpr oauth::GrantTexts kExchangeTexts{"Token request failed: {}", "Xero token exchange failed ({}): {}",
                                           "Failed to parse token response: {}"};
constexpr oauth::GrantTexts kRefreshTexts{"Token refresh request failed: {}", "Xero token refresh failed ({}): {}",
                                          "Failed to parse refresh response: {}"};

std::expected<XeroTokenResponse, std::string> read_token_answer(std::string_view body) {
    auto tokens = read_xero_record<XeroTokenResponse>(body);
    if (!tokens) return std::unexpected(std::string(net::kBodyDecodeError));
    return std::move(*tokens);
}

// `column` is pasted into the SQL because a column name cannot be a bound parameter, so it must be
// a fixed name from the code. A failed lock and an empty table both give none. The lock is
// released on return, which lets the caller go on to a network request.
std::optional<std::string> latest_token_column(DatabaseConnection& db, std::string_view column) {
    auto guard = db.lock();
    if (!guard) return std::nullopt;
    auto value = guard->connection().query_value<std::string>(
        fmt::format("SELECT {} FROM xero_tokens ORDER BY updated_at DESC LIMIT 1", column));
    if (!value) return std::nullopt;
    return std::move(*value);
}

}  // namespace

TokenKey xero_token_key(CredentialStore& keychain, WhenMissing when_missing) {
    return sealed_token_key(keychain, kUserXeroTokenKey, "Xero", when_missing);
}

XeroEndpoints xero_endpoints() {
    std::lock_guard lock(g_endpoints_mutex);
    return g_endpoints.value_or(XeroEndpoints{});
}

void set_xero_endpoints_for_testing(std::optional<XeroEndpoints> endpoints) {
    std::lock_guard lock(g_endpoints_mutex);
    // Passing none brings the default hosts back.
    g_endpoints = std::move(endpoints);
}

std::string xero_client_id() {
    // A value that is not valid UTF-8 is passed over in favour of the built-in id.
    if (const char* id = std::getenv("XERO_CLIENT_ID"); id && is_valid_utf8(id)) return id;
    return VANTREL_XERO_CLIENT_ID;
}

std::expected<XeroConnectionInfo, std::string> exchange_xero_code(std::string_view code,
                                                                  std::string_view code_verifier,
                                                                  DatabaseConnection& db, CredentialStore& keychain,
                                                                  const Clock& clock) {
    // The redirect URI has to equal the one the authorisation request carried, or the token
    // endpoint refuses the code. A code works once, so when a later step fails the user has to
    // authorise again.
    auto tokens = oauth::request_tokens<XeroTokenResponse>(
        token_endpoint(), oauth::authorization_code_grant(code, kXeroRedirectUri, code_verifier), kExchangeTexts,
        read_token_answer);
    if (!tokens) return std::unexpected(std::move(tokens.error()));

    // The token answer is not used to find the organisation; the connections list, fetched with
    // the new access token, supplies its tenant id and name.
    auto request = net::HttpRequest::get(xero_endpoints().connections());
    request.bearer(tokens->access_token);
    auto response = net::shared_http_client().send(request, identity_options());
    if (!response) return std::unexpected("Failed to fetch Xero connections: " + response.error().message);
    if (response->status < 200 || response->status > 299)
        return std::unexpected(fmt::format("Xero connections request failed ({}): {}",
                                           net::http_status_text(response->status), quoted_body(*response)));
    auto tenants = net::read_json_record<std::vector<XeroTenant>>(response->body);
    if (!tenants) return std::unexpected(fmt::format("Failed to parse connections: {}", net::kBodyDecodeError));
    // An account may be authorised with no organisation behind it, and front() on an empty list is
    // undefined.
    if (tenants->empty()) return std::unexpected(std::string("No Xero organisations connected to this account"));
    const XeroTenant& tenant = tenants->front();

    // The first database write of the exchange; a failure before this point leaves the stored link
    // as it was.
    if (auto stored = store_xero_connection(db, keychain, clock, *tokens, tenant); !stored)
        return std::unexpected(std::move(stored.error()));
    return XeroConnectionInfo{tenant.tenant_id, tenant.tenant_name, tenant.id};
}

std::expected<void, std::string> store_xero_connection(DatabaseConnection& db, CredentialStore& keychain,
                                                       const Clock& clock, const XeroTokenResponse& tokens,
                                                       const XeroTenant& tenant) {
    // Sealed before the lock: the key may be a round trip to the credential store.
    const auto key = xero_token_key(keychain, WhenMissing::Make);
    return oauth::store_link(db, keychain, clock, oauth::kXeroLink, oauth::kQboLink, key,
                             {oauth::link_tokens(tokens), kXeroScope, {}, tenant.tenant_id, tenant.id, {}});
}

std::expected<std::string, std::string> refresh_xero_token(DatabaseConnection& db, CredentialStore& keychain,
                                                           const Clock& clock) {
    // The key function holds `keychain` by reference, so the table must not outlive this call. It
    // takes the WhenMissing choice as an argument, leaving that decision to the shared refresh.
    const oauth::TokenTable table{"xero_tokens", "No Xero tokens found: {}",
                                  [&](WhenMissing when) { return xero_token_key(keychain, when); }};
    return oauth::refresh_access_token<XeroTokenResponse>(
        db, clock, table, [] { return std::expected<oauth::TokenEndpoint, std::string>(token_endpoint()); },
        kRefreshTexts, read_token_answer);
}

// Reads the token from the database, so it has to run before the token row is deleted. It returns
// nothing, so a caller cannot tell a failed revocation from a finished one and carries on either
// way.
void revoke_xero_grant(DatabaseConnection& db, CredentialStore& keychain) {
    // A token that cannot be opened is not sent.
    std::optional<std::string> token;
    if (auto stored = latest_token_column(db, "refresh_token")) {
        // A plain token needs no key, so the credential store is asked only for a sealed one.
        const auto key = is_sealed_token(*stored) ? xero_token_key(keychain, WhenMissing::Fail) : TokenKey{};
        if (auto opened = open_token(key, *stored)) token = std::move(*opened);
        else std::fprintf(stderr, "Xero token revocation skipped: %s\n", opened.error().c_str());
    }
    if (token) {
        auto request = net::HttpRequest::post(xero_endpoints().revocation());
        request.form_body({{"token", *token}, {"client_id", xero_client_id()}});
        auto response = net::shared_http_client().send(request, identity_options());
        if (!response)
            std::fprintf(stderr, "Xero token revocation failed: %s\n", response.error().message.c_str());
        else if (response->status < 200 || response->status > 299)
            std::fprintf(stderr, "Xero token revocation failed: %s\n", net::http_status_text(response->status).c_str());
    }
}

// Takes the newest token row, opens its access token, then reads the tenant id from the business
// that row names, so the two belong together. A failed query gives the same text as an absent row.
std::expected<XeroTokens, std::string> load_xero_tokens(Connection& conn, const TokenKey& key) {
    auto row = conn.query_row(
        "SELECT t.access_token, t.expires_at, t.refresh_token, t.business_id FROM xero_tokens t "
        "ORDER BY t.updated_at DESC LIMIT 1",
        [](Row& r) {
            auto access = r.get<std::string>(0);
            (void)r.get<std::string>(1);
            (void)r.get<std::string>(2);
            return std::pair{std::move(access), r.get<std::string>(3)};
        });
    if (!row) return std::unexpected(database_error_text("No Xero tokens found — connect to Xero first"));
    // A token that cannot be opened is as good as none: the remedy is the same.
    auto access_token = open_token(key, row->first);
    if (!access_token) return std::unexpected(database_error_text("No Xero tokens found — connect to Xero first"));
    // The NOT NULL condition makes a business without a tenant id look like no row, which gives
    // the second error text rather than an empty tenant.
    auto tenant = conn.query_value<std::string>(
        "SELECT xero_tenant_id FROM business WHERE id = ?1 AND xero_tenant_id IS NOT NULL", row->second);
    if (!tenant) return std::unexpected(database_error_text("No Xero tenant ID found — connect to Xero first"));
    return XeroTokens{std::move(*access_token), std::move(*tenant)};
}

}  // namespace vantrel
