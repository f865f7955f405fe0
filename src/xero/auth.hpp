#pragma once
// The authorisation of one Xero organisation in the user's browser: the consent address with PKCE,
// the loopback listener that receives Xero's redirect on port 63040
// (oauth/callback_listener.hpp), and the code exchange it runs (xero/tokens.hpp). The outcome
// reaches the page as the events `xero-auth-success` and `xero-auth-error`.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "oauth/callback_listener.hpp"
#include "records/connections.hpp"
#include "xero/auth_state.hpp"

namespace vantrel {

class Clock;
class CredentialStore;
class DatabaseConnection;
namespace ipc {
class AppHandle;
}

// Where the callback listener binds and how long it waits (kXeroCallbackPort and 300 seconds unless
// a test build moves them; the redirect address sent to Xero always names kXeroCallbackPort).
oauth::CallbackSettings& xero_callback_settings();

// The consent page's address for a state and a verifier.
std::string xero_authorization_url(std::string_view state, std::string_view code_verifier);

// Prepares a pending authorisation, starts the listener and returns the address the browser opens.
Result<AuthUrlResponse> start_xero_auth(XeroAuthState& auth, DatabaseConnection& db,
                                        CredentialStore& keychain, const Clock& clock,
                                        const ipc::AppHandle& app);

// Redeems a code whose redirect carried `state`, checked against the pending authorisation.
Result<XeroConnectionInfo> handle_xero_callback(std::string code, std::string state,
                                                XeroAuthState& auth, DatabaseConnection& db,
                                                CredentialStore& keychain, const Clock& clock);

}  // namespace vantrel
