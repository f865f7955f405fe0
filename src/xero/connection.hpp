#pragma once
// The link to one Xero organisation: the authorisation in the browser with its loopback callback,
// the code exchange, the stored tokens and their refresh, the status and the disconnection.
// Tokens live in `xero_tokens`, sealed (xero/token_seal.hpp), and never appear in a log line or an
// error text.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "oauth/token_seal.hpp"
#include "records/connections.hpp"
#include "xero/auth_state.hpp"
#include "xero/records.hpp"

namespace vantrel {

class Connection;
class CredentialStore;
class DatabaseConnection;
namespace ipc {
class AppHandle;
}
namespace net {
class HttpClient;
}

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
// How long the callback listener waits for the browser (300 seconds unless a test shortens it).
std::chrono::milliseconds xero_callback_wait();
void set_xero_callback_wait_for_testing(std::optional<std::chrono::milliseconds> wait);

// The port the callback listener binds (kXeroCallbackPort unless a test moves it; the redirect
// address sent to Xero always names kXeroCallbackPort).
std::uint16_t xero_callback_port();
void set_xero_callback_port_for_testing(std::optional<std::uint16_t> port);

// XERO_CLIENT_ID when set, else the application's own registration (a build-time setting).
std::string xero_client_id();

// ---- authorisation ---------------------------------------------------------------------------

// Prepares a pending authorisation, starts the callback listener and returns the address the
// browser opens.
std::expected<AuthUrlResponse, std::string> start_xero_auth(XeroAuthState& auth, DatabaseConnection& db,
                                                            CredentialStore& keychain, const ipc::AppHandle& app);

// The address of the consent page for a state and a verifier.
std::string xero_authorization_url(std::string_view state, std::string_view code_verifier);

// Redeems a code whose redirect carried `state`, checked against the pending authorisation.
std::expected<XeroConnectionInfo, std::string> handle_xero_callback(std::string code, std::string state,
                                                                    XeroAuthState& auth, DatabaseConnection& db,
                                                                    CredentialStore& keychain);

// Exchanges a code for tokens, picks the first organisation and stores the link.
std::expected<XeroConnectionInfo, std::string> exchange_xero_code(std::string_view code,
                                                                  std::string_view code_verifier,
                                                                  DatabaseConnection& db, CredentialStore& keychain);

std::expected<void, std::string> store_xero_connection(DatabaseConnection& db, CredentialStore& keychain,
                                                       const XeroTokenResponse& tokens, const XeroTenant& tenant);

// ---- the stored link -------------------------------------------------------------------------

// Refreshes the newest tokens; returns the new access token.
std::expected<std::string, std::string> refresh_xero_token(DatabaseConnection& db, CredentialStore& keychain);
std::expected<void, std::string> disconnect_xero(DatabaseConnection& db, CredentialStore& keychain);
std::expected<std::optional<XeroConnectionInfo>, std::string> get_xero_connection_status(DatabaseConnection& db);
// The key that seals the stored Xero tokens (oauth/token_seal.hpp). Writers make it when missing
// (WhenMissing::Make); readers never do (WhenMissing::Fail).
TokenKey xero_token_key(CredentialStore& keychain, WhenMissing when_missing);

// (access token, tenant id) of the newest token row; the caller holds the lock and fetched `key`
// (xero_token_key with WhenMissing::Fail) before taking it.
std::expected<std::pair<std::string, std::string>, std::string> load_xero_tokens(Connection& conn,
                                                                                 const TokenKey& key);

}  // namespace vantrel
