// The QuickBooks connection driven through the headless host (clock pinned) against the loopback
// fake of Intuit's OAuth service: the consent address, the callback listener over raw TCP, the
// code exchange and the stored connection, refresh, status and disconnection. Each host's
// listener gets a free port of its own, so the tests can run side by side; the host stops a
// listener still waiting when its input ends.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "compliance_test_support.hpp"
#include "database_test_support.hpp"
#include "fake_intuit_oauth.hpp"
#include "oauth/oauth.hpp"
#include "loopback_client.hpp"
#include "net/http_client.hpp"
#include "quickbooks/auth.hpp"

namespace vantrel {
namespace {

using compliancetest::InvokeSession;
using nlohmann::json;
using testsupport::browser;
using testsupport::free_port;
using testsupport::FakeIntuitOAuth;
using testsupport::Reply;

constexpr const char* kNow = "2025-03-01T10:00:00Z";
constexpr const char* kStored = "2025-03-01T10:00:00+00:00";
constexpr const char* kToken = FakeIntuitOAuth::kTokenPath;
constexpr const char* kRedirect = "http%3A%2F%2Flocalhost%3A63041%2Fcallback";

std::vector<std::string> app_env() { return {"QBO_CLIENT_ID=test-client", "QBO_CLIENT_SECRET=test-secret"}; }

struct Session {
    dbtest::TempDir home;
    FakeIntuitOAuth intuit;
    int port;
    InvokeSession host;

    explicit Session(std::vector<std::string> env = app_env(), int listen_port = free_port())
        : port(listen_port), host(home.path(), kNow, "UTC", with_fake(intuit, port, std::move(env))) {}

    static std::vector<std::string> with_fake(const FakeIntuitOAuth& intuit, int port, std::vector<std::string> env) {
        env.push_back("VANTREL_TEST_QBO_OAUTH_URL=" + intuit.base_url());
        env.push_back("VANTREL_TEST_QBO_API_URL=" + intuit.base_url());
        env.push_back("VANTREL_TEST_QBO_CALLBACK_PORT=" + std::to_string(port));
        env.push_back("VANTREL_TEST_KEYCHAIN=memory");
        return env;
    }

    Connection db() const { return dbtest::open_raw(compliancetest::data_folder(home.path()) / "vantrel.db"); }
    std::vector<std::string> column(const std::string& sql) const { return dbtest::strings(db(), sql); }
    void exec(const std::string& sql) const { ASSERT_TRUE(db().execute_batch(sql)) << sql; }

    std::string start_url() { return host.ok("start_qbo_auth")["auth_url"]; }
    std::string start_state() {
        const std::string url = start_url();
        return FakeIntuitOAuth::form(url.substr(url.find('?') + 1))["state"];
    }
    std::string get(const std::string& target) const {
        return browser(port, "GET " + target + " HTTP/1.1\r\nHost: localhost:63041\r\n\r\n");
    }
    // The browser's round: the consent page, then its redirect to the listener. The listener's answer.
    std::string consent_round() {
        net::HttpOptions no_redirects;
        no_redirects.max_redirects = 0;
        auto consent = net::shared_http_client().send(net::HttpRequest::get(start_url()), no_redirects);
        if (!consent || consent->status != 302) throw std::runtime_error("no consent redirect");
        const std::string location = consent->header("Location").value_or("");
        const std::string prefix = "http://localhost:63041";
        if (!location.starts_with(prefix)) throw std::runtime_error("redirect elsewhere: " + location);
        return get(location.substr(prefix.size()));
    }
    json next_event() { return json::parse(host.read_line()); }
    json connect() {
        const std::string answer = consent_round();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
        return next_event();
    }
};

std::string both_tokens = "SELECT access_token || '|' || refresh_token FROM quickbooks_tokens";

TEST(QuickBooksConnection, TheConsentAddressCarriesFiveEncodedParameters) {
    Session s;
    const std::string url = s.start_url();
    const std::string prefix = s.intuit.base_url() + "/connect/oauth2?client_id=test-client&response_type=code"
                                                     "&scope=com.intuit.quickbooks.accounting&redirect_uri=" +
                               std::string(kRedirect) + "&state=";
    ASSERT_TRUE(url.starts_with(prefix)) << url;
    EXPECT_TRUE(std::regex_match(url.substr(prefix.size()), std::regex("[A-Za-z0-9._~-]{32}"))) << url;
}

TEST(QuickBooksConnection, TheAppCredentialsComeFromTheStoreOrTheEnvironment) {
    struct Case {
        std::vector<std::string> env;
        std::string error;  // empty: the start succeeds
    };
    const std::vector<Case> cases = {
        {{}, "QuickBooks Client ID not configured. Set QBO_CLIENT_ID env var or connect once with credentials."},
        {{"QBO_CLIENT_SECRET=s"},
         "QuickBooks Client ID not configured. Set QBO_CLIENT_ID env var or connect once with credentials."},
        {{"QBO_CLIENT_ID=i"}, "QuickBooks Client Secret not configured. Set QBO_CLIENT_SECRET env var."},
        {{"QBO_CLIENT_ID=", "QBO_CLIENT_SECRET="}, ""},  // empty counts as set
    };
    for (const auto& c : cases) {
        Session s(c.env);
        if (c.error.empty()) EXPECT_NE(s.start_url().find("?client_id=&response_type=code"), std::string::npos);
        else EXPECT_EQ(s.host.error("start_qbo_auth"), c.error);
    }
}

TEST(QuickBooksConnection, TheFirstConnectionIsRedeemedBeforeTheBrowserHears) {
    Session s;
    const std::string answer = s.consent_round();
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n")) << answer;
    EXPECT_NE(answer.find("<title>QuickBooks Connected</title>"), std::string::npos);
    EXPECT_NE(answer.find("<h2>Connected to QuickBooks</h2><p>You can close this tab and return to Vantrel.</p>"),
              std::string::npos);
    EXPECT_EQ(s.next_event(), json::parse(R"({"event":"qbo-auth-success","payload":)"
                                          R"({"realm_id":"9130355","company_name":"Harbour Cafe Pty Ltd"}})"));

    // The exchange: the app's credentials in a Basic header, the form as the service expects it.
    const auto exchanges = s.intuit.requests_to(kToken);
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].header("Authorization"), "Basic dGVzdC1jbGllbnQ6dGVzdC1zZWNyZXQ=");
    EXPECT_EQ(exchanges[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(exchanges[0].body, "grant_type=authorization_code&code=consent-code&redirect_uri=" + std::string(kRedirect));
    const auto lookups = s.intuit.company_requests();
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].target, "/v3/company/9130355/query?query=SELECT%20%2A%20FROM%20CompanyInfo");
    EXPECT_EQ(lookups[0].header("Authorization"), "Bearer access-1");

    // A business row made for the connection, the QuickBooks columns, one sealed token row.
    EXPECT_EQ(s.column("SELECT name || '|' || created_at || '|' || updated_at || '|' || qb_realm_id || '|' || "
                       "qb_company_name || '|' || qb_connected_at FROM business"),
              std::vector<std::string>{std::string("My Business|") + kStored + "|" + kStored +
                                       "|9130355|Harbour Cafe Pty Ltd|" + kStored});
    EXPECT_EQ(s.column("SELECT realm_id || '|' || expires_at || '|' || token_type || '|' || scope || '|' || "
                       "created_at || '|' || updated_at FROM quickbooks_tokens"),
              std::vector<std::string>{std::string("9130355|2025-03-01T11:00:00+00:00|bearer|"
                                                   "com.intuit.quickbooks.accounting|") +
                                       kStored + "|" + kStored});
    const auto stored = s.column(both_tokens);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(std::regex_match(stored[0], std::regex("enc:v1:[A-Za-z0-9+/=]+\\|enc:v1:[A-Za-z0-9+/=]+"))) << stored[0];
    EXPECT_EQ(stored[0].find("access-1"), std::string::npos);
    EXPECT_EQ(s.host.ok("get_qbo_connection_status"),
              json::parse(R"({"realm_id":"9130355","company_name":"Harbour Cafe Pty Ltd"})"));
}

TEST(QuickBooksConnection, AnUnnamedCompanyIsConnectedUnderTheDefaultName) {
    const std::vector<std::vector<Reply>> answers = {
        {Reply::text(500, "oops")},
        {Reply::json(200, R"({"QueryResponse":{}})")},
        {Reply::json(200, R"({"QueryResponse":{"CompanyInfo":[{"LegalName":"Legal Pty Ltd"}]}})")},
        {Reply::json(200, "not json")},
    };
    for (const auto& answer : answers) {
        Session s;
        s.intuit.company_replies(answer);
        EXPECT_EQ(s.connect()["payload"], json::parse(R"({"realm_id":"9130355","company_name":"QuickBooks Company"})"));
        EXPECT_EQ(s.column("SELECT qb_company_name FROM business"), std::vector<std::string>{"QuickBooks Company"});
    }
}

TEST(QuickBooksConnection, ConnectingReplacesTheTokenRowAndTheXeroLink) {
    Session s;
    s.host.ok("create_business", R"({"name":"Harbour Cafe"})");
    s.exec("UPDATE business SET xero_tenant_id = 't', xero_organization_id = 'o', xero_connected_at = 'x', "
           "last_synced_at = '2025-02-01T00:00:00+00:00';"
           "INSERT INTO xero_tokens (business_id, access_token, refresh_token, expires_at, created_at, updated_at) "
           "SELECT id, 'a', 'r', 'e', 'c', 'u' FROM business;");
    s.connect();
    s.intuit.consent("code-2", "4620816365");
    s.intuit.company_name("Second Company");
    EXPECT_EQ(s.connect()["payload"], json::parse(R"({"realm_id":"4620816365","company_name":"Second Company"})"));

    EXPECT_TRUE(s.column("SELECT business_id FROM xero_tokens").empty());
    EXPECT_EQ(s.column("SELECT name || '|' || ifnull(xero_tenant_id, '-') || ifnull(xero_organization_id, '-') || "
                       "ifnull(xero_connected_at, '-') || '|' || last_synced_at FROM business"),
              std::vector<std::string>{"Harbour Cafe|---|2025-02-01T00:00:00+00:00"});
    EXPECT_EQ(s.column("SELECT realm_id FROM quickbooks_tokens"), std::vector<std::string>{"4620816365"});
    // The row left is the second connection's: a refresh spends its refresh token.
    EXPECT_TRUE(s.host.ok("refresh_qbo_token").is_null());
    EXPECT_EQ(s.intuit.requests_to(kToken).back().body, "grant_type=refresh_token&refresh_token=refresh-2");
}

TEST(QuickBooksConnection, AStoreThatFailsHalfWayLeavesTheEarlierConnection) {
    Session s;
    s.connect();
    const auto before = s.column(both_tokens);
    // The last statement of the store fails.
    s.exec("CREATE TRIGGER refuse_second BEFORE UPDATE OF qb_realm_id ON business WHEN NEW.qb_realm_id = '4620816366' "
           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    s.intuit.consent("code-2", "4620816366");
    const std::string answer = s.consent_round();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 Bad Request\r\n")) << answer;
    EXPECT_NE(answer.find(">disk is full</p>"), std::string::npos) << answer;
    EXPECT_EQ(s.next_event(), json::parse(R"({"event":"qbo-auth-error","payload":"disk is full"})"));
    EXPECT_EQ(s.column(both_tokens), before);
    EXPECT_EQ(s.column("SELECT realm_id FROM quickbooks_tokens"), std::vector<std::string>{"9130355"});
    EXPECT_EQ(s.host.ok("get_qbo_connection_status"),
              json::parse(R"({"realm_id":"9130355","company_name":"Harbour Cafe Pty Ltd"})"));
}

TEST(QuickBooksConnection, ARedirectThatFailsItsChecksTellsBrowserAndPage) {
    struct Case {
        const char* name;
        std::vector<Reply> token_failures;
        bool wrong_state;
        std::string error;  // the event's payload and, HTML-escaped, the page's
        // The redirect's parameters before the state; the owner turning access down ends the wait
        // at once with no request to Intuit.
        std::string query = "code=consent-code&realmId=9130355";
    };
    const std::vector<Case> cases = {
        {"state mismatch", {}, true, "State mismatch — possible CSRF. Try again."},
        {"denied consent", {}, false, "Access to QuickBooks was denied. To connect, try again and allow access.",
         "error=access_denied"},
        // A code beside the error is not redeemed: the service says it authorised nothing.
        {"denied consent with a code", {}, false,
         "Access to QuickBooks was denied. To connect, try again and allow access.",
         "code=consent-code&realmId=9130355&error=access_denied"},
        {"failure with a code and no company", {}, false,
         "QuickBooks did not authorise the connection (server_error). Try again.", "error=server_error&code=c"},
        {"failure with a code and another state", {}, true, "State mismatch — possible CSRF. Try again.",
         "code=consent-code&realmId=9130355&error=access_denied"},
        {"refused exchange", {Reply::json(400, R"({"error":"invalid_grant"})")}, false,
         R"(QBO token exchange failed (400 Bad Request): {"error":"invalid_grant"})"},
        {"unreadable answer", {Reply::json(200, R"({"access_token":"a","expires_in":3600,"token_type":"bearer"})")},
         false, "Failed to parse token response: missing field `refresh_token` at line 1 column 60"},
        {"broken connection", {Reply::json(200, "").close()}, false, "Token request failed: "},
        {"empty access token",
         {Reply::json(200, R"({"access_token":"","refresh_token":"r","expires_in":3600,"token_type":"bearer"})")}, false,
         "Failed to parse token response: the access token is empty"},
        {"blank refresh token",
         {Reply::json(200, R"({"access_token":"a","refresh_token":"  ","expires_in":3600,"token_type":"bearer"})")}, false,
         "Failed to parse token response: the refresh token is blank"},
        {"access token with a control character",
         {Reply::json(200, R"({"access_token":"a\u0000b","refresh_token":"r","expires_in":3600,"token_type":"bearer"})")},
         false, "Failed to parse token response: the access token holds a control character"},
        {"expiry in the past",
         {Reply::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":-1,"token_type":"bearer"})")}, false,
         "Failed to parse token response: expires_in of -1 seconds is outside 1 to 31622400"},
        {"oversize answer",
         {Reply::json(200, R"({"access_token":")" + std::string(64 << 10, 'a') +
                               R"(","refresh_token":"r","expires_in":3600,"token_type":"bearer"})")},
         false, "Token request failed: response body larger than 65536 bytes"},
        {"redirect elsewhere", {Reply::redirect(308, "{url}/elsewhere/token")}, false,
         "Token request failed: the token endpoint {url}/oauth2/v1/tokens/bearer answered with a redirect (308 "
         "Permanent Redirect), which is not followed"},
    };
    const auto with_url = [](std::string text, const std::string& url) {
        for (auto at = text.find("{url}"); at != std::string::npos; at = text.find("{url}", at + url.size()))
            text.replace(at, 5, url);
        return text;
    };
    for (const auto& c : cases) {
        Session s;
        std::vector<Reply> failures = c.token_failures;
        for (auto& reply : failures)
            for (auto& [name, value] : reply.headers) value = with_url(value, s.intuit.base_url());
        s.intuit.token_failures(failures);
        const std::string state = s.start_state();
        const std::string answer = s.get("/callback?" + c.query + "&state=" + (c.wrong_state ? "x" + state : state));
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 Bad Request\r\n")) << c.name << answer;
        EXPECT_NE(answer.find("Could not connect to QuickBooks"), std::string::npos) << c.name;
        const json event = s.next_event();
        EXPECT_EQ(event["event"], "qbo-auth-error") << c.name;
        EXPECT_TRUE(event["payload"].get<std::string>().starts_with(with_url(c.error, s.intuit.base_url())))
            << c.name << event;
        if (c.wrong_state || c.query.find("error=") != std::string::npos) {
            EXPECT_TRUE(s.intuit.requests_to(kToken).empty()) << c.name;
        }
        EXPECT_TRUE(s.intuit.requests_to("/elsewhere/token").empty()) << c.name;
        EXPECT_TRUE(s.intuit.company_requests().empty()) << c.name;
        EXPECT_TRUE(s.column("SELECT id FROM business").empty()) << c.name;
        EXPECT_TRUE(s.host.ok("get_qbo_connection_status").is_null()) << c.name;
    }
}

// The realm id becomes a path segment of every API call, which carries the bearer token: only a
// company id (digits) is taken, before the code is spent or anything is stored.
TEST(QuickBooksConnection, ARealmIdThatIsNoCompanyIdIsRefused) {
    struct Case {
        const char* name;
        std::string realm;  // as the redirect's query carries it
        bool taken;
    };
    const std::vector<Case> cases = {
        {"path and query of its own", "..%2F..%2Fx%3Fy%3D", false},
        {"company id then a path", "9130355%2F..%2Fother", false},
        {"letters", "12a", false},
        {"empty", "", false},
        {"leading blank", "%209130355", false},
        {"line break", "9130355%0D%0AHost%3A%20evil", false},
        {"sign", "-1", false},
        {"full-width digits", "%EF%BC%91%EF%BC%92", false},
        {"33 digits", std::string(33, '4'), false},
        {"one digit", "7", true},
        {"32 digits", std::string(32, '4'), true},
    };
    const std::string refused = "Invalid QuickBooks company id (realmId): it must be 1 to 32 digits";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        const std::string answer = s.get("/callback?code=consent-code&realmId=" + c.realm + "&state=" + s.start_state());
        const json event = s.next_event();
        if (c.taken) {
            EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
            EXPECT_EQ(event["event"], "qbo-auth-success") << event;
            EXPECT_EQ(s.column("SELECT realm_id FROM quickbooks_tokens"), std::vector<std::string>{c.realm});
            continue;
        }
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 Bad Request\r\n")) << answer;
        EXPECT_EQ(event, json({{"event", "qbo-auth-error"}, {"payload", refused}}));
        EXPECT_TRUE(s.intuit.requests_to(kToken).empty());
        EXPECT_TRUE(s.intuit.company_requests().empty());
        EXPECT_TRUE(s.column("SELECT id FROM business").empty());
    }

    // The command that takes the parameters from its caller refuses the same, and keeps the
    // pending authorisation for the real redirect.
    Session s;
    const std::string state = s.start_state();
    const std::string args = R"({"code":"consent-code","clientId":"i","clientSecret":"s","state":")" + state +
                             R"(","expectedState":")" + state + R"(",)";
    EXPECT_EQ(s.host.error("handle_qbo_callback", args + R"("realmId":"../../x?y="})"), refused);
    EXPECT_TRUE(s.intuit.requests_to(kToken).empty());
    EXPECT_EQ(s.host.ok("handle_qbo_callback", args + R"("realmId":"9130355"})")["realm_id"], "9130355");
}

TEST(QuickBooksConnection, TheListenerAnswersStrayRequestsAndKeepsWaitingForTheCallback) {
    Session s;
    const std::string state = s.start_state();
    // Held open all along: a browser's unused pre-connection, and a client that sent half a
    // request line. Neither holds up the requests after them.
    testsupport::OpenConnection idle(s.port);
    testsupport::OpenConnection slow(s.port);
    slow.send("GET /callback?code=slow&realmId=1&sta");

    struct Case {
        const char* name;
        std::string request;  // "": connect and say nothing
        std::string answer;   // how the answer begins ("": closed unanswered)
    };
    const std::string not_found = "HTTP/1.1 404 Not Found\r\n";
    const std::vector<Case> strays = {
        {"icon", "GET /favicon.ico HTTP/1.1\r\nHost: localhost:63041\r\n\r\n", not_found},
        {"empty connection", "", ""},
        {"an earlier tab's refusal", "GET /callback?error=access_denied&state=not-" + state + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 104\r\nConnection: close\r\n\r\n"
         "<!DOCTYPE html><html><body><h2>Error</h2><p>Missing code, state, or realmId parameter.</p></body></html>"},
        {"no equals sign", "GET /callback?code&realmId=9130355&state=" + state + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n"},
        {"mangled code", "GET /callback?code=%FF&realmId=9130355&state=" + state + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n"},
        {"another path", "POST /anything?realmId=9130355&state=" + state + "&code=consent-code HTTP/1.1\r\n\r\n",
         not_found},
        {"oversized", "GET /favicon.ico HTTP/1.1\r\nCookie: " + std::string(20000, 'a') + "\r\n\r\n", not_found},
    };
    for (const auto& c : strays) {
        const std::string answer = browser(s.port, c.request);
        if (c.answer.empty()) EXPECT_EQ(answer, "") << c.name;
        else EXPECT_TRUE(answer.starts_with(c.answer)) << c.name << ": " << answer;
    }
    // Part of a request, and then the end of it: judged by what came.
    testsupport::OpenConnection partial(s.port);
    partial.send("GET /callba");
    partial.finish_sending();
    EXPECT_TRUE(partial.rest().starts_with(not_found));
    // None of them reached Intuit or used the pending authorisation up: the redirect completes.
    EXPECT_TRUE(s.intuit.requests_to(kToken).empty());
    const std::string answer = s.get("/callback?realmId=9130355&state=" + state + "&code=consent-code");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_EQ(s.next_event()["event"], "qbo-auth-success");
    // The connections still open are let go unanswered, and the port with them.
    EXPECT_EQ(slow.rest(), "");
    EXPECT_EQ(idle.rest(), "");
    EXPECT_TRUE(testsupport::refused(s.port));
}

TEST(QuickBooksConnection, ASecondConnectStopsOurWaitingListenerAndStartsAfresh) {
    // Connect, then Connect again (after Cancel, or a closed browser tab): our own listener gives
    // the port up, and the fresh flow's redirect completes.
    Session s;
    (void)s.start_state();  // a flow never finished
    EXPECT_EQ(s.connect(), json::parse(R"({"event":"qbo-auth-success","payload":)"
                                       R"({"realm_id":"9130355","company_name":"Harbour Cafe Pty Ltd"}})"));
    EXPECT_EQ(s.intuit.requests_to(kToken).size(), 1u);

    // The first flow's state is refused once a second one has replaced it.
    const std::string replaced = s.start_state();
    (void)s.start_state();
    const std::string answer = s.get("/callback?code=consent-code&realmId=9130355&state=" + replaced);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 Bad Request\r\n")) << answer;
    EXPECT_EQ(s.next_event(), json::parse(R"({"event":"qbo-auth-error","payload":"State mismatch — possible CSRF. Try again."})"));
    EXPECT_EQ(s.intuit.requests_to(kToken).size(), 1u);
}

TEST(QuickBooksConnection, TheCallbackCommandRedeemsOnlyThePendingAuthorisation) {
    Session s;
    const std::string args = R"({"code":"consent-code","realmId":"9130355","clientId":"other","clientSecret":"other",)";
    EXPECT_EQ(s.host.error("handle_qbo_callback", args + R"("state":"a","expectedState":"b"})"),
              "State mismatch — possible CSRF attack");
    EXPECT_EQ(s.host.error("handle_qbo_callback", args + R"("state":"a","expectedState":"a"})"),
              "No active auth session found. Try again.");
    const std::string state = s.start_state();
    EXPECT_EQ(s.host.error("handle_qbo_callback", args + R"("state":"a","expectedState":"a"})"),
              "State mismatch — possible CSRF attack");
    EXPECT_TRUE(s.intuit.requests_to(kToken).empty());
    // The mismatch used the pending authorisation up; a new one is redeemed with its own credentials.
    const std::string next = s.start_state();
    EXPECT_EQ(s.host.ok("handle_qbo_callback", args + R"("state":")" + next + R"(","expectedState":")" + next + R"("})"),
              json::parse(R"({"realm_id":"9130355","company_name":"Harbour Cafe Pty Ltd"})"));
    EXPECT_EQ(s.intuit.requests_to(kToken).at(0).header("Authorization"), "Basic dGVzdC1jbGllbnQ6dGVzdC1zZWNyZXQ=");
    EXPECT_NE(state, next);
}

TEST(QuickBooksConnection, APortHeldByAnotherProgramFailsTheStart) {
    const testsupport::HeldPort held;
    Session s(app_env(), held.port());
    EXPECT_EQ(s.host.error("start_qbo_auth"), "Port 63041 is in use by another application. Please close it and try again.");
    // Still another program's, however often asked.
    EXPECT_EQ(s.host.error("start_qbo_auth"), "Port 63041 is in use by another application. Please close it and try again.");
}

// The page's card stops waiting when the listener does.
TEST(QuickBooksConnection, TheListenerGivesUpAtItsDeadlineAndTellsThePage) {
    Session s({"QBO_CLIENT_ID=i", "QBO_CLIENT_SECRET=s", "VANTREL_TEST_QBO_CALLBACK_WAIT_MS=300"});
    (void)s.start_url();
    EXPECT_EQ(s.next_event(), json::parse(R"({"event":"qbo-auth-error",)"
                                          R"("payload":"No answer came from QuickBooks in time. Try connecting again."})"));
    EXPECT_TRUE(testsupport::refused(s.port));
    EXPECT_TRUE(s.intuit.requests_to(kToken).empty());
    EXPECT_EQ(s.host.line("get_qbo_connection_status"), R"({"ok":true,"value":null})");
}

TEST(QuickBooksConnection, RefreshRotatesTheStoredTokensOrLeavesThemAsTheyWere) {
    Session s;
    EXPECT_EQ(s.host.error("refresh_qbo_token"), "No QBO tokens found: Query returned no rows");
    s.connect();
    const auto connected = s.column(both_tokens);

    s.intuit.token_failures({Reply::json(400, R"({"error":"invalid_grant"})")});
    EXPECT_EQ(s.host.error("refresh_qbo_token"), R"(QBO token refresh failed (400 Bad Request): {"error":"invalid_grant"})");
    s.intuit.token_failures({Reply::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":1.5,"token_type":"b"})")});
    EXPECT_TRUE(s.host.error("refresh_qbo_token").starts_with("Failed to parse refresh response: invalid type: floating point"));
    s.intuit.token_failures({Reply::json(200, "").close()});
    EXPECT_TRUE(s.host.error("refresh_qbo_token").starts_with("Token refresh request failed: "));
    EXPECT_EQ(s.column(both_tokens), connected);

    s.intuit.token_failures({Reply::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":-60,"token_type":"b"})")});
    EXPECT_EQ(s.host.error("refresh_qbo_token"),
              "Failed to parse refresh response: expires_in of -60 seconds is outside 1 to 31622400");
    EXPECT_EQ(s.column(both_tokens), connected);

    s.intuit.expires_in(600);
    EXPECT_TRUE(s.host.ok("refresh_qbo_token").is_null());
    const auto refresh = s.intuit.requests_to(kToken).back();
    EXPECT_EQ(refresh.header("Authorization"), "Basic dGVzdC1jbGllbnQ6dGVzdC1zZWNyZXQ=");
    EXPECT_EQ(refresh.body, "grant_type=refresh_token&refresh_token=refresh-1");
    const auto refreshed = s.column(both_tokens);
    EXPECT_NE(refreshed, connected);
    EXPECT_TRUE(refreshed.at(0).starts_with("enc:v1:")) << refreshed[0];
    EXPECT_EQ(s.column("SELECT expires_at || '|' || token_type FROM quickbooks_tokens"),
              std::vector<std::string>{"2025-03-01T10:10:00+00:00|bearer"});
    // The next refresh spends the token the last one stored.
    EXPECT_TRUE(s.host.ok("refresh_qbo_token").is_null());
    EXPECT_EQ(s.intuit.requests_to(kToken).back().body, "grant_type=refresh_token&refresh_token=refresh-2");
}

TEST(QuickBooksConnection, DisconnectForgetsTheLinkAndKeepsTheAppCredentials) {
    Session s;
    EXPECT_TRUE(s.host.ok("disconnect_qbo").is_null());
    s.connect();
    s.exec("UPDATE business SET last_synced_at = '2025-02-01T00:00:00+00:00'");
    const auto requests = s.intuit.requests_to(kToken).size();
    EXPECT_TRUE(s.host.ok("disconnect_qbo").is_null());
    EXPECT_EQ(s.intuit.requests_to(kToken).size(), requests);
    EXPECT_TRUE(s.host.ok("get_qbo_connection_status").is_null());
    EXPECT_TRUE(s.column("SELECT realm_id FROM quickbooks_tokens").empty());
    EXPECT_EQ(s.column("SELECT name || '|' || ifnull(qb_realm_id, '-') || ifnull(qb_company_name, '-') || "
                       "ifnull(qb_connected_at, '-') || ifnull(last_synced_at, '-') FROM business"),
              std::vector<std::string>{"My Business|----"});

    // A token row with no stored credentials cannot be refreshed ...
    Session fresh;
    fresh.host.ok("create_business", R"({"name":"Harbour Cafe"})");
    fresh.exec("INSERT INTO quickbooks_tokens (business_id, realm_id, access_token, refresh_token, expires_at) "
               "SELECT id, '1', 'a', 'r', 'e' FROM business");
    EXPECT_EQ(fresh.host.error("refresh_qbo_token"), "QBO client ID not found in settings");
    EXPECT_TRUE(fresh.intuit.requests_to(kToken).empty());
    // ... while the disconnected one still has its credentials: a row from an older build, in the
    // clear, is refreshed with them and sealed.
    s.exec("INSERT INTO quickbooks_tokens (business_id, realm_id, access_token, refresh_token, expires_at) "
           "SELECT id, '1', 'a', '" + s.intuit.current_refresh_token() + "', 'e' FROM business");
    EXPECT_TRUE(s.host.ok("refresh_qbo_token").is_null());
    EXPECT_TRUE(s.column(both_tokens).at(0).starts_with("enc:v1:"));
}

TEST(QuickBooksConnection, StatusReadsTheFirstLinkedBusiness) {
    Session s;
    EXPECT_TRUE(s.host.ok("get_qbo_connection_status").is_null());
    s.host.ok("create_business", R"({"name":"Harbour Cafe"})");
    // Linked without a token row, and without a company name.
    s.exec("UPDATE business SET qb_realm_id = '77'");
    EXPECT_EQ(s.host.ok("get_qbo_connection_status"), json::parse(R"({"realm_id":"77","company_name":"QuickBooks Company"})"));
}

TEST(QuickBooksCallback, ParsesTheRedirectRequestLine) {
    struct Case {
        const char* request;
        const char* code;  // nullptr: nothing
        const char* state;
        const char* realm;
    };
    const std::vector<Case> cases = {
        {"GET /callback?code=C&state=S&realmId=9 HTTP/1.1\r\nHost: x\r\n\r\n", "C", "S", "9"},
        {"POST /anything?realmId=9&state=S&code=C HTTP/1.1\r\n", "C", "S", "9"},
        {"GET /callback?code=a+b&state=%41&realmId=%FF HTTP/1.1", "a+b", "A", ""},
        {"GET /callback?code=x&code=y&state=S&realmId=9 HTTP/1.1", "y", "S", "9"},
        // A code that does not decode to UTF-8 is refused rather than blanked and redeemed.
        {"GET /callback?code=%FF&state=S&realmId=9 HTTP/1.1", nullptr, nullptr, nullptr},
        {"GET /callback?code=C&state=S&realmId=9&code=%E2%82 HTTP/1.1", nullptr, nullptr, nullptr},
        {"GET /callback?code&state=S&realmId=9 HTTP/1.1", nullptr, nullptr, nullptr},
        {"GET /callback?code=&state=&realmId= HTTP/1.1", "", "", ""},
        {"GET /callback?code=C&state=S&realmid=9 HTTP/1.1", nullptr, nullptr, nullptr},
        {"GET /callback?error=access_denied&state=S HTTP/1.1", nullptr, nullptr, nullptr},
        {"GET /callback?code=C&state=S?realmId=9 HTTP/1.1", nullptr, nullptr, nullptr},
        {"GET /callback HTTP/1.1", nullptr, nullptr, nullptr},
        {"GET", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto p = parse_qbo_callback_request(c.request);
        if (!c.code) {
            EXPECT_FALSE(p) << c.request;
            continue;
        }
        ASSERT_TRUE(p) << c.request;
        EXPECT_EQ(p->code, c.code) << c.request;
        EXPECT_EQ(p->state, c.state) << c.request;
        EXPECT_EQ(p->realm_id, c.realm) << c.request;
    }
}

}  // namespace
}  // namespace vantrel
