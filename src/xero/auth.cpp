/*
 * Carries a Xero authorisation in the browser from the consent address to the code exchange.
 * start_xero_auth makes a fresh state and verifier, builds the address from them, leaves them in
 * the shared XeroAuthState and spawns a task that waits for the redirect. That task passes the
 * redirect to redeem_callback, which takes the pending entry and exchanges the code.
 * handle_xero_callback makes the same check and exchange for a caller that already holds the code
 * and state.
 */
#include "xero/auth.hpp"

#include <fmt/format.h>

#include "database/connection.hpp"
#include "event_table.hpp"
#include "ipc/events.hpp"
#include "ipc/reply.hpp"
#include "oauth/callback_listener.hpp"
#include "oauth/oauth.hpp"
#include "oauth/pending_auth.hpp"
#include "xero/tokens.hpp"

namespace vantrel {

namespace {

std::string success_page() {
    return R"(<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Xero Connected</title><style>)"
           R"(body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;)"
           R"(background:#fafaf8;color:#1a1a18;font-family:-apple-system,BlinkMacSystemFont,"Segoe UI",Roboto,)"
           R"(Helvetica,Arial,sans-serif}.card{background:#fff;border:1px solid #e5e3df;border-radius:1rem;)"
           R"(box-shadow:0 1px 3px rgba(0,0,0,.06);padding:2.5rem 3rem;text-align:center}.icon{font-size:3rem;)"
           R"(line-height:1;margin-bottom:1rem}h1{font-size:1.5rem;margin:0 0 .5rem}p{color:#8a8680;margin:0})"
           R"(</style></head><body><div class="card"><div class="icon">&#x2713;</div><h1>Connected to Xero</h1>)"
           R"(<p>You can close this tab and return to Vantrel.</p></div></body></html>)";
}

// Builds the page around the one part that varies, the reason, which is escaped before it joins
// the markup. Without that, a reason containing a character such as < would be read by the browser
// as a tag.
std::string failure_page(std::string_view reason) {
    return R"(<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Xero Connection Failed</title><style>)"
           R"(body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;)"
           R"(background:#fafaf8;color:#1a1a18;font-family:-apple-system,BlinkMacSystemFont,"Segoe UI",Roboto,)"
           R"(Helvetica,Arial,sans-serif}.card{background:#fff;border:1px solid #e5e3df;border-radius:1rem;)"
           R"(box-shadow:0 1px 3px rgba(0,0,0,.06);padding:2.5rem 3rem;text-align:center;max-width:32rem})"
           R"(.icon{font-size:3rem;line-height:1;margin-bottom:1rem;color:#b42318}h1{font-size:1.5rem;margin:0 0 .5rem})"
           R"(p{color:#8a8680;margin:0 0 .5rem}</style></head><body><div class="card"><div class="icon">&#x2717;</div>)"
           R"(<h1>Could not connect to Xero</h1><p>)" +
           oauth::html_escape(reason) + R"(</p><p>Return to Vantrel and try again.</p></div></body></html>)";
}

constexpr std::string_view kMissingParamsPage =
    "<!DOCTYPE html><html><body><h2>Error</h2><p>Missing code or state parameter.</p></body></html>";

// Reduces the parser's answer to yes or no, so this test and the parse in redeem_callback agree on
// what counts as a callback.
bool has_callback_params(std::string_view head) { return oauth::parse_callback_request(head).has_value(); }

// Being a namespace constant, it is still there for the spawned task after start_xero_auth has
// returned. Designated initialisers must follow the order in which CallbackSite declares its
// members.
constexpr oauth::CallbackSite kCallbackSite{
    .log_name = "Xero",
    .service = "Xero",
    .success_event = events::kXeroAuthSuccess,
    .error_event = events::kXeroAuthError,
    .missing_params_page = kMissingParamsPage,
    .has_params = has_callback_params,
    .success_page = success_page,
    .failure_page = failure_page,
};

// Redeems the redirect against the pending authorisation, which it uses up whatever the outcome.
std::expected<std::string, std::string> redeem_callback(std::string_view head, XeroAuthState& auth,
                                                        DatabaseConnection& db, CredentialStore& keychain,
                                                        const Clock& clock) {
    // Stays empty when the request does not parse; code_state is then empty too. code_state copies
    // no text, so params and head must outlive its use.
    const auto params = oauth::parse_callback_request(head);
    // Only a redirect with a code for the pending state gets past this.
    const auto code_state = params.transform([](const auto& p) { return std::string_view(p.state); });
    auto pending = oauth::take_for_redirect(auth.pending, head, code_state, "Xero");
    if (!pending) return std::unexpected(std::move(pending.error()));
    // params is read here without a test of its own and relies on the refusal just above.
    auto info = exchange_xero_code(params->code, pending->code_verifier, db, keychain, clock);
    if (!info) return std::unexpected(std::move(info.error()));
    return ipc::write_reply(*info);
}

}  // namespace

// The settings are built on the first call and shared by reference, so a change made through the
// result is seen by later reads of the port and the waiting time.
oauth::CallbackSettings& xero_callback_settings() {
    static oauth::CallbackSettings settings(kXeroCallbackPort);
    return settings;
}

// Only the S256 challenge goes into the address; the verifier itself is kept back for the
// exchange, where it proves that the same party began the authorisation. The scope and the
// redirect address are percent-encoded because a space or an ampersand in them would break the
// query string.
std::string xero_authorization_url(std::string_view state, std::string_view code_verifier) {
    return fmt::format(
        "{}?response_type=code&client_id={}&redirect_uri={}&scope={}&state={}&code_challenge={}"
        "&code_challenge_method=S256",
        xero_endpoints().authorize(), xero_client_id(), oauth::percent_encode(kXeroRedirectUri),
        oauth::percent_encode(kXeroScope), oauth::percent_encode(state),
        oauth::percent_encode(oauth::pkce_challenge_s256(code_verifier)));
}

Result<AuthUrlResponse> start_xero_auth(XeroAuthState& auth, DatabaseConnection& db,
                                        CredentialStore& keychain, const Clock& clock,
                                        const ipc::AppHandle& app) {
    std::string state = oauth::random_oauth_string(32);
    std::string code_verifier = oauth::random_oauth_string(128);
    // The address has to be built before the rebind below, whose callback moves both strings away.
    std::string url = xero_authorization_url(state, code_verifier);
    // Our own listener still waiting (Cancel, a closed tab) lets go of the port first; the port is
    // then busy only when another program holds it.
    auto port = auth.listener.rebind(xero_callback_settings().port(), [&] {
        // Handed to rebind rather than done beforehand, so that a listener still waiting from an
        // earlier start has stopped before the new entry appears.
        auth.pending.replace(PendingXeroAuth{std::move(state), std::move(code_verifier)});
    });
    if (!port)
        return fail(ErrorKind::conflict, fmt::format(
            "Port {} is in use by another application. Please close it and try again.", kXeroCallbackPort));
    // The task outlives this call: auth, keychain and clock are captured by reference and must
    // live until it ends, while app and db are copied. The lambda is mutable because the port it
    // owns is moved out again when serving begins.
    app.spawn([port = std::move(*port), app, &auth, db, &keychain, &clock]() mutable {
        const auto redeem = [&](std::string_view head) { return redeem_callback(head, auth, db, keychain, clock); };
        const auto awaited = [&auth](std::string_view state) { return auth.pending.awaits(state); };
        oauth::serve_callback(std::move(port), kCallbackSite, xero_callback_settings().wait(), app, awaited, redeem);
    });
    return AuthUrlResponse{std::move(url)};
}

Result<XeroConnectionInfo> handle_xero_callback(std::string code, std::string state,
                                                XeroAuthState& auth, DatabaseConnection& db,
                                                CredentialStore& keychain, const Clock& clock) {
    // The entry is taken before the states are compared, so a mismatch uses it up as well: a
    // second call with the right state then gets not_found, and a new start is needed.
    const auto pending = auth.pending.take();
    if (!pending) return fail(ErrorKind::not_found, "No active auth session found. Try again.");
    if (state != pending->state) return fail(ErrorKind::refused, "State mismatch — possible CSRF attack");
    return with_kind(ErrorKind::outside_service, exchange_xero_code(code, pending->code_verifier, db, keychain, clock));
}

}  // namespace vantrel
