// The QuickBooks API client against the loopback fake: addresses, headers, paging by the
// page's length, the rate-limit retries (waits recorded, never taken) and the statuses that are
// never retried, with request counts.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_quickbooks.hpp"
#include "quickbooks/api_client.hpp"

namespace vantrel {
namespace {

using testsupport::FakeQuickBooks;
using testsupport::FakeServer;
using testsupport::Reply;

// Runs the QuickBooks client's fetchers against a fake server in the same process and checks both
// ends: what the caller receives and which requests arrived. ApiFixture joins the two by pointing
// the client at the fake and putting a recorder in place of its sleep. A test first sets records
// or a script of replies, then fetches, then reads the request log and the waits. Scripted replies
// come before the records, so a retried fetch can still end in real data. Table tests build a new
// fixture for each case, which starts the log and the waits empty.
constexpr std::string_view kRealm = "9130357";
constexpr std::string_view kToken = "qbo-access-1";

struct ApiFixture {
    FakeQuickBooks qbo;
    std::vector<long long> waits;
    QboApi api;

    ApiFixture() {
        api.base_url = qbo.api_base();
        // The recorder holds a pointer to this fixture, so a copied or moved fixture would still
        // write its waits into the first one.
        api.sleep = [this](std::chrono::seconds s) { waits.push_back(s.count()); };
    }
};

// Spells out the query expected for one page. Positions count from 1 and a page holds 1000
// records, so the second page starts at 1001.
std::string page_text(std::string_view entity, std::uint64_t start) {
    return "SELECT * FROM " + std::string(entity) + " STARTPOSITION " + std::to_string(start) + " MAXRESULTS 1000";
}

Reply too_many(std::optional<std::string> retry_after) {
    Reply r = Reply::json(429, R"({"Fault":{"Error":[{"Message":"message=ThrottleExceeded"}],"type":"SERVICE"}})");
    // Without a value the header is left off, which is a different case from a header sent with
    // empty text.
    if (retry_after) r.header("Retry-After", *retry_after);
    return r;
}

TEST(QboApiClient, BaseAddressFollowsSandboxOnlyWhenExactlyTrue) {
    const std::string production = "https://quickbooks.api.intuit.com/v3/company";
    const std::string sandbox = "https://sandbox-quickbooks.api.intuit.com/v3/company";
    EXPECT_EQ(qbo_api_base_for("true"), sandbox);
    // Other spellings, added spaces, bytes that are not UTF-8 and an unset variable must all lead
    // to production. The cast gives the null the same type as the literals, which a braced list in
    // a loop needs.
    for (const char* other : {"True", "TRUE", "1", "true ", " true", "", "\xff\xfe", static_cast<const char*>(nullptr)})
        EXPECT_EQ(qbo_api_base_for(other), production) << (other ? other : "(unset)");

    // Fixed at first use: a later change of the variable is not seen.
    const std::string first = qbo_api_base_url();
    const char* before = std::getenv("QBO_SANDBOX");
    // The text is copied because changing the environment can invalidate the pointer that getenv
    // returned.
    const std::string saved = before ? before : "";
    // Picks the value that would lead to the other address, so the next check means something
    // whichever way the suite was started.
    setenv("QBO_SANDBOX", first == sandbox ? "false" : "true", 1);
    EXPECT_EQ(qbo_api_base_url(), first);
    if (before) setenv("QBO_SANDBOX", saved.c_str(), 1);
    else unsetenv("QBO_SANDBOX");
}

TEST(QboApiClient, QueryAddresses) {
    QboApi api;
    api.base_url = "https://qb.example/v3/company";
    // Spaces become %20, not a plus sign, and the star is encoded as well.
    EXPECT_EQ(qbo_query_url(api, "123", "SELECT * FROM CompanyInfo"),
              "https://qb.example/v3/company/123/query?query=SELECT%20%2A%20FROM%20CompanyInfo");
    EXPECT_EQ(qbo_query_url(api, "123", page_text("Vendor", 1)),
              "https://qb.example/v3/company/123/query?query=SELECT%20%2A%20FROM%20Vendor%20STARTPOSITION%201%20"
              "MAXRESULTS%201000");
    const std::string bank = qbo_query_url(
        api, "1", "SELECT * FROM Account WHERE AccountType = 'Bank' AND Active = true STARTPOSITION 1 MAXRESULTS 1000");
    EXPECT_TRUE(bank.ends_with("WHERE%20AccountType%20%3D%20%27Bank%27%20AND%20Active%20%3D%20true%20STARTPOSITION%201%"
                               "20MAXRESULTS%201000"))
        << bank;
    // The realm id goes in as it is; the query's own bytes are all encoded, UTF-8 included.
    EXPECT_EQ(qbo_query_url(api, "12 3", "Café~-._"), "https://qb.example/v3/company/12 3/query?query=Caf%C3%A9~-._");
}

TEST(QboApiClient, PagesFollowTheLengthOfEachPage) {
    struct Case {
        // A page of fewer than 1000 records ends the list. With exactly 1000 the client can't tell
        // yet, so it asks again from 1001 and gets an empty page. 2500 records come as 1000, 1000
        // and 500.
        std::size_t records;
        std::vector<std::uint64_t> starts;
    };
    for (const Case& c : std::vector<Case>{{0, {1}}, {999, {1}}, {1000, {1, 1001}}, {2500, {1, 1001, 2001}}}) {
        SCOPED_TRACE(c.records);
        ApiFixture f;
        f.qbo.records("Customer", FakeQuickBooks::numbered("Customer", c.records));
        const auto customers = fetch_qbo_customers(f.api, kToken, kRealm);
        ASSERT_TRUE(customers) << customers.error();
        ASSERT_EQ(customers->size(), c.records);
        // Ids run from 1 in order, so a record lost, repeated or moved where two pages meet is
        // found at its index.
        for (std::size_t i = 0; i < c.records; ++i) ASSERT_EQ((*customers)[i].id, std::to_string(i + 1));
        std::vector<std::string> expected;
        for (auto start : c.starts) expected.push_back(page_text("Customer", start));
        EXPECT_EQ(f.qbo.query_texts(), expected);
        EXPECT_TRUE(f.waits.empty());
    }
}

TEST(QboApiClient, EachFetcherAsksForItsEntityWithTheTokenAndJson) {
    ApiFixture f;
    f.qbo.records("Vendor", FakeQuickBooks::numbered("Vendor", 2));
    f.qbo.records("Invoice", {R"({"Id":"130","TotalAmt":5})"});
    f.qbo.records("Bill", {R"({"Id":"8"})"});
    f.qbo.records("Employee", {R"({"Id":"55"})"});
    // Just one of the three accounts meets both conditions: the second is not active and the third
    // is not a bank account.
    f.qbo.records("Account", {R"({"Id":"1","AccountType":"Bank","Active":true})",
                              R"({"Id":"2","AccountType":"Bank","Active":false})",
                              R"({"Id":"3","AccountType":"Expense","Active":true})"});
    ASSERT_EQ(fetch_qbo_vendors(f.api, kToken, kRealm).value().size(), 2u);
    ASSERT_EQ(fetch_qbo_invoices(f.api, kToken, kRealm).value().size(), 1u);
    ASSERT_EQ(fetch_qbo_bills(f.api, kToken, kRealm).value().size(), 1u);
    ASSERT_EQ(fetch_qbo_employees(f.api, kToken, kRealm).value().size(), 1u);
    const auto banks = fetch_qbo_bank_accounts(f.api, kToken, kRealm);
    ASSERT_TRUE(banks) << banks.error();
    ASSERT_EQ(banks->size(), 1u);
    EXPECT_EQ((*banks)[0].id, "1");
    const auto company = fetch_qbo_company_info(f.api, kToken, kRealm);
    ASSERT_TRUE(company) << company.error();
    EXPECT_EQ(company->company_name, "Harbour Cafe Pty Ltd");

    // Six fetches leave six requests in call order, so no short list was asked for a second page.
    // The company query carries no paging clause.
    EXPECT_EQ(f.qbo.query_texts(),
              (std::vector<std::string>{
                  page_text("Vendor", 1), page_text("Invoice", 1), page_text("Bill", 1), page_text("Employee", 1),
                  "SELECT * FROM Account WHERE AccountType = 'Bank' AND Active = true STARTPOSITION 1 MAXRESULTS 1000",
                  "SELECT * FROM CompanyInfo"}));
    for (const auto& request : f.qbo.queries()) {
        EXPECT_EQ(request.path, "/v3/company/9130357/query");
        // The whole query travels as one parameter; a bare ampersand would mean that part of it
        // had split off.
        EXPECT_TRUE(request.query.starts_with("query=") && request.query.find('&') == std::string::npos);
        EXPECT_EQ(request.header("Authorization"), "Bearer qbo-access-1");
        EXPECT_EQ(request.header("Accept"), "application/json");
    }
}

// The realm id is a path segment of a call that carries the token: only a company id is sent.
TEST(QboApiClient, ARealmIdThatIsNoCompanyIdSendsNothing) {
    using Fetch = std::function<std::optional<std::string>(const QboApi&, std::string_view)>;
    // The fetchers return different record types, so each result is reduced to its error, or to
    // nothing on success. That lets one list hold them all.
    const auto error_of = [](const auto& result) { return result ? std::nullopt : std::optional(result.error()); };
    const std::vector<Fetch> fetchers = {
        [&](const QboApi& api, std::string_view realm) { return error_of(fetch_qbo_customers(api, kToken, realm)); },
        [&](const QboApi& api, std::string_view realm) { return error_of(fetch_qbo_vendors(api, kToken, realm)); },
        [&](const QboApi& api, std::string_view realm) { return error_of(fetch_qbo_invoices(api, kToken, realm)); },
        [&](const QboApi& api, std::string_view realm) { return error_of(fetch_qbo_bills(api, kToken, realm)); },
        [&](const QboApi& api, std::string_view realm) { return error_of(fetch_qbo_employees(api, kToken, realm)); },
        [&](const QboApi& api, std::string_view realm) {
            return error_of(fetch_qbo_bank_accounts(api, kToken, realm));
        },
        [&](const QboApi& api, std::string_view realm) { return error_of(fetch_qbo_company_info(api, kToken, realm)); },
    };
    // One character more than the 32 that are still accepted at the end of this test.
    const std::string too_long(33, '7');
    for (std::string_view realm : {std::string_view("../../x?y="), std::string_view("9130357/../other"),
                                   std::string_view(""), std::string_view(" 9130357"), std::string_view("9130357\n"),
                                   std::string_view("-1"), std::string_view("\xEF\xBC\x91"), std::string_view(too_long)}) {
        ApiFixture f;
        for (const auto& fetch : fetchers) EXPECT_EQ(fetch(f.api, realm), std::string(kInvalidQboRealmId)) << realm;
        // A bad id could lead to some other path than the query one, so the server's own log is
        // checked for requests of any kind.
        EXPECT_TRUE(f.qbo.server().requests().empty()) << realm;
    }
    // The longest company id goes through.
    ApiFixture f;
    // The fake has to be told to answer for this id; the test's usual one is kRealm.
    f.qbo.realm(std::string(32, '7'));
    f.qbo.records("Customer", FakeQuickBooks::numbered("Customer", 1));
    const auto customers = fetch_qbo_customers(f.api, kToken, std::string(32, '7'));
    EXPECT_TRUE(customers.has_value()) << customers.error();
    EXPECT_TRUE(is_qbo_realm_id("0") && is_qbo_realm_id(kRealm));
}

TEST(QboApiClient, RateLimitRetries) {
    struct Case {
        std::string name;
        // Replies given in this order before the stored customers are served.
        std::vector<Reply> script;
        std::vector<long long> waits;
        std::string error;  // empty: the customers arrive
    };
    // A missing or unusable Retry-After falls back to 5 seconds, and a long one is cut to 60. "+7"
    // still counts as 7, while 18446744073709551616 is one past the largest unsigned 64-bit value.
    // Three refusals use up all attempts after two waits, so the 3 in the last reply is never
    // waited for.
    const std::vector<Case> cases = {
        {"once, then served", {too_many("0")}, {0}, ""},
        {"twice, then served", {too_many("+7"), too_many(std::nullopt)}, {7, 5}, ""},
        {"three times", {too_many("1"), too_many("2"), too_many("3")}, {1, 2}, "QBO rate limit exceeded after 3 retries"},
        {"negative", {too_many("-1")}, {5}, ""},
        {"fractional", {too_many("2.5")}, {5}, ""},
        {"a date", {too_many("Wed, 21 Oct 2026 07:28:00 GMT")}, {5}, ""},
        {"empty", {too_many("")}, {5}, ""},
        {"past 64 bits", {too_many("18446744073709551616")}, {5}, ""},
        {"an hour, capped", {too_many("3600")}, {60}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApiFixture f;
        f.qbo.records("Customer", FakeQuickBooks::numbered("Customer", 3));
        f.qbo.script(c.script);
        const auto customers = fetch_qbo_customers(f.api, kToken, kRealm);
        EXPECT_EQ(f.waits, c.waits);
        // One request for each refusal plus the one that succeeds, but never more than 3: one
        // refusal gives 2 requests, two give 3, and three also give 3.
        EXPECT_EQ(f.qbo.queries().size(), std::min<std::size_t>(c.script.size() + 1, 3));
        if (c.error.empty()) {
            ASSERT_TRUE(customers) << customers.error();
            EXPECT_EQ(customers->size(), 3u);
        } else {
            ASSERT_FALSE(customers);
            EXPECT_EQ(customers.error(), c.error);
        }
    }
}

// A list is read only as far as its bounds, and then refused whole: past the record bound or the
// byte bound on the page that passes it, past the page bound before the next request.
TEST(QboApiClient, AListStopsAtItsBounds) {
    struct Case {
        // The values are the record, page and byte bounds in that order; a row that leaves out the
        // last keeps its default.
        net::ListBounds bounds;
        std::string error;
        std::size_t requests;
    };
    // With 5000 records, the first pages are all full. Two pages make 2000 records and the third
    // passes 2500. Two full pages use up a bound of 2, so the third is not requested. At about 130
    // KB a page, two stay under 300000 bytes and the third goes over.
    const std::vector<Case> cases = {
        {{2'500, 10}, "Customer list is too long: it runs past 2500 records; none of it was synced", 3},
        {{1'000'000, 2}, "Customer list is too long: it runs past 2 pages; none of it was synced", 2},
        // A page of these records is some 130 KB.
        {{1'000'000, 10, 300'000}, "Customer list is too long: it runs past 300000 bytes; none of it was synced", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ApiFixture f;
        f.api.list_bounds = c.bounds;
        f.qbo.records("Customer", FakeQuickBooks::numbered("Customer", 5'000));
        const auto customers = fetch_qbo_customers(f.api, kToken, kRealm);
        // A fetch that wrongly succeeds turns into "(read)", so the check fails with readable text
        // and no error is taken from a success.
        EXPECT_EQ(customers ? "(read)" : customers.error(), c.error);
        EXPECT_EQ(f.qbo.queries().size(), c.requests);
    }
}

// An answer sent on from the API's host to another is refused, not read: the request carries the
// token and the other host's body would be taken for the company's.
TEST(QboApiClient, ARedirectToAnotherHostIsRefused) {
    FakeServer elsewhere;
    // The other server would answer with a well-formed customer, so a client that followed the
    // redirect would look successful.
    elsewhere.on("GET", "/v3/company/9130357/query",
                 Reply::json(200, R"({"QueryResponse":{"Customer":[{"Id":"1","DisplayName":"Injected From Another Host"}]}})"));
    ApiFixture f;
    f.qbo.script({Reply::redirect(302, elsewhere.base_url() + "/v3/company/9130357/query?query=x")});
    const auto customers = fetch_qbo_customers(f.api, kToken, kRealm);
    EXPECT_EQ(customers ? "(read)" : customers.error(),
              "QBO API request failed: redirect to another origin refused: " + elsewhere.base_url());
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(QboApiClient, FailuresThatAreNotRetried) {
    struct Case {
        std::string name;
        Reply reply;
        std::string error;
    };
    // A 401 has its own message whatever its body says. Other statuses show code, phrase and body;
    // a body that breaks off counts as empty, without the part that arrived, and a code without a
    // standard phrase gets a placeholder.
    const std::vector<Case> cases = {
        {"expired token", Reply::json(401, R"({"fault":{"type":"AUTHENTICATION"}})"),
         "QBO token expired — please refresh or reconnect"},
        {"server error", Reply::text(500, "oops"), "QBO API error (500 Internal Server Error): oops"},
        {"unavailable", Reply::text(503, "later"), "QBO API error (503 Service Unavailable): later"},
        {"unreadable error body", Reply::text(404, "").chunk("partial").close(), "QBO API error (404 Not Found): "},
        {"no standard phrase", Reply::text(599, "x"), "QBO API error (599 <unknown status code>): x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApiFixture f;
        f.qbo.script({c.reply});
        const auto customers = fetch_qbo_customers(f.api, kToken, kRealm);
        ASSERT_FALSE(customers);
        EXPECT_EQ(customers.error(), c.error);
        // No customers are stored and one reply is scripted, so the count shows that the first
        // failure ended the fetch.
        EXPECT_EQ(f.qbo.queries().size(), 1u);
        EXPECT_TRUE(f.waits.empty());
    }
    // The fake's own answer to a token it does not know.
    ApiFixture f;
    EXPECT_EQ(fetch_qbo_employees(f.api, "stale", kRealm).error(), "QBO token expired — please refresh or reconnect");
}

TEST(QboApiClient, TransportFailureIsNotRetried) {
    std::string gone;
    {
        // The server lives only inside this block. Its address is copied out first, and once it is
        // gone nothing answers there.
        FakeServer closed;
        gone = closed.base_url() + "/v3/company";
    }
    std::vector<long long> waits;
    QboApi api;
    api.base_url = gone;
    api.sleep = [&](std::chrono::seconds s) { waits.push_back(s.count()); };
    const auto vendors = fetch_qbo_vendors(api, kToken, kRealm);
    ASSERT_FALSE(vendors);
    EXPECT_TRUE(vendors.error().starts_with("QBO API request failed: ")) << vendors.error();
    // Some detail must follow the prefix, but its wording comes from the transport and is left
    // open.
    EXPECT_GT(vendors.error().size(), std::string("QBO API request failed: ").size());
    EXPECT_TRUE(waits.empty());
}

TEST(QboApiClient, UnreadablePagesFailTheWholeFetch) {
    struct Case {
        std::string name;
        Reply first_page;
        std::string error_start;
    };
    // A 200 status does not make a page valid. A list that is null or ends in the middle must not
    // pass for a short last page, which would silently drop customers.
    const std::vector<Case> cases = {
        {"null list", Reply::json(200, R"({"QueryResponse":{"Customer":null}})"), "Failed to parse Customer response: "},
        {"body breaks off", Reply::json(200, "").chunk(R"({"QueryResponse":{"Customer":[)").close(),
         "Failed to parse Customer response: "},
        {"not JSON", Reply::text(200, "<IntuitResponse/>"), "Failed to parse Customer response: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApiFixture f;
        f.qbo.script({c.first_page});
        const auto customers = fetch_qbo_customers(f.api, kToken, kRealm);
        ASSERT_FALSE(customers);
        EXPECT_TRUE(customers.error().starts_with(c.error_start)) << customers.error();
        EXPECT_GT(customers.error().size(), c.error_start.size());
    }

    // A failure on the second page returns that error alone.
    ApiFixture f;
    f.qbo.records("Customer", FakeQuickBooks::numbered("Customer", 1500));
    // The first page arrives with 1000 customers and the second fails. The caller gets the error
    // and none of those customers, and the count of 2 shows that the 502 was not tried again.
    f.qbo.fail_page(1001, Reply::text(502, "bad gateway"));
    const auto customers = fetch_qbo_customers(f.api, kToken, kRealm);
    ASSERT_FALSE(customers);
    EXPECT_EQ(customers.error(), "QBO API error (502 Bad Gateway): bad gateway");
    EXPECT_EQ(f.qbo.queries().size(), 2u);
}

TEST(QboApiClient, CompanyInfo) {
    struct Case {
        std::string name;
        std::optional<Reply> reply;  // none: the fake's company record
        std::string error;           // empty: read
    };
    // An empty list and a missing one give the same message, since neither names a company. A
    // field of the wrong type is a parse failure instead.
    const std::vector<Case> cases = {
        {"the company", std::nullopt, ""},
        {"first of several",
         Reply::json(200, R"({"QueryResponse":{"CompanyInfo":[{"CompanyName":"A"},{"CompanyName":"B"}]}})"), ""},
        {"empty list", Reply::json(200, R"({"QueryResponse":{"CompanyInfo":[]}})"), "No company info returned"},
        {"no list", Reply::json(200, R"({"QueryResponse":{}})"), "No company info returned"},
        {"wrong type", Reply::json(200, R"({"QueryResponse":{"CompanyInfo":[{"CompanyName":1}]}})"),
         "Failed to parse CompanyInfo response: "},
        {"expired", Reply::json(401, "{}"), "QBO token expired — please refresh or reconnect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApiFixture f;
        if (c.reply) f.qbo.script({*c.reply});
        const auto company = fetch_qbo_company_info(f.api, kToken, kRealm);
        // The company is read with one query in every case: there is no second page and no retry
        // after a failure.
        EXPECT_EQ(f.qbo.query_texts(), std::vector<std::string>{"SELECT * FROM CompanyInfo"});
        if (c.error.empty()) {
            ASSERT_TRUE(company) << company.error();
            // Both cases that succeed come through here: the fake's own record, and "A" as the
            // first of two. Taking the last entry would give "B" and fail.
            EXPECT_TRUE(company->company_name == "Harbour Cafe Pty Ltd" || company->company_name == "A");
        } else {
            ASSERT_FALSE(company);
            // Only the start is compared because the parse failure goes on with detail from the
            // parser.
            EXPECT_TRUE(company.error().starts_with(c.error)) << company.error();
        }
    }
}

}  // namespace
}  // namespace vantrel
