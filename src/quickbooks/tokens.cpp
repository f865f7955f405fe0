#include "quickbooks/tokens.hpp"

#include <fmt/format.h>

#include <mutex>

#include "database/connection.hpp"
#include "net/http_client.hpp"
#include "net/json_record_reader.hpp"
#include "oauth/accounting_link.hpp"
#include "oauth/oauth.hpp"
#include "oauth/token_grant.hpp"
#include "quickbooks/api_client.hpp"
#include "services/clock.hpp"
#include "services/credential_store.hpp"
#include "oauth/token_seal.hpp"

namespace vantrel {

namespace {

// Intuit's requests get a bound of their own, so a service that never answers cannot hold a
// refresh, a sync or the listener's exchange for ever.
constexpr auto kServiceTimeout = std::chrono::seconds(60);
constexpr std::string_view kNoTokens = "No QBO tokens found — connect to QuickBooks first";

std::mutex g_endpoints_mutex;
std::optional<QboEndpoints> g_endpoints;

constexpr oauth::GrantTexts kExchangeTexts{"Token request failed: {}", "QBO token exchange failed ({}): {}",
                                           "Failed to parse token response: {}"};
constexpr oauth::GrantTexts kRefreshTexts{"Token refresh request failed: {}", "QBO token refresh failed ({}): {}",
                                          "Failed to parse refresh response: {}"};

// QuickBooks's app is a confidential client: HTTP Basic of its id and secret, nothing of them in
// the form. An answer that does not read as tokens is reported with the reader's own detail.
oauth::TokenEndpoint token_endpoint(const QboClientCredentials& app) {
    return {qbo_endpoints().token, oauth::ClientAuth::basic, app.client_id, app.client_secret, true, kServiceTimeout};
}

std::expected<QboTokenResponse, std::string> read_token_answer(std::string_view body) {
    return net::read_json_record<QboTokenResponse>(body);
}

// The company's name as QuickBooks knows it, or the default on any failure: a name is a nicety,
// never a reason to refuse a connection the user has just granted.
std::string company_name(std::string_view access_token, std::string_view realm_id) {
    auto company = fetch_qbo_company_info(QboApi{}, access_token, realm_id);
    if (!company || !company->company_name) return std::string(kQboDefaultCompanyName);
    return std::move(*company->company_name);
}

std::optional<std::string> read_entry(CredentialStore& keychain, std::string_view user) {
    auto entry = CredentialEntry::open(keychain, kCredentialService, user);
    if (!entry) return std::nullopt;
    auto value = entry->get_password();
    if (!value) return std::nullopt;
    return std::move(*value);
}

}  // namespace

QboEndpoints qbo_endpoints() {
    std::lock_guard lock(g_endpoints_mutex);
    return g_endpoints.value_or(QboEndpoints{});
}

void set_qbo_endpoints_for_testing(std::optional<QboEndpoints> endpoints) {
    std::lock_guard lock(g_endpoints_mutex);
    g_endpoints = std::move(endpoints);
}

TokenKey qbo_token_key(CredentialStore& keychain, WhenMissing when_missing) {
    return sealed_token_key(keychain, kUserQboTokenKey, "QuickBooks", when_missing);
}

std::expected<QboTokens, std::string> load_qbo_tokens(Connection& conn, const TokenKey& key) {
    auto row = conn.query_row("SELECT access_token, realm_id FROM quickbooks_tokens ORDER BY updated_at DESC LIMIT 1",
                              [](Row& r) { return QboTokens{r.get<std::string>(0), r.get<std::string>(1)}; });
    if (!row) return std::unexpected(std::string(kNoTokens));
    // A token that cannot be opened is as good as none: the remedy is the same.
    auto access_token = open_token(key, row->access_token);
    if (!access_token) return std::unexpected(std::string(kNoTokens));
    row->access_token = std::move(*access_token);
    return std::move(*row);
}

std::expected<QboClientCredentials, std::string> load_qbo_client_credentials(CredentialStore& keychain) {
    auto id = read_entry(keychain, kUserQboClientId);
    if (!id) return std::unexpected(std::string("QBO client ID not found in settings"));
    auto secret = read_entry(keychain, kUserQboClientSecret);
    if (!secret) return std::unexpected(std::string("QBO client secret not found in settings"));
    return QboClientCredentials{std::move(*id), std::move(*secret)};
}

std::expected<QboConnectionInfo, std::string> exchange_qbo_code(std::string_view code, std::string_view realm_id,
                                                                const QboClientCredentials& app,
                                                                DatabaseConnection& db, CredentialStore& keychain,
                                                                const Clock& clock) {
    // Checked before the code is spent: a connection whose API calls would go astray is no connection.
    if (!is_qbo_realm_id(realm_id)) return std::unexpected(std::string(kInvalidQboRealmId));
    auto tokens = oauth::request_tokens<QboTokenResponse>(
        token_endpoint(app), oauth::authorization_code_grant(code, kQboRedirectUri), kExchangeTexts, read_token_answer);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    QboConnectionRecord record{std::string(realm_id), std::move(*tokens), app, ""};
    record.company_name = company_name(record.tokens.access_token, realm_id);
    if (auto stored = store_qbo_connection(db, keychain, clock, record); !stored)
        return std::unexpected(std::move(stored.error()));
    return QboConnectionInfo{std::move(record.realm_id), std::move(record.company_name)};
}

std::expected<void, std::string> store_qbo_connection(DatabaseConnection& db, CredentialStore& keychain,
                                                      const Clock& clock, const QboConnectionRecord& record) {
    // Sealed before the lock: the key may be a round trip to the credential store.
    const auto key = qbo_token_key(keychain, WhenMissing::Make);
    return oauth::store_link(db, keychain, clock, oauth::kQboLink, oauth::kXeroLink, key,
                             {oauth::link_tokens(record.tokens),
                              kQboScope,
                              {{"realm_id", record.realm_id}},
                              record.realm_id,
                              record.company_name,
                              {record.app.client_id, record.app.client_secret}});
}

std::expected<std::string, std::string> refresh_qbo_token(DatabaseConnection& db, CredentialStore& keychain,
                                                          const Clock& clock) {
    const oauth::TokenTable table{"quickbooks_tokens", "No QBO tokens found: {}",
                                  [&](WhenMissing when) { return qbo_token_key(keychain, when); }};
    // The app credentials the tokens were granted to, read once a token row is known to exist.
    const auto endpoint = [&]() -> std::expected<oauth::TokenEndpoint, std::string> {
        auto app = load_qbo_client_credentials(keychain);
        if (!app) return std::unexpected(std::move(app.error()));
        return token_endpoint(*app);
    };
    return oauth::refresh_access_token<QboTokenResponse>(db, clock, table, endpoint, kRefreshTexts,
                                                         read_token_answer);
}

}  // namespace vantrel
