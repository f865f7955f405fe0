#pragma once
// The Xero tokens once the user has authorised the app: where Xero's hosts are, the code exchange
// at the identity service and the stored link (token row, the business row's Xero columns), the
// refresh that runs before every full sync, the revocation, and the tokens the syncs read.
// Tokens live in `xero_tokens`, sealed (oauth/token_seal.hpp), and never appear in a log line or an
// error text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "oauth/token_seal.hpp"
#include "records/connections.hpp"
#include "xero/records.hpp"

namespace vantrel {

class Clock;
class Connection;
class CredentialStore;
class DatabaseConnection;

inline constexpr std::uint16_t kXeroCallbackPort = 63040;
inline constexpr std::string_view kXeroRedirectUri = "http://localhost:63040/callback";
inline constexpr std::string_view kXeroScope =
    "accounting.transactions accounting.contacts accounting.settings accounting.reports.read "
    "payroll.employees payroll.payruns payroll.settings offline_access";

// Where Xero's three hosts are reached. Test builds point them at a loopback fake.
struct XeroEndpoints {
    std::string login = "https://login.xero.com";
    std::string identity = "https://identity.xero.com";
    std::string api = "https://api.xero.com";

    std::string authorize() const { return login + "/identity/connect/authorize"; }
    std::string token() const { return identity + "/connect/token"; }
    std::string revocation() const { return identity + "/connect/revocation"; }
    std::string connections() const { return api + "/connections"; }
    std::string accounting() const { return api + "/api.xro/2.0"; }
    std::string payroll() const { return api + "/payroll.xro/1.0"; }
};

XeroEndpoints xero_endpoints();
void set_xero_endpoints_for_testing(std::optional<XeroEndpoints> endpoints);

// XERO_CLIENT_ID when set, else the application's own registration (a build-time setting).
std::string xero_client_id();

// What the syncs read before they fetch: the opened access token and the organisation's tenant id.
struct XeroTokens {
    std::string access_token;
    std::string tenant_id;
};

// Exchanges a code for tokens, picks the first organisation and stores the link.
std::expected<XeroConnectionInfo, std::string> exchange_xero_code(std::string_view code,
                                                                  std::string_view code_verifier,
                                                                  DatabaseConnection& db, CredentialStore& keychain,
                                                                  const Clock& clock);

std::expected<void, std::string> store_xero_connection(DatabaseConnection& db, CredentialStore& keychain,
                                                       const Clock& clock, const XeroTokenResponse& tokens,
                                                       const XeroTenant& tenant);

// Refreshes the newest tokens; returns the new access token.
std::expected<std::string, std::string> refresh_xero_token(DatabaseConnection& db, CredentialStore& keychain,
                                                           const Clock& clock);

// Revokes the newest refresh token, which ends the whole grant at Xero, access tokens included.
// Failures are written to standard error only.
void revoke_xero_grant(DatabaseConnection& db, CredentialStore& keychain);

// The key that seals the stored Xero tokens. Writers make it when missing (WhenMissing::Make);
// readers never do (WhenMissing::Fail).
TokenKey xero_token_key(CredentialStore& keychain, WhenMissing when_missing);

// (access token, tenant id) of the newest token row, the access token opened with `key`. The caller
// holds the lock and fetched `key` (xero_token_key with WhenMissing::Fail) before taking it.
std::expected<XeroTokens, std::string> load_xero_tokens(Connection& conn, const TokenKey& key);

}  // namespace vantrel
