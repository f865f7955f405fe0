/*
 * Connects a QuickBooks company through the user's browser. A start resolves the app credentials,
 * builds the consent address, binds the loopback port, records the pending authorisation and
 * spawns a task that waits for the redirect. That task parses the redirect, matches its state
 * against the pending authorisation and exchanges the code, while the caller already has the
 * address to open. A second entry point redeems parameters a caller hands over, through the same
 * exchange. Both routes draw on the one pending authorisation in QboAuthState, so a start must
 * come first and each authorisation can be redeemed once.
 */
#include "quickbooks/auth.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "database/connection.hpp"
#include "event_table.hpp"
#include "ipc/events.hpp"
#include "ipc/reply.hpp"
#include "oauth/callback_listener.hpp"
#include "oauth/oauth.hpp"
#include "oauth/pending_auth.hpp"
#include "quickbooks/api_client.hpp"
#include "quickbooks/tokens.hpp"
#include "services/clock.hpp"
#include "services/credential_store.hpp"
#include "utf8.hpp"

namespace vantrel {

namespace {

// Passed to the formatter as an argument and not as part of the format string, so its CSS braces
// stay single.
constexpr std::string_view kPageStyle =
    "*{margin:0;padding:0;box-sizing:border-box}\n"
    "body{font-family:system-ui,-apple-system,sans-serif;display:flex;align-items:center;justify-content:center;"
    "min-height:100vh;background:#fafaf8;color:#1a1a18}\n"
    ".card{text-align:center;padding:3rem 4rem;background:#fff;border-radius:1rem;border:1px solid #e8e6e3;"
    "box-shadow:0 1px 3px rgba(0,0,0,.04)}\n"
    ".icon{font-size:2.5rem;margin-bottom:1rem}\n"
    "h2{font-size:1.25rem;font-weight:600;margin-bottom:.5rem}\n"
    "p{color:#8a8680;font-size:.875rem;line-height:1.5}\n";

// Inserts title, icon and body as they are, because they carry markup and entities. A caller with
// outside text in them has to escape it first, as failure_page does.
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

// The reason is free text, so it is escaped before it joins the markup: a `<` in it shows as a
// character and opens no tag. The inline style lets a long unbroken reason wrap inside the card.
std::string failure_page(std::string_view reason) {
    return page("QuickBooks Connection Failed", "&#10007;",
                "<h2>Could not connect to QuickBooks</h2><p style=\"max-width:32rem;overflow-wrap:anywhere\">" +
                    oauth::html_escape(reason) +
                    "</p><p>Return to Vantrel and try again.</p>");
}

constexpr std::string_view kMissingParamsPage =
    "<!DOCTYPE html><html><body><h2>Error</h2><p>Missing code, state, or realmId parameter.</p></body></html>";

// Reduces the parse to yes or no for the site table, so the listener's check and the redemption
// share one definition of a complete redirect.
bool has_callback_params(std::string_view head) { return parse_qbo_callback_request(head).has_value(); }

// What the shared callback server needs to know about this service. The initialisers have to
// follow the declaration order of CallbackSite's members, as C++ requires of designated
// initialisers.
constexpr oauth::CallbackSite kCallbackSite{
    .log_name = "QBO",
    .service = "QuickBooks",
    .success_event = events::kQboAuthSuccess,
    .error_event = events::kQboAuthError,
    .missing_params_page = kMissingParamsPage,
    .has_params = has_callback_params,
    .success_page = success_page,
    .failure_page = failure_page,
};

// Redeems the redirect against the pending authorisation, which it uses up whatever the outcome,
// with the app credentials that authorisation was started with.
std::expected<std::string, std::string> redeem_callback(std::string_view head, QboAuthState& auth,
                                                        DatabaseConnection& db, CredentialStore& keychain,
                                                        const Clock& clock) {
    // May be empty here. It is dereferenced further down only after take_for_redirect has
    // succeeded, so that check has to stay ahead of the exchange.
    const auto params = parse_qbo_callback_request(head);
    // Only a redirect with a code for the pending state gets past this.
    const auto code_state = params.transform([](const auto& p) { return std::string_view(p.state); });
    auto pending = oauth::take_for_redirect(auth.pending, head, code_state, "QuickBooks");
    if (!pending) return std::unexpected(std::move(pending.error()));
    // The credentials come from the pending authorisation and not from a fresh lookup, so a change
    // to the stored ones while the browser is open does not affect this exchange.
    auto info = exchange_qbo_code(params->code, params->realm_id, {pending->client_id, pending->client_secret}, db,
                                  keychain, clock);
    if (!info) return std::unexpected(std::move(info.error()));
    return ipc::write_reply(*info);
}

// The stored value, else the environment's (which start-up filled from `.env` too).
std::optional<std::string> app_credential(CredentialStore& keychain, std::string_view user, const char* variable) {
    // An entry that cannot be opened and one that yields no password are treated alike: both fall
    // through to the environment.
    if (auto entry = CredentialEntry::open(keychain, kCredentialService, user))
        if (auto value = entry->get_password()) return std::move(*value);
    // The null test comes first because getenv returns null for an unset variable. A value that is
    // not valid UTF-8 counts as not set.
    if (const char* value = std::getenv(variable); value && is_valid_utf8(value)) return std::string(value);
    return std::nullopt;
}

}  // namespace

oauth::CallbackSettings& qbo_callback_settings() {
    // Built on the first call and shared by all later ones. The reference is mutable, so a change
    // made through it is seen by the next authorisation that starts.
    static oauth::CallbackSettings settings(kQboCallbackPort);
    return settings;
}

std::optional<QboCallbackParams> parse_qbo_callback_request(std::string_view request) {
    static constexpr std::string_view keys[] = {"code", "state", "realmId"};
    auto values = oauth::callback_query_values(request, keys);
    // The slots follow the order of `keys`: 0 is the code, 1 the state, 2 the realm id. A query of
    // `code=a&state=b` leaves slot 2 empty and the whole result is nothing, never a partly filled
    // struct.
    if (!values || !(*values)[0] || !(*values)[1] || !(*values)[2]) return std::nullopt;
    return QboCallbackParams{std::move(*(*values)[0]), std::move(*(*values)[1]), std::move(*(*values)[2])};
}

// Each inserted value is percent-encoded, so a client id of `a&b` goes out as `a%26b` and cannot
// start a parameter of its own. The endpoint itself is inserted unencoded, since its slashes and
// colon have to survive.
std::string qbo_authorization_url(std::string_view client_id, std::string_view state) {
    return fmt::format("{}?client_id={}&response_type=code&scope={}&redirect_uri={}&state={}",
                       qbo_endpoints().authorize, oauth::percent_encode(client_id), oauth::percent_encode(kQboScope),
                       oauth::percent_encode(kQboRedirectUri), oauth::percent_encode(state));
}

Result<AuthUrlResponse> start_qbo_auth(QboAuthState& auth, DatabaseConnection& db,
                                       CredentialStore& keychain, const Clock& clock,
                                       const ipc::AppHandle& app) {
    // Both credentials are resolved before the listener or the pending authorisation is touched,
    // so a missing one leaves an earlier authorisation waiting as it was.
    auto client_id = app_credential(keychain, kUserQboClientId, "QBO_CLIENT_ID");
    if (!client_id)
        return fail(ErrorKind::not_found, std::string(
            "QuickBooks Client ID not configured. Set QBO_CLIENT_ID env var or connect once with credentials."));
    auto client_secret = app_credential(keychain, kUserQboClientSecret, "QBO_CLIENT_SECRET");
    if (!client_secret)
        return fail(ErrorKind::not_found, "QuickBooks Client Secret not configured. Set QBO_CLIENT_SECRET env var.");
    std::string state = oauth::random_oauth_string(32);
    // Has to be built before the rebind, whose callback moves the state and the client id away.
    std::string url = qbo_authorization_url(*client_id, state);
    // Our own listener still waiting (Cancel, a closed tab) lets go of the port first; the port is
    // then busy only when another program holds it.
    auto port = auth.listener.rebind(qbo_callback_settings().port(), [&] {
        auth.pending.replace(PendingQboAuth{std::move(state), std::move(*client_id), std::move(*client_secret)});
    });
    if (!port)
        return fail(ErrorKind::conflict, fmt::format(
            "Port {} is in use by another application. Please close it and try again.", kQboCallbackPort));
    // The task outlives this call. It owns the bound port and its own copies of `app` and `db`,
    // but holds `auth`, `keychain` and `clock` by reference, so those three must live until it
    // ends. `mutable` lets it move the port on.
    app.spawn([port = std::move(*port), app, &auth, db, &keychain, &clock]() mutable {
        const auto redeem = [&](std::string_view head) { return redeem_callback(head, auth, db, keychain, clock); };
        const auto awaited = [&auth](std::string_view state) { return auth.pending.awaits(state); };
        oauth::serve_callback(std::move(port), kCallbackSite, qbo_callback_settings().wait(), app, awaited, redeem);
    });
    return AuthUrlResponse{std::move(url)};
}

Result<QboConnectionInfo> handle_qbo_callback(std::string code, std::string state,
                                              std::string realm_id, std::string expected_state,
                                              std::string client_id, std::string client_secret,
                                              QboAuthState& auth, DatabaseConnection& db,
                                              CredentialStore& keychain, const Clock& clock) {
    // These two checks run before the pending authorisation is taken, so a call they refuse leaves
    // it in place for the real redirect.
    if (state != expected_state) return fail(ErrorKind::refused, "State mismatch — possible CSRF attack");
    if (!is_qbo_realm_id(realm_id)) return fail(ErrorKind::refused, std::string(kInvalidQboRealmId));
    // A caller's own expected state and credentials prove nothing: only the authorisation this
    // back end started, with the credentials Intuit issued its code for, is redeemed.
    const auto pending = auth.pending.take();
    if (!pending) return fail(ErrorKind::not_found, "No active auth session found. Try again.");
    // By now the pending authorisation has been taken, so a mismatch here ends it and the user has
    // to start again.
    if (state != pending->state) return fail(ErrorKind::refused, "State mismatch — possible CSRF attack");
    (void)client_id;
    (void)client_secret;
    // Exchange failures arrive as plain text and are given the kind for an outside service, which
    // sets them apart from the refusals above.
    return with_kind(ErrorKind::outside_service,
                     exchange_qbo_code(code, realm_id, {pending->client_id, pending->client_secret}, db, keychain, clock));
}

}  // namespace vantrel
