#include "quickbooks/auth.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>

#include "database/connection.hpp"
#include "event_table.hpp"
#include "ipc/events.hpp"
#include "ipc/reply.hpp"
#include "oauth/oauth.hpp"
#include "quickbooks/tokens.hpp"
#include "services/clock.hpp"
#include "services/credential_store.hpp"

namespace vantrel {

namespace {

// A browser sends its request line at once; a connection that sends nothing is let go after this.
constexpr auto kRequestReadLimit = std::chrono::seconds(10);
constexpr std::size_t kRequestHeadBytes = 8192;

std::mutex g_settings_mutex;
std::optional<std::chrono::milliseconds> g_wait;
std::optional<std::uint16_t> g_port;

constexpr std::string_view kPageStyle =
    "*{margin:0;padding:0;box-sizing:border-box}\n"
    "body{font-family:system-ui,-apple-system,sans-serif;display:flex;align-items:center;justify-content:center;"
    "min-height:100vh;background:#fafaf8;color:#1a1a18}\n"
    ".card{text-align:center;padding:3rem 4rem;background:#fff;border-radius:1rem;border:1px solid #e8e6e3;"
    "box-shadow:0 1px 3px rgba(0,0,0,.04)}\n"
    ".icon{font-size:2.5rem;margin-bottom:1rem}\n"
    "h2{font-size:1.25rem;font-weight:600;margin-bottom:.5rem}\n"
    "p{color:#8a8680;font-size:.875rem;line-height:1.5}\n";

std::string page(std::string_view title, std::string_view icon, std::string_view body) {
    return fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>{}</title>\n<style>\n{}</style>\n"
        "</head>\n<body>\n<div class=\"card\"><div class=\"icon\">{}</div>{}</div>\n</body>\n</html>\n",
        title, kPageStyle, icon, body);
}

std::string success_page() {
    return page("QuickBooks Connected", "&#10003;",
                "<h2>Connected to QuickBooks</h2><p>You can close this tab and return to Vantrel.</p>");
}

std::string failure_page(std::string_view reason) {
    return page("QuickBooks Connection Failed", "&#10007;",
                "<h2>Could not connect to QuickBooks</h2><p style=\"max-width:32rem;overflow-wrap:anywhere\">" +
                    oauth::html_escape(reason) +
                    "</p><p>Return to Vantrel and try again.</p>");
}

constexpr std::string_view kMissingParamsPage =
    "<!DOCTYPE html><html><body><h2>Error</h2><p>Missing code, state, or realmId parameter.</p></body></html>";

// Serves the one connection the browser makes: its redirect is checked against the pending
// authorisation and redeemed before the browser hears the outcome, so the page it shows tells
// the truth. The page learns the outcome from the events.
void qbo_callback_listener(oauth::LoopbackListener listener, const ipc::AppHandle& app, QboAuthState& auth,
                           DatabaseConnection db, CredentialStore& keychain, const Clock& clock) {
    const auto deadline = std::chrono::steady_clock::now() + qbo_callback_wait();
    auto accepted = listener.accept_until(deadline);
    if (accepted.timed_out) {
        std::fputs("QBO callback listener timed out\n", stderr);
        return;
    }
    if (accepted.fd < 0) {
        std::fprintf(stderr, "QBO callback accept error: %s\n", accepted.error.c_str());
        return;
    }
    // One connection is all this listener serves.
    listener.close();
    const int fd = accepted.fd;
    const auto read_deadline = std::min(deadline, std::chrono::steady_clock::now() + kRequestReadLimit);
    const std::string head = oauth::read_request_head(fd, kRequestHeadBytes, read_deadline);
    if (head.empty()) {
        oauth::close_socket(fd);
        return;
    }
    auto params = parse_qbo_callback_request(head);
    if (!params) {
        oauth::write_all(fd, oauth::http_answer(400, "text/html", kMissingParamsPage));
        oauth::close_socket(fd);
        return;
    }
    std::optional<PendingQboAuth> pending;
    {
        std::lock_guard lock(auth.mutex);
        pending = std::exchange(auth.pending, std::nullopt);
    }
    std::expected<QboConnectionInfo, std::string> outcome =
        !pending ? std::unexpected(std::string("No active auth session found. Try again."))
        : params->state != pending->state
            ? std::unexpected(std::string("State mismatch — possible CSRF. Try again."))
            : exchange_qbo_code(params->code, params->realm_id, {pending->client_id, pending->client_secret}, db,
                                keychain, clock);
    const std::string body = outcome ? success_page() : failure_page(outcome.error());
    oauth::write_all(fd, oauth::http_answer(outcome ? 200 : 400, "text/html; charset=utf-8", body));
    oauth::close_socket(fd);
    if (outcome) (void)app.emit(events::kQboAuthSuccess, ipc::write_reply(*outcome));
    else (void)app.emit(events::kQboAuthError, nlohmann::json(outcome.error()).dump());
}

// The stored value, else the environment's (which start-up filled from `.env` too).
std::optional<std::string> app_credential(CredentialStore& keychain, std::string_view user, const char* variable) {
    if (auto entry = CredentialEntry::open(keychain, kCredentialService, user))
        if (auto value = entry->get_password()) return std::move(*value);
    if (const char* value = std::getenv(variable); value && oauth::is_valid_utf8(value)) return std::string(value);
    return std::nullopt;
}

}  // namespace

std::chrono::milliseconds qbo_callback_wait() {
    std::lock_guard lock(g_settings_mutex);
    return g_wait.value_or(std::chrono::seconds(300));
}

void set_qbo_callback_wait_for_testing(std::optional<std::chrono::milliseconds> wait) {
    std::lock_guard lock(g_settings_mutex);
    g_wait = wait;
}

std::uint16_t qbo_callback_port() {
    std::lock_guard lock(g_settings_mutex);
    return g_port.value_or(kQboCallbackPort);
}

void set_qbo_callback_port_for_testing(std::optional<std::uint16_t> port) {
    std::lock_guard lock(g_settings_mutex);
    g_port = port;
}

std::optional<QboCallbackParams> parse_qbo_callback_request(std::string_view request) {
    static constexpr std::string_view keys[] = {"code", "state", "realmId"};
    auto values = oauth::callback_query_values(request, keys);
    if (!values || !(*values)[0] || !(*values)[1] || !(*values)[2]) return std::nullopt;
    return QboCallbackParams{std::move(*(*values)[0]), std::move(*(*values)[1]), std::move(*(*values)[2])};
}

std::string qbo_authorization_url(std::string_view client_id, std::string_view state) {
    return fmt::format("{}?client_id={}&response_type=code&scope={}&redirect_uri={}&state={}",
                       qbo_endpoints().authorize, oauth::percent_encode(client_id), oauth::percent_encode(kQboScope),
                       oauth::percent_encode(kQboRedirectUri), oauth::percent_encode(state));
}

std::expected<AuthUrlResponse, std::string> start_qbo_auth(QboAuthState& auth, DatabaseConnection& db,
                                                           CredentialStore& keychain, const Clock& clock,
                                                           const ipc::AppHandle& app) {
    auto client_id = app_credential(keychain, kUserQboClientId, "QBO_CLIENT_ID");
    if (!client_id)
        return std::unexpected(std::string(
            "QuickBooks Client ID not configured. Set QBO_CLIENT_ID env var or connect once with credentials."));
    auto client_secret = app_credential(keychain, kUserQboClientSecret, "QBO_CLIENT_SECRET");
    if (!client_secret)
        return std::unexpected(std::string("QuickBooks Client Secret not configured. Set QBO_CLIENT_SECRET env var."));
    std::string state = oauth::random_oauth_string(32);
    std::string url = qbo_authorization_url(*client_id, state);
    {
        std::lock_guard lock(auth.mutex);
        auth.pending = PendingQboAuth{std::move(state), std::move(*client_id), std::move(*client_secret)};
    }
    // The listener binds the port itself and keeps it for its whole wait, so no other program can
    // slip in between a trial bind and the real one and receive the redirect.
    auto listener = oauth::LoopbackListener::bind(qbo_callback_port());
    if (!listener)
        return std::unexpected(fmt::format(
            "Port {} is in use by another application. Please close it and try again.", kQboCallbackPort));
    app.spawn([listener = std::move(*listener), app, &auth, db, &keychain, &clock]() mutable {
        qbo_callback_listener(std::move(listener), app, auth, db, keychain, clock);
    });
    return AuthUrlResponse{std::move(url)};
}

std::expected<QboConnectionInfo, std::string> handle_qbo_callback(std::string code, std::string state,
                                                                  std::string realm_id, std::string expected_state,
                                                                  std::string client_id, std::string client_secret,
                                                                  QboAuthState& auth, DatabaseConnection& db,
                                                                  CredentialStore& keychain, const Clock& clock) {
    if (state != expected_state) return std::unexpected(std::string("State mismatch — possible CSRF attack"));
    // A caller's own expected state and credentials prove nothing: only the authorisation this
    // back end started, with the credentials Intuit issued its code for, is redeemed.
    std::optional<PendingQboAuth> pending;
    {
        std::lock_guard lock(auth.mutex);
        pending = std::exchange(auth.pending, std::nullopt);
    }
    if (!pending) return std::unexpected(std::string("No active auth session found. Try again."));
    if (state != pending->state) return std::unexpected(std::string("State mismatch — possible CSRF attack"));
    (void)client_id;
    (void)client_secret;
    return exchange_qbo_code(code, realm_id, {pending->client_id, pending->client_secret}, db, keychain, clock);
}

}  // namespace vantrel
