// The Xero connection driven through the headless host against the loopback fake: the
// authorisation address, the callback listener over raw TCP, the code exchange and the stored
// link, refresh, status and disconnection. Each host's listener gets a free port of its own, so
// the tests can run side by side; the host stops a listener still waiting when its input ends.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "compliance_test_support.hpp"
#include "database_test_support.hpp"
#include "fake_xero.hpp"
#include "loopback_client.hpp"
#include "net/http_client.hpp"
#include "oauth/oauth.hpp"

namespace vantrel {
namespace {

using compliancetest::InvokeSession;
using nlohmann::json;
using testsupport::browser;
using testsupport::free_port;
using testsupport::FakeXero;
using testsupport::Reply;

// Each Session hands this instant to its host together with the UTC zone. The tests check stored
// times against one another, such as expiry against creation, and not against this text.
constexpr const char* kNow = "2025-03-01T12:00:00Z";

// Members are built in the order they are declared, and host comes last because its constructor
// needs the folder's path, the fake's address and the port. Destruction runs the other way, so the
// host ends while the fake and its home folder still exist. Keep this order when adding a member.
struct Session {
    dbtest::TempDir home;
    FakeXero xero;
    int port;
    InvokeSession host;

    // The default argument is evaluated afresh at each call, so two sessions in one test ask for a
    // port each. A test that needs a particular port, such as one already held, passes it in and
    // gives an empty env first.
    explicit Session(std::vector<std::string> env = {}, int listen_port = free_port())
        : port(listen_port), host(home.path(), kNow, "UTC", with_fake(xero, port, std::move(env))) {}

    // Static because it runs in the constructor's initialiser list, before host exists. The
    // caller's own entries come first and these four are added behind them.
    static std::vector<std::string> with_fake(const FakeXero& xero, int port, std::vector<std::string> env) {
        env.push_back("VANTREL_TEST_XERO_URL=" + xero.base_url());
        // This moves only the place where the listener waits. The redirect address and the port
        // error are expected to go on naming 63040, which is why tests compare those texts with
        // 63040 but connect to port.
        env.push_back("VANTREL_TEST_XERO_CALLBACK_PORT=" + std::to_string(port));
        env.push_back("XERO_CLIENT_ID=TESTCLIENT");
        env.push_back("VANTREL_TEST_KEYCHAIN=memory");
        return env;
    }

    // Opens the host's database file directly, while the host is still running, so a test can
    // compare what was stored with what a command answered. A connection is opened for each query
    // and dropped after it.
    Connection db() const { return dbtest::open_raw(compliancetest::data_folder(home.path()) / "vantrel.db"); }
    // Queries select a single text column: several values are joined with '|' and numbers are cast
    // to TEXT in the SQL. No matching row gives an empty vector, which tests use to show that
    // nothing was stored, so [0] is for queries known to have a row.
    std::vector<std::string> column(const std::string& sql) const { return dbtest::strings(db(), sql); }

    // The authorisation address's query pairs, in order.
    std::vector<std::pair<std::string, std::string>> start() {
        // Running this command is what makes the listener wait and sets the pending authorisation,
        // so a call to start() changes the host's state even when the caller drops the pairs.
        const std::string url = host.ok("start_xero_auth")["auth_url"];
        const std::string prefix = xero.base_url() + "/identity/connect/authorize?";
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // method has to return one.
        EXPECT_TRUE(url.starts_with(prefix)) << url;
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string query = url.substr(prefix.size());
        // Walks the query piece by piece. For "a=1&b=2" the first pass finds '&' at 3 and takes
        // "a=1", then start becomes 4, no further '&' is found and "b=2" is the last piece. The <=
        // keeps an empty piece after a trailing '&', so a stray separator shows up in the pair
        // count.
        for (std::size_t start = 0; start <= query.size();) {
            const auto amp = query.find('&', start);
            // When no '&' is left, amp is npos and the length is far larger than the text; substr
            // cuts it at the end, which gives the rest of the query.
            const std::string piece = query.substr(start, amp - start);
            const auto eq = piece.find('=');
            // Values stay percent-encoded, so tests see exactly what was sent. A piece without '='
            // gives its whole text as both name and value, because npos + 1 wraps round to 0.
            pairs.emplace_back(piece.substr(0, eq), piece.substr(eq + 1));
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
        return pairs;
    }
    // Starts a flow and keeps only its state. Each call replaces the pending authorisation, so a
    // test holds on to the result when it needs it twice. The text can go into a query or a JSON
    // string as it is, since its characters need no escaping in either.
    std::string start_state() {
        for (auto& [k, v] : start())
            if (k == "state") return v;
        return {};
    }
    // Takes one line off the host's output and parses it as an event. A line can be read only
    // once, so tests read events in the order they provoke them, and an event left unread would be
    // met by the next reader.
    json next_event() { return json::parse(host.read_line()); }
    std::string get(const std::string& target) const;
    // Serves the waiting listener a redirect after its authorisation was used up: it ends, saying so.
    void finish_listener();
};

// Sends one complete request over a connection of its own and returns the reply as raw text,
// status line and headers included. The target goes out untouched, so escapes such as %FF reach
// the listener exactly as the test wrote them.
std::string Session::get(const std::string& target) const {
    return browser(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
}

// For use after handle_xero_callback: that command takes the pending authorisation but leaves the
// listener waiting. The late redirect then finds nothing to redeem, which ends the wait. Called
// while an authorisation is still pending, it would get the state mismatch event and fail.
void Session::finish_listener() {
    (void)get("/callback?code=late&state=late");
    // Reading the event here also takes it off the output, so a later next_event does not meet it.
    EXPECT_EQ(next_event(), json::parse(R"({"event":"xero-auth-error","payload":"No active auth session found. Try again."})"));
}

// The parameters are checked by position as well as by value, so a change of order in the address
// fails here too. The redeeming command at the end is there only to use the authorisation up
// before the listener is finished.
TEST(XeroConnection, TheAuthorisationAddressCarriesSevenEncodedParameters) {
    Session s;
    const auto pairs = s.start();
    // ASSERT, because the lines below index pairs up to 6 and would read past the end of a shorter
    // list.
    ASSERT_EQ(pairs.size(), 7u);
    const std::vector<std::string> names = {"response_type", "client_id",      "redirect_uri",         "scope",
                                            "state",         "code_challenge", "code_challenge_method"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(pairs[i].first, names[i]);
    EXPECT_EQ(pairs[0].second, "code");
    EXPECT_EQ(pairs[1].second, "TESTCLIENT");
    // Colons and slashes inside the value are escaped, giving %3A and %2F, and the port is the
    // fixed 63040 although this session's listener has another.
    EXPECT_EQ(pairs[2].second, "http%3A%2F%2Flocalhost%3A63040%2Fcallback");
    EXPECT_EQ(pairs[3].second,
              "accounting.transactions%20accounting.contacts%20accounting.settings%20accounting.reports.read%20"
              "payroll.employees%20payroll.payruns%20payroll.settings%20offline_access");
    EXPECT_TRUE(std::regex_match(pairs[4].second, std::regex("[A-Za-z0-9._~-]{32}"))) << pairs[4].second;
    // A SHA-256 digest is 32 bytes, or 256 bits; at 6 bits a character that takes 43 base64url
    // characters with the padding left off. The class allows '-' and '_' but neither '+', '/' nor
    // '='.
    EXPECT_TRUE(std::regex_match(pairs[5].second, std::regex("[A-Za-z0-9_-]{43}"))) << pairs[5].second;
    EXPECT_EQ(pairs[6].second, "S256");
    s.host.ok("handle_xero_callback", R"({"code":"c","state":")" + pairs[4].second + R"("})");
    s.finish_listener();
}

// Follows one link from start to storage: the redirect, the code exchange, the organisation
// lookup, the business row and the token row. The second tenant is there to show that only the
// first of the list is linked.
TEST(XeroConnection, ARedirectIsRedeemedBeforeTheBrowserHearsAndLinksTheFirstOrganisation) {
    Session s;
    s.xero.tenants(R"([{"tenantId":"tenant-1","tenantName":"Harbour Cafe","id":"org-1","tenantType":"ORGANISATION"},
                       {"tenantId":"tenant-2","tenantName":"Second"}])");
    // Two values from the start are needed later: state has to come back in the redirect, and
    // challenge is compared with the verifier that the exchange sends.
    std::string challenge, state;
    for (auto& [k, v] : s.start()) {
        if (k == "code_challenge") challenge = v;
        if (k == "state") state = v;
    }
    // The escaped slash tests both directions: the listener decodes the%2Fcode to the/code, and
    // the exchange has to encode it again for the form body, from which the fake reads the/code
    // back.
    const std::string answer = s.get("/callback?code=the%2Fcode&state=" + state);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_NE(answer.find("Connected to Xero"), std::string::npos);
    EXPECT_EQ(s.next_event(), json::parse(R"({"event":"xero-auth-success","payload":)"
                                          R"({"tenant_id":"tenant-1","tenant_name":"Harbour Cafe","organization_id":"org-1"}})"));

    // Counted right after the browser's answer has arrived. Exactly one exchange is expected, as
    // an authorisation code can be spent only once.
    const auto token_requests = s.xero.requests_to("/connect/token");
    ASSERT_EQ(token_requests.size(), 1u);
    EXPECT_EQ(token_requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // The client identifies itself by client_id in the form alone; the proof that it began the
    // flow is the code_verifier, so no credentials travel in a header.
    EXPECT_FALSE(token_requests[0].has_header("Authorization"));
    auto form = FakeXero::form(token_requests[0].body);
    EXPECT_EQ(form["grant_type"], "authorization_code");
    EXPECT_EQ(form["code"], "the/code");
    EXPECT_EQ(form["redirect_uri"], "http://localhost:63040/callback");
    EXPECT_EQ(form["client_id"], "TESTCLIENT");
    EXPECT_EQ(form["code_verifier"].size(), 128u);
    // Ties the two halves of the flow together: hashing the verifier sent now must give the
    // challenge that went out in the authorisation address.
    EXPECT_EQ(oauth::pkce_challenge_s256(form["code_verifier"]), challenge);
    // The connections request carries the access token just granted; at(0) throws, and so fails
    // the test, if no such request was made.
    EXPECT_EQ(s.xero.requests_to("/connections").at(0).header("Authorization"), "Bearer access-1");

    // The status names the organisation by the business row's name.
    EXPECT_EQ(s.host.ok("get_xero_connection_status"),
              json::parse(R"({"tenant_id":"tenant-1","tenant_name":"My Business","organization_id":"org-1"})"));
    // No business was created beforehand, so linking makes the row itself, under the name "My
    // Business" and not the organisation's. Its creation time equals the connection time because
    // both belong to the same link.
    EXPECT_EQ(s.column("SELECT name || '|' || created_at || '|' || xero_connected_at || '|' || xero_organization_id FROM business"),
              std::vector<std::string>{"My Business|" + s.column("SELECT xero_connected_at FROM business")[0] + "|" +
                                       s.column("SELECT xero_connected_at FROM business")[0] + "|org-1"});
    // The tokens are stored sealed, each under a nonce of its own.
    const auto access = s.column("SELECT access_token FROM xero_tokens");
    const auto refresh = s.column("SELECT refresh_token FROM xero_tokens");
    ASSERT_EQ(access.size(), 1u);
    ASSERT_EQ(refresh.size(), 1u);
    for (const auto& stored : {access[0], refresh[0]}) {
        EXPECT_TRUE(stored.starts_with("enc:v1:")) << stored;
        EXPECT_EQ(stored.find("access-1"), std::string::npos);
        EXPECT_EQ(stored.find("refresh-1"), std::string::npos);
    }
    EXPECT_NE(access[0], refresh[0]);
    // The scope is stored in plain form, with spaces where the address had %20.
    EXPECT_EQ(s.column("SELECT token_type || '|' || scope FROM xero_tokens"),
              std::vector<std::string>{"Bearer|accounting.transactions accounting.contacts "
                                       "accounting.settings accounting.reports.read payroll.employees payroll.payruns "
                                       "payroll.settings offline_access"});
    // A julianday difference is in days, so it is multiplied by 86400 to get seconds. A day count
    // held as floating point is not exact, hence the round before the cast; the outer cast gives
    // the text that column returns. The expected lifetime is 1800 seconds.
    EXPECT_EQ(s.column("SELECT CAST(CAST(round((julianday(expires_at) - julianday(created_at)) * 86400) AS INTEGER) AS TEXT) FROM xero_tokens"),
              std::vector<std::string>{"1800"});
}

// The whole round: the browser opens the address, the consent page sends it back to the listener.
TEST(XeroConnection, TheConsentRedirectCompletesTheLink) {
    Session s;
    // Gives the fake's consent page a code of its own, so the last check can tell that the code
    // redeemed is the one that came through the redirect.
    s.xero.consent_code("granted-1");
    const std::string url = s.host.ok("start_xero_auth")["auth_url"];
    net::HttpOptions no_redirects;
    // The redirect points at port 63040, where this session's listener is not. The client must
    // hand back the 302 itself so that the test can carry its target to the right port.
    no_redirects.max_redirects = 0;
    auto consent = net::shared_http_client().send(net::HttpRequest::get(url), no_redirects);
    ASSERT_TRUE(consent) << consent.error().message;
    ASSERT_EQ(consent->status, 302);
    const std::string location = consent->header("Location").value_or("");
    const std::string prefix = "http://localhost:63040";
    ASSERT_TRUE(location.starts_with(prefix + "/callback?code=granted-1&")) << location;
    // Cutting the prefix off leaves "/callback?code=granted-1&..." with the state the consent page
    // passed back, and get sends that to the session's own port.
    EXPECT_TRUE(s.get(location.substr(prefix.size())).starts_with("HTTP/1.1 200 OK"));
    EXPECT_EQ(s.next_event()["event"], "xero-auth-success");
    EXPECT_EQ(FakeXero::form(s.xero.requests_to("/connect/token").at(0).body)["code"], "granted-1");
}

// Separates what the listener merely answers from what ends its wait. Requests without a usable
// code get a 404 or 400 and change nothing; a code with the wrong state goes on to the state
// check, uses the authorisation up and ends the listener.
TEST(XeroConnection, TheListenerAnswersStrayRequestsAndKeepsWaitingForTheCallback) {
    Session s;
    const std::string state = s.start_state();
    // A client that sent part of a request and then nothing holds up none of the others.
    testsupport::OpenConnection slow(s.port);
    // No line end is sent, so this request stays incomplete and its connection stays open for the
    // whole test, while the requests below must still be answered.
    slow.send("GET /callback?code=slow&sta");
    const std::string not_found = s.get("/favicon.ico");
    EXPECT_TRUE(not_found.starts_with("HTTP/1.1 404 Not Found\r\n")) << not_found;
    // A refusal with another state is a stale tab's, not this authorisation's.
    const std::string missing = s.get("/callback?error=access_denied&state=not-" + state);
    // The whole reply is compared, so the length must match the body: the page is 94 bytes. A
    // change to its wording has to change both.
    EXPECT_EQ(missing,
              "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 94\r\nConnection: close\r\n\r\n"
              "<!DOCTYPE html><html><body><h2>Error</h2><p>Missing code or state parameter.</p></body></html>");
    // A code without '=' counts as missing, as does one that does not decode to UTF-8 in the next
    // request. The first 24 characters are exactly the status line without its line end.
    EXPECT_EQ(s.get("/callback?code&state=" + state).substr(0, 24), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(s.get("/callback?code=%FF&state=" + state).substr(0, 24), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(browser(s.port, ""), "");  // a connection that says nothing
    // None of those reached the service or took the pending authorisation.
    EXPECT_TRUE(s.xero.requests_to("/connect/token").empty());

    // A refusal with a code and another state is no refusal of this authorisation either.
    const std::string mismatch = s.get("/callback?code=abc&error=access_denied&state=not-" + state);
    EXPECT_TRUE(mismatch.starts_with("HTTP/1.1 400 Bad Request\r\n")) << mismatch;
    EXPECT_NE(mismatch.find("State mismatch — possible CSRF. Try again."), std::string::npos);
    // Unlike the stray requests, this one is reported to the page. That it is the first event read
    // shows that none of the earlier requests raised one.
    EXPECT_EQ(s.next_event(), json::parse(R"({"event":"xero-auth-error","payload":"State mismatch — possible CSRF. Try again."})"));
    EXPECT_TRUE(s.xero.requests_to("/connect/token").empty());
    EXPECT_TRUE(s.host.ok("get_xero_connection_status").is_null());
    // The half-sent request gets no reply even when the listener ends; its connection just closes.
    EXPECT_EQ(slow.rest(), "");
}

// A refused exchange, or the owner turning access down in Xero (which ends the wait at once), tells
// the browser's page and the page's event, and stores nothing.
TEST(XeroConnection, ARefusedExchangeOrDeniedConsentStoresNothingAndTellsBrowserAndPage) {
    // The same message is expected in two forms: page is HTML, so quotes appear as &quot;, while
    // event holds the plain text. The number of entries in tokens also serves as the number of
    // exchanges expected, 1 for the stale code and 0 where consent was refused.
    const struct {
        const char* query;  // before the state
        std::vector<Reply> tokens;
        std::string page;   // as the browser's page has it
        std::string event;
    } cases[] = {
        {"code=stale", {Reply::json(400, R"({"error":"invalid_grant"})")},
         "Xero token exchange failed (400 Bad Request): {&quot;error&quot;:&quot;invalid_grant&quot;}",
         R"(Xero token exchange failed (400 Bad Request): {"error":"invalid_grant"})"},
        {"error=access_denied", {}, "Access to Xero was denied. To connect, try again and allow access.",
         "Access to Xero was denied. To connect, try again and allow access."},
        // A code beside the error is not redeemed: Xero says it authorised nothing.
        {"code=abc&error=access_denied", {}, "Access to Xero was denied. To connect, try again and allow access.",
         "Access to Xero was denied. To connect, try again and allow access."},
        {"error=server_error&code=abc", {}, "Xero did not authorise the connection (server_error). Try again.",
         "Xero did not authorise the connection (server_error). Try again."},
    };
    for (const auto& c : cases) {
        Session s;
        // Without a reply of its own the fake keeps its default token answer, so an exchange made
        // by mistake in a refusal case would succeed and show up in the checks below.
        if (!c.tokens.empty()) s.xero.token_replies(c.tokens);
        // The flow is started while the argument is being built, so the listener is already
        // waiting when get connects.
        const std::string answer = s.get(std::string("/callback?") + c.query + "&state=" + s.start_state());
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 Bad Request\r\n")) << answer;
        EXPECT_NE(answer.find(c.page), std::string::npos) << answer;
        EXPECT_EQ(s.next_event(), (json{{"event", "xero-auth-error"}, {"payload", c.event}}));
        EXPECT_EQ(s.xero.requests_to("/connect/token").size(), c.tokens.size()) << c.query;
        EXPECT_TRUE(s.xero.requests_to("/connections").empty());
        EXPECT_TRUE(s.column("SELECT id FROM business").empty());
        EXPECT_TRUE(s.column("SELECT access_token FROM xero_tokens").empty());
        // The wait is over after one answer: the port no longer takes connections, although no
        // link was made.
        EXPECT_TRUE(testsupport::refused(s.port));
    }
}

// A token endpoint's answer granting these tokens.
Reply token_answer(const std::string& access, const std::string& refresh, const std::string& expires_in) {
    // The values are pasted into the JSON unescaped. That lets expires_in be a bare number such as
    // -1, and lets a raw literal's \r\n arrive as JSON escapes, which decode to a real line break
    // inside the token.
    return Reply::json(200, R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
                                R"(","expires_in":)" + expires_in + R"(,"token_type":"Bearer"})");
}

// `text` with every "{url}" replaced by the fake's address.
std::string with_url(std::string text, const std::string& url) {
    // The search resumes behind the address just inserted, so inserted text is not searched again
    // and the loop ends whatever the address holds. The 5 below is the length of "{url}".
    for (auto at = text.find("{url}"); at != std::string::npos; at = text.find("{url}", at + url.size()))
        text.replace(at, 5, url);
    return text;
}

TEST(XeroConnection, ExchangeFailuresReachThePageAsTheirTexts) {
    // A case with no tokens keeps the fake's default, good token answer, so the failure comes from
    // the connections step. In error and in reply headers "{url}" stands for the fake's address,
    // known only once a session exists.
    struct Case {
        const char* name;
        std::vector<Reply> tokens;
        std::vector<Reply> connections;
        std::string error;
    };
    // Lifetimes from 1 second to 366 days (366 * 86400 = 31622400) are accepted; the largest
    // 64-bit integer parses but is refused by that range, while 1.5 is no integer and fails as
    // unreadable. The oversize token alone has 64 << 10 = 65536 characters, so the JSON around it
    // pushes the answer over the limit. Most bad token rows offer a good organisation, so only the
    // tokens can be at fault.
    const std::vector<Case> cases = {
        {"unreadable tokens", {Reply::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":1.5,"token_type":"Bearer"})")},
         {Reply::json(200, "[]")}, "Failed to parse token response: error decoding response body"},
        {"expiry beyond any date",
         {Reply::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":9223372036854775807,"token_type":"Bearer"})")},
         {Reply::json(200, R"([{"tenantId":"t","tenantName":"n"}])")},
         "Failed to parse token response: expires_in of 9223372036854775807 seconds is outside 1 to 31622400"},
        {"expiry in the past", {token_answer("a", "r", "-1")}, {Reply::json(200, R"([{"tenantId":"t","tenantName":"n"}])")},
         "Failed to parse token response: expires_in of -1 seconds is outside 1 to 31622400"},
        {"empty access token", {token_answer("", "r", "1800")}, {Reply::json(200, R"([{"tenantId":"t","tenantName":"n"}])")},
         "Failed to parse token response: the access token is empty"},
        {"empty refresh token", {token_answer("a", "", "1800")}, {Reply::json(200, R"([{"tenantId":"t","tenantName":"n"}])")},
         "Failed to parse token response: the refresh token is empty"},
        {"blank access token", {token_answer("   ", "r", "1800")}, {Reply::json(200, R"([{"tenantId":"t","tenantName":"n"}])")},
         "Failed to parse token response: the access token is blank"},
        {"refresh token with a line break", {token_answer("a", R"(r\r\nX-Other: 1)", "1800")},
         {Reply::json(200, R"([{"tenantId":"t","tenantName":"n"}])")},
         "Failed to parse token response: the refresh token holds a control character"},
        {"oversize answer", {token_answer(std::string(64 << 10, 'a'), "r", "1800")}, {},
         "Token request failed: response body larger than 65536 bytes"},
        {"redirect elsewhere", {Reply::redirect(307, "{url}/elsewhere/token")}, {},
         "Token request failed: the token endpoint {url}/connect/token answered with a redirect (307 Temporary "
         "Redirect), which is not followed"},
        {"permanent redirect", {Reply::redirect(308, "{url}/elsewhere/token")}, {},
         "Token request failed: the token endpoint {url}/connect/token answered with a redirect (308 Permanent "
         "Redirect), which is not followed"},
        {"no organisations", {}, {Reply::json(200, "[]")}, "No Xero organisations connected to this account"},
        {"refused connections", {}, {Reply::text(403, "forbidden")}, "Xero connections request failed (403 Forbidden): forbidden"},
        {"unreadable connections", {}, {Reply::json(200, R"([{"tenantName":"x"}])")},
         "Failed to parse connections: error decoding response body"},
    };
    for (const auto& c : cases) {
        Session s;
        // A copy, since the cases are const and each session's fake has an address of its own to
        // fill in.
        std::vector<Reply> tokens = c.tokens;
        for (auto& reply : tokens)
            for (auto& [name, value] : reply.headers) value = with_url(value, s.xero.base_url());
        if (!tokens.empty()) s.xero.token_replies(tokens);
        s.xero.connections_replies(c.connections);
        const std::string state = s.start_state();
        (void)s.get("/callback?code=c&state=" + state);
        EXPECT_EQ(s.next_event()["payload"], with_url(c.error, s.xero.base_url())) << c.name;
        EXPECT_TRUE(s.column("SELECT access_token FROM xero_tokens").empty()) << c.name;
        // Redirects 307 and 308 ask for the same POST again, body included, so following one would
        // send the code and verifier to another address. No request there shows that it was not
        // followed.
        EXPECT_TRUE(s.xero.requests_to("/elsewhere/token").empty()) << c.name;
    }
}

// The expected state is the one the host kept when the flow began. An attempt takes that
// authorisation whether it matches or not, so a second try with the right state comes too late and
// a new flow is needed.
TEST(XeroConnection, TheCallbackCommandChecksThePendingAuthorisation) {
    Session s;
    EXPECT_EQ(s.host.error("handle_xero_callback", R"({"code":"c","state":"s"})"), "No active auth session found. Try again.");
    const std::string state = s.start_state();
    // A caller cannot bring its own expected state along.
    EXPECT_EQ(s.host.error("handle_xero_callback", R"({"code":"c","state":"x","expectedState":"x","codeVerifier":"v"})"),
              "State mismatch — possible CSRF attack");
    EXPECT_TRUE(s.xero.requests_to("/connect/token").empty());
    // The mismatch used the pending authorisation up.
    EXPECT_EQ(s.host.error("handle_xero_callback", R"({"code":"c","state":")" + state + R"("})"),
              "No active auth session found. Try again.");
    // The command leaves the listener alone, so it is still waiting here and has to be ended by a
    // redirect.
    s.finish_listener();
}

// The business exists before the first link, so linking must use that row and keep its name
// instead of adding one called "My Business".
TEST(XeroConnection, ConnectingTwiceKeepsOneTokenRowAndMovesTheConnectionTime) {
    Session s;
    ASSERT_EQ(s.host.ok("create_business", R"({"name":"Harbour Cafe"})")["name"], "Harbour Cafe");
    s.host.ok("handle_xero_callback", R"({"code":"c1","state":")" + s.start_state() + R"("})");
    const auto first = s.column("SELECT xero_connected_at FROM business")[0];
    // Different tokens for the second link let the last check tell which link's row was kept.
    s.xero.tokens("access-2", "refresh-2", 1800);
    s.host.ok("handle_xero_callback", R"({"code":"c2","state":")" + s.start_state() + R"("})");
    // One call is enough for two starts: the second start stopped the first listener, so a single
    // one is waiting.
    s.finish_listener();
    EXPECT_EQ(s.column("SELECT CAST(count(*) AS TEXT) FROM xero_tokens"), std::vector<std::string>{"1"});
    EXPECT_EQ(s.column("SELECT name FROM business"), std::vector<std::string>{"Harbour Cafe"});
    // The times are compared as text, which relies on the stored form sorting by time. Equal is
    // allowed, as both links may fall on the same stored instant.
    EXPECT_GE(s.column("SELECT xero_connected_at FROM business")[0], first);
    // The row left is the second link's: a refresh spends its refresh token.
    EXPECT_TRUE(s.host.ok("refresh_xero_token").is_null());
    EXPECT_EQ(FakeXero::form(s.xero.requests_to("/connect/token").back().body)["refresh_token"], "refresh-2");
}

// The port is held before the session begins and until after it ends. The message names 63040, not
// the port really tried. Asking twice shows that a failed start leaves nothing behind that would
// change the next answer.
TEST(XeroConnection, APortHeldByAnotherProgramFailsTheStart) {
    const testsupport::HeldPort held;
    Session s({}, held.port());
    EXPECT_EQ(s.host.error("start_xero_auth"), "Port 63040 is in use by another application. Please close it and try again.");
    EXPECT_EQ(s.host.error("start_xero_auth"), "Port 63040 is in use by another application. Please close it and try again.");
}

TEST(XeroConnection, ASecondConnectStopsOurWaitingListenerAndStartsAfresh) {
    // Connect, then Connect again (after Cancel, or a closed browser tab): our own listener gives
    // the port up, and the fresh flow's redirect completes.
    Session s;
    (void)s.start_state();  // a flow never finished
    // Both starts use the same port, so this succeeds only if the first listener has let it go.
    const std::string fresh = s.start_state();
    EXPECT_TRUE(s.get("/callback?code=c&state=" + fresh).starts_with("HTTP/1.1 200 OK\r\n"));
    // The first event is the fresh flow's success: the listener that was replaced went without
    // reporting an error to the page.
    EXPECT_EQ(s.next_event()["event"], "xero-auth-success");

    // The first flow's state is refused once a second one has replaced it.
    const std::string replaced = s.start_state();
    (void)s.start_state();
    const std::string answer = s.get("/callback?code=c&state=" + replaced);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 Bad Request\r\n")) << answer;
    EXPECT_EQ(s.next_event(), json::parse(R"({"event":"xero-auth-error","payload":"State mismatch — possible CSRF. Try again."})"));
    // One exchange, from the flow that completed; the replaced state was refused before its code
    // was sent anywhere.
    EXPECT_EQ(s.xero.requests_to("/connect/token").size(), 1u);
}

// The page's card stops waiting when the listener does.
TEST(XeroConnection, TheListenerGivesUpAtItsDeadlineAndTellsThePage) {
    // Shortens the wait to 300 milliseconds so that the deadline passes within the test. No
    // browser connects, so time alone ends the listener.
    Session s({"VANTREL_TEST_XERO_CALLBACK_WAIT_MS=300"});
    (void)s.start_state();
    EXPECT_EQ(s.next_event(), json::parse(R"({"event":"xero-auth-error",)"
                                          R"("payload":"No answer came from Xero in time. Try connecting again."})"));
    EXPECT_TRUE(testsupport::refused(s.port));
    EXPECT_TRUE(s.xero.requests_to("/connect/token").empty());
    // Compares the raw answer line, so the envelope around the null value is checked as well as
    // the value.
    EXPECT_EQ(s.host.line("get_xero_connection_status"), R"({"ok":true,"value":null})");
}

// Three refreshes fail in turn, by status, by content and by redirect, and then one succeeds.
// Since a failure must leave the stored pair as it was, the successful one still has refresh-1 to
// spend.
TEST(XeroConnection, RefreshRewritesTheTokensOrLeavesThemAsTheyWere) {
    Session s;
    // Only the start is compared; a further detail follows the colon. With no stored token the
    // command stops before sending a request, as the next check shows.
    EXPECT_TRUE(s.host.error("refresh_xero_token").starts_with("No Xero tokens found: "));
    EXPECT_TRUE(s.xero.requests_to("/connect/token").empty());
    s.host.ok("handle_xero_callback", R"({"code":"c","state":")" + s.start_state() + R"("})");
    s.finish_listener();
    const auto created = s.column("SELECT created_at FROM xero_tokens");
    // Joins both sealed tokens so that one comparison covers the pair. Equal text means neither
    // was written again, since sealing uses a fresh nonce and would change the text even for the
    // same token.
    const std::string both = "SELECT access_token || '|' || refresh_token FROM xero_tokens";
    const auto connected = s.column(both);

    s.xero.token_replies({Reply::text(400, "nope")});
    EXPECT_EQ(s.host.error("refresh_xero_token"), "Xero token refresh failed (400 Bad Request): nope");
    EXPECT_EQ(s.column(both), connected);
    s.xero.token_replies({token_answer("access-8", "", "600")});
    EXPECT_EQ(s.host.error("refresh_xero_token"), "Failed to parse refresh response: the refresh token is empty");
    s.xero.token_replies({Reply::redirect(307, s.xero.base_url() + "/elsewhere/token")});
    EXPECT_EQ(s.host.error("refresh_xero_token"),
              "Token refresh request failed: the token endpoint " + s.xero.base_url() +
                  "/connect/token answered with a redirect (307 Temporary Redirect), which is not followed");
    EXPECT_TRUE(s.xero.requests_to("/elsewhere/token").empty());
    EXPECT_EQ(s.column(both), connected);

    s.xero.tokens("access-9", "refresh-9", 600);
    EXPECT_TRUE(s.host.ok("refresh_xero_token").is_null());
    auto form = FakeXero::form(s.xero.requests_to("/connect/token").back().body);
    // The whole form is compared, so an extra field fails the test as surely as a missing one.
    EXPECT_EQ(form, (std::map<std::string, std::string>{
                        {"grant_type", "refresh_token"}, {"refresh_token", "refresh-1"}, {"client_id", "TESTCLIENT"}}));
    const auto refreshed = s.column(both);
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_NE(refreshed, connected);
    EXPECT_TRUE(refreshed[0].starts_with("enc:v1:")) << refreshed[0];
    EXPECT_EQ(refreshed[0].find("access-9"), std::string::npos) << refreshed[0];
    EXPECT_EQ(s.column("SELECT created_at FROM xero_tokens"), created);
    // The lifetime is counted from updated_at here, because a refresh leaves created_at at the
    // time of the link. The 600 seconds are those of the latest answer.
    EXPECT_EQ(s.column("SELECT CAST(CAST(round((julianday(expires_at) - julianday(updated_at)) * 86400) AS INTEGER) AS TEXT) FROM xero_tokens"),
              std::vector<std::string>{"600"});
    // The next refresh spends the token the last one stored.
    EXPECT_TRUE(s.host.ok("refresh_xero_token").is_null());
    EXPECT_EQ(FakeXero::form(s.xero.requests_to("/connect/token").back().body)["refresh_token"], "refresh-9");
}

// Runs the same disconnection with the service accepting and refusing the revocation. The local
// link must be cleared either way, so an owner can disconnect while Xero is failing.
TEST(XeroConnection, DisconnectRevokesTheRefreshTokenAndClearsEvenWhenRefused) {
    for (int status : {200, 503}) {
        Session s;
        s.xero.revocation_replies({Reply::text(status, "")});
        s.host.ok("handle_xero_callback", R"({"code":"c","state":")" + s.start_state() + R"("})");
        s.finish_listener();
        EXPECT_TRUE(s.host.ok("disconnect_xero").is_null());
        const auto revocations = s.xero.requests_to("/connect/revocation");
        ASSERT_EQ(revocations.size(), 1u);
        // The refresh token is the one revoked, and it is sent in the clear form the service
        // issued, not as sealed in the database.
        EXPECT_EQ(FakeXero::form(revocations[0].body),
                  (std::map<std::string, std::string>{{"token", "refresh-1"}, {"client_id", "TESTCLIENT"}}));
        EXPECT_FALSE(revocations[0].has_header("Authorization"));
        EXPECT_TRUE(s.column("SELECT access_token FROM xero_tokens").empty());
        // The business row itself stays; only its link columns, the last sync time among them,
        // become NULL. The count of 1 proves both at once.
        EXPECT_EQ(s.column("SELECT CAST(count(*) AS TEXT) FROM business WHERE xero_tenant_id IS NULL AND xero_organization_id IS NULL "
                           "AND xero_connected_at IS NULL AND last_synced_at IS NULL"),
                  std::vector<std::string>{"1"});
        EXPECT_TRUE(s.host.ok("get_xero_connection_status").is_null());
    }
    // Never connected: nothing to revoke, still answered.
    Session s;
    EXPECT_TRUE(s.host.ok("disconnect_xero").is_null());
    EXPECT_TRUE(s.xero.requests_to("/connect/revocation").empty());
}

TEST(XeroOAuth, ChallengeAndCallbackParsing) {
    // RFC 7636, appendix B.
    EXPECT_EQ(oauth::pkce_challenge_s256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // A null code means the parser must return nothing, and state is then not looked at. An empty
    // state is different: it is a valid result that fails later, when compared with the expected
    // one.
    struct Case {
        const char* request;
        const char* code;  // nullptr: no pair
        const char* state;
    };
    // The parser looks at neither method nor path, so POST /anything is read; turning other paths
    // away is the listener's part. The last of several codes wins, giving "2" for code=1&code=2. A
    // '+' stays a plus and the malformed %zz stays as written, and a second '?' starts no new
    // query.
    const std::vector<Case> cases = {
        {"GET /callback?code=a%2Fb&state=x HTTP/1.1\r\n", "a/b", "x"},
        {"POST /anything?code=a&state=x HTTP/1.1\r\n", "a", "x"},
        {"GET /callback?code=1&code=2&state=s HTTP/1.1", "2", "s"},
        {"GET /callback?code&state=s HTTP/1.1", nullptr, nullptr},
        // A code that does not decode to UTF-8 is refused, also when it repeats a good one; a state
        // that does not decode only becomes empty (and then mismatches).
        {"GET /callback?code=%FF&state=s HTTP/1.1", nullptr, nullptr},
        {"GET /callback?code=good&code=%C3%28&state=s HTTP/1.1", nullptr, nullptr},
        {"GET /callback?code=%C3%A9&state=%FF HTTP/1.1", "\xC3\xA9", ""},
        {"GET /callback?code=a+b%zz&state=&x=1?code=ignored HTTP/1.1", "a+b%zz", ""},
        {"GET /callback?error=access_denied&state=s HTTP/1.1", nullptr, nullptr},
        {"GET /callback HTTP/1.1", nullptr, nullptr},
        {"GET", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto p = oauth::parse_callback_request(c.request);
        if (!c.code) {
            EXPECT_FALSE(p) << c.request;
            continue;
        }
        // Stops here when nothing was parsed, as the lines below read through p.
        ASSERT_TRUE(p) << c.request;
        EXPECT_EQ(p->code, c.code) << c.request;
        EXPECT_EQ(p->state, c.state) << c.request;
    }
    // A long sample makes a character from outside the alphabet likely to show up; finding none
    // gives npos.
    const std::string s = oauth::random_oauth_string(500);
    EXPECT_EQ(s.size(), 500u);
    EXPECT_EQ(s.find_first_not_of(oauth::kOAuthAlphabet), std::string::npos);
}

}  // namespace
}  // namespace vantrel
