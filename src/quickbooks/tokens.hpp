#pragma once
// The QuickBooks tokens once the user has authorised the app: the code exchange at Intuit's token
// endpoint, the stored connection (token row, the business row's QuickBooks columns, the app
// credentials in the credential store) and the refresh that runs before every sync.
// Tokens stand in `quickbooks_tokens` sealed ("enc:v1:", AES-256-GCM under a key kept in the
// credential store, as the Xero tokens are) and never appear in a log line or an error text.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quickbooks/records.hpp"
#include "records/connections.hpp"
#include "oauth/token_seal.hpp"
#include "services/keychain_key.hpp"

namespace vantrel {

class Clock;
class Connection;
class CredentialStore;
class DatabaseConnection;

inline constexpr std::uint16_t kQboCallbackPort = 63041;
inline constexpr std::string_view kQboRedirectUri = "http://localhost:63041/callback";
inline constexpr std::string_view kQboScope = "com.intuit.quickbooks.accounting";
inline constexpr std::string_view kQboDefaultCompanyName = "QuickBooks Company";

// Where Intuit's consent page and token endpoint are reached (the same in sandbox mode). Test
// builds point them at a loopback fake.
struct QboEndpoints {
    std::string authorize = "https://appcenter.intuit.com/connect/oauth2";
    std::string token = "https://oauth.platform.intuit.com/oauth2/v1/tokens/bearer";
};

QboEndpoints qbo_endpoints();
void set_qbo_endpoints_for_testing(std::optional<QboEndpoints> endpoints);

// The app's client credentials.
struct QboClientCredentials {
    std::string client_id;
    std::string client_secret;
};

// What the sync reads before it fetches: the opened access token and the company's realm id.
struct QboTokens {
    std::string access_token;
    std::string realm_id;
};

// The key that seals the stored QuickBooks tokens (oauth/token_seal.hpp). Writers make it when
// missing (WhenMissing::Make); readers never do (WhenMissing::Fail).
TokenKey qbo_token_key(CredentialStore& keychain, WhenMissing when_missing);

// (access token, realm id) of the newest token row, the access token opened with `key`. The caller
// holds the lock. Any failure reads "No QBO tokens found — connect to QuickBooks first".
std::expected<QboTokens, std::string> load_qbo_tokens(Connection& conn, const TokenKey& key);

// Spends the newest stored refresh token for a new pair and stores it; returns the new access
// token. The lock is taken to read and to write, never across the request.
std::expected<std::string, std::string> refresh_qbo_token(DatabaseConnection& db, CredentialStore& keychain,
                                                          const Clock& clock);

// The app credentials the last connection stored.
std::expected<QboClientCredentials, std::string> load_qbo_client_credentials(CredentialStore& keychain);

// Redeems an authorisation code, looks up the company's name and stores the connection.
std::expected<QboConnectionInfo, std::string> exchange_qbo_code(std::string_view code, std::string_view realm_id,
                                                                const QboClientCredentials& app,
                                                                DatabaseConnection& db, CredentialStore& keychain,
                                                                const Clock& clock);

// One connection to store: the company, the token answer and the app credentials that earned it.
struct QboConnectionRecord {
    std::string realm_id;
    QboTokenResponse tokens;
    QboClientCredentials app;
    std::string company_name;
};

// Stores the connection as one transaction (a failure leaves any earlier connection as it was)
// and removes the Xero link; then keeps the app credentials in the credential store.
std::expected<void, std::string> store_qbo_connection(DatabaseConnection& db, CredentialStore& keychain,
                                                      const Clock& clock, const QboConnectionRecord& record);

}  // namespace vantrel
