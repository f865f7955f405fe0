#pragma once
// The authorisation of one QuickBooks Online company in the user's browser: the consent address
// with the app's client id, the loopback listener that receives Intuit's redirect on port 63041
// (oauth/callback_listener.hpp), and the code exchange it runs (quickbooks/tokens.hpp). The outcome reaches the page as
// the events `qbo-auth-success` and `qbo-auth-error`.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quickbooks/auth_state.hpp"
#include "error.hpp"
#include "oauth/callback_listener.hpp"
#include "records/connections.hpp"

namespace vantrel {

class Clock;
class CredentialStore;
class DatabaseConnection;
namespace ipc {
class AppHandle;
}

// Where the callback listener binds and how long it waits (kQboCallbackPort and 300 seconds unless
// a test build moves them; the redirect address sent to Intuit always names kQboCallbackPort).
oauth::CallbackSettings& qbo_callback_settings();

// The three parameters of Intuit's redirect.
struct QboCallbackParams {
    std::string code;
    std::string state;
    std::string realm_id;
};

// The parameters of a redirect request, from its request line's query, or nothing when any of
// `code`, `state` and `realmId` is missing.
std::optional<QboCallbackParams> parse_qbo_callback_request(std::string_view request);

// The consent page's address for a client id and a state.
std::string qbo_authorization_url(std::string_view client_id, std::string_view state);

// Resolves the app credentials, stores a new pending authorisation, starts the listener and
// returns the address the browser opens.
Result<AuthUrlResponse> start_qbo_auth(QboAuthState& auth, DatabaseConnection& db,
                                       CredentialStore& keychain, const Clock& clock,
                                       const ipc::AppHandle& app);

// Redeems callback parameters handed over by a caller. The state must match both the caller's
// expected state and the pending authorisation, which it uses up; the exchange runs with the
// pending authorisation's app credentials.
Result<QboConnectionInfo> handle_qbo_callback(std::string code, std::string state,
                                              std::string realm_id, std::string expected_state,
                                              std::string client_id, std::string client_secret,
                                              QboAuthState& auth, DatabaseConnection& db,
                                              CredentialStore& keychain, const Clock& clock);

}  // namespace vantrel
