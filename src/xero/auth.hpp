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

#include "records/connections.hpp"
#include "xero/auth_state.hpp"

namespace vantrel {

class Clock;
class CredentialStore;
class DatabaseConnection;
namespace ipc {
class AppHandle;
}

// How long the callback listener waits for the browser (300 seconds unless a test shortens it).
std::chrono::milliseconds xero_callback_wait();
void set_xero_callback_wait_for_testing(std::optional<std::chrono::milliseconds> wait);
// The port the listener binds (kXeroCallbackPort unless a test moves it; the redirect address sent
// to Xero always names kXeroCallbackPort).
std::uint16_t xero_callback_port();
void set_xero_callback_port_for_testing(std::optional<std::uint16_t> port);

// The consent page's address for a state and a verifier.
std::string xero_authorization_url(std::string_view state, std::string_view code_verifier);

// Prepares a pending authorisation, starts the listener and returns the address the browser opens.
std::expected<AuthUrlResponse, std::string> start_xero_auth(XeroAuthState& auth, DatabaseConnection& db,
                                                            CredentialStore& keychain, const Clock& clock,
                                                            const ipc::AppHandle& app);

// Redeems a code whose redirect carried `state`, checked against the pending authorisation.
std::expected<XeroConnectionInfo, std::string> handle_xero_callback(std::string code, std::string state,
                                                                    XeroAuthState& auth, DatabaseConnection& db,
                                                                    CredentialStore& keychain, const Clock& clock);

}  // namespace vantrel
