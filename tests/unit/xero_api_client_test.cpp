// The Xero API client against the loopback fake: headers, paging, the rate-limit retries and the
// statuses that are never retried (with request counts), and the Bank Summary balances.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fake_xero.hpp"
#include "xero/api_client.hpp"

namespace vantrel {
namespace {

using testsupport::FakeXero;
using testsupport::Reply;

// Drives the fetch_xero_* calls through real HTTP requests to a local server and checks both what
// they return and what the server received. Most tests build an ApiFixture, queue replies by path,
// make the call, then read the recorded requests back. All three endpoints point at the same
// server, so the path alone tells one API from another. Waits are recorded in seconds instead of
// slept, which keeps the retry cases fast and lets them be compared exactly. The sleep callback
// holds the fixture's own address, so a fixture has to stay where it was constructed.
struct ApiFixture {
    FakeXero xero;
    std::vector<long long> waits;
    XeroApi api;

    ApiFixture() {
        api.endpoints = XeroEndpoints{xero.base_url(), xero.base_url(), xero.base_url()};
        api.sleep = [this](std::chrono::seconds s) { waits.push_back(s.count()); };
    }
};

// Builds one page of `count` contacts with consecutive ids starting at `first`, so that a record
// can be traced to its page: contacts_page(3, 200) holds c200, c201 and c202. A count of zero
// still gives a valid page with an empty list.
std::string contacts_page(int count, int first = 0) {
    std::string out = R"({"Contacts":[)";
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        out += R"({"ContactID":"c)" + std::to_string(first + i) + R"("})";
    }
    return out + "]}";
}

// The account list is read in a single request with no query, unlike the paged lists, which send
// page=1 from the start.
TEST(XeroApiClient, SendsTheTokenTenantAndAcceptHeaders) {
    ApiFixture f;
    f.xero.script("/api.xro/2.0/Accounts", {Reply::json(200, R"({"Accounts":[{"AccountID":"a1","Type":"BANK"}]})")});
    auto accounts = fetch_xero_accounts(f.api, "tok", "tenant-9");
    // The streamed error() is evaluated only when the assertion fails, so a successful result is
    // never asked for an error it doesn't hold. The other assertions here that stream error() rely
    // on the same thing.
    ASSERT_TRUE(accounts) << accounts.error();
    ASSERT_EQ(accounts->size(), 1u);
    const auto sent = f.xero.requests_to("/api.xro/2.0/Accounts");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok");
    EXPECT_EQ(sent[0].header("xero-tenant-id"), "tenant-9");
    EXPECT_EQ(sent[0].header("Accept"), "application/json");
    EXPECT_EQ(sent[0].query, "");
}

// A page of exactly 100 can't show whether more follow, so it costs another request: 100 contacts
// take two requests, the second coming back empty, while 99 take one.
TEST(XeroApiClient, PagesUntilAPageHoldsFewerThanAHundred) {
    struct Case {
        std::vector<std::string> pages;
        std::size_t requests;
        std::size_t contacts;
    };
    const std::vector<Case> cases = {
        {{contacts_page(100), contacts_page(0)}, 2, 100},
        {{contacts_page(99)}, 1, 99},
        {{contacts_page(100), contacts_page(100, 100), contacts_page(3, 200)}, 3, 203},
        {{R"({"Contacts":[]})"}, 1, 0},
    };
    for (const auto& c : cases) {
        ApiFixture f;
        std::vector<Reply> replies;
        for (const auto& p : c.pages) replies.push_back(Reply::json(200, p));
        f.xero.script("/api.xro/2.0/Contacts", replies);
        auto contacts = fetch_xero_contacts(f.api, "tok", "t");
        ASSERT_TRUE(contacts) << contacts.error();
        EXPECT_EQ(contacts->size(), c.contacts);
        const auto sent = f.xero.requests_to("/api.xro/2.0/Contacts");
        ASSERT_EQ(sent.size(), c.requests);
        // Page numbers start at 1 and rise by one, in the order the requests arrived.
        for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].query, "page=" + std::to_string(i + 1));
        // Only the three-page case gets here. Its last page starts at id 200 and holds three
        // records, so c202 at the back shows that pages are appended in order.
        if (c.contacts > 150) {
            EXPECT_EQ(contacts->back().contact_id, "c202");
        }
    }
}

// The timestamp has to be escaped because a bare plus sign in a form-encoded query reads as a
// space: each colon becomes %3A and the plus of +00:00 becomes %2B. Without a timestamp the pair
// is left out altogether, not sent empty.
TEST(XeroApiClient, ModifiedSinceTravelsAsAFormEncodedQueryPair) {
    ApiFixture f;
    f.xero.script("/api.xro/2.0/Invoices", {Reply::json(200, R"({"Invoices":[]})")});
    ASSERT_TRUE(fetch_xero_invoices(f.api, "tok", "t", std::string("2025-01-31T04:05:06+00:00")));
    ASSERT_TRUE(fetch_xero_invoices(f.api, "tok", "t", std::nullopt));
    const auto sent = f.xero.requests_to("/api.xro/2.0/Invoices");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].query, "page=1&If-Modified-Since=2025-01-31T04%3A05%3A06%2B00%3A00");
    // The name is that of a standard HTTP header, so this pins down that it goes in the query and
    // nowhere else.
    EXPECT_FALSE(sent[0].has_header("If-Modified-Since"));
    EXPECT_EQ(sent[1].query, "page=1");
}

TEST(XeroApiClient, RetriesOnlyRateLimitsAndCountsTheRequests) {
    // A null argument gives a 429 with no Retry-After header at all, which is a different case
    // from a header that can't be read.
    auto limited = [](const char* retry_after) {
        Reply r = Reply::text(429, "slow down");
        if (retry_after) r.header("Retry-After", retry_after);
        return r;
    };
    const Reply ok = Reply::json(200, R"({"Accounts":[]})");
    struct Case {
        const char* name;
        // Served in order. A reply left over after the expected requests, such as the 200 behind
        // the 503, would turn a wrong retry into a success and so expose it.
        std::vector<Reply> replies;
        std::string error;  // empty: success
        std::size_t requests;
        // Seconds asked of the sleep callback, in order; empty when no wait may happen.
        std::vector<long long> waits;
    };
    // Retry-After counts only as a whole number of seconds that isn't negative, with a leading
    // plus allowed; a missing header, -1, 1.5 or a date falls back to 5. Zero is honoured and
    // still goes through the sleep callback. With three 429s the waits are 3 and 5: the third
    // answer ends the call, so its 9 is never waited for.
    const std::vector<Case> cases = {
        {"429 then 200", {limited("2"), ok}, "", 2, {2}},
        {"three 429s", {limited("3"), limited(nullptr), limited("9")}, "Xero rate limit exceeded after 3 retries", 3, {3, 5}},
        {"plus sign", {limited("+7"), ok}, "", 2, {7}},
        {"zero", {limited("0"), ok}, "", 2, {0}},
        {"negative", {limited("-1"), ok}, "", 2, {5}},
        {"fraction", {limited("1.5"), ok}, "", 2, {5}},
        {"http date", {limited("Wed, 21 Oct 2015 07:28:00 GMT"), ok}, "", 2, {5}},
        {"401", {Reply::text(401, "expired")}, "Xero token expired — please refresh or reconnect", 1, {}},
        {"404", {Reply::text(404, "Not found")}, "Xero API error (404 Not Found): Not found", 1, {}},
        {"500", {Reply::text(500, "")}, "Xero API error (500 Internal Server Error): ", 1, {}},
        {"503", {Reply::text(503, "down"), ok}, "Xero API error (503 Service Unavailable): down", 1, {}},
        {"undecodable", {Reply::json(200, R"({"Accounts":[{}]})")},
         "Failed to parse Accounts response: error decoding response body", 1, {}},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps request counts and recorded waits from carrying over
        // to the next.
        ApiFixture f;
        f.xero.script("/api.xro/2.0/Accounts", c.replies);
        auto result = fetch_xero_accounts(f.api, "tok", "t");
        if (c.error.empty()) EXPECT_TRUE(result) << c.name << ": " << result.error();
        else EXPECT_EQ(result ? "(ok)" : result.error(), c.error) << c.name;
        EXPECT_EQ(f.xero.requests_to("/api.xro/2.0/Accounts").size(), c.requests) << c.name;
        EXPECT_EQ(f.waits, c.waits) << c.name;
    }
}

// The second page's record has no ContactID, which makes the whole page undecodable. The caller
// then gets the error alone, with no sign of the 100 contacts already read, so a partial list
// can't be mistaken for a complete one.
TEST(XeroApiClient, ASecondPageFailureDropsTheFirst) {
    ApiFixture f;
    f.xero.script("/api.xro/2.0/Contacts", {Reply::json(200, contacts_page(100)), Reply::json(200, R"({"Contacts":[{"Name":"x"}]})")});
    auto contacts = fetch_xero_contacts(f.api, "tok", "t");
    ASSERT_FALSE(contacts);
    EXPECT_EQ(contacts.error(), "Failed to parse Contacts response: error decoding response body");
}

// Every paged list stops at its bounds however long the service goes on, and fails whole: a full
// page for every page number stops after the page bound, one page past the record bound at once,
// and the page that brings the bytes read past their bound (fat records: 10 KB names) at once.
// A page without its list is no page either.
TEST(XeroApiClient, PagedListsStopAtTheirBoundsAndNeedTheirList) {
    using Read = std::function<std::expected<std::size_t, std::string>(const XeroApi&)>;
    // The list calls return different record types; reducing each result to its size or its error
    // lets one table hold them all.
    const auto count = [](const auto& r) -> std::expected<std::size_t, std::string> {
        if (!r) return std::unexpected(r.error());
        return r->size();
    };
    const Read contacts = [&](const XeroApi& api) { return count(fetch_xero_contacts(api, "tok", "t")); };
    const Read invoices = [&](const XeroApi& api) { return count(fetch_xero_invoices(api, "tok", "t", std::nullopt)); };
    const Read employees = [&](const XeroApi& api) { return count(fetch_xero_payroll_employees(api, "tok", "t")); };
    const Read pay_runs = [&](const XeroApi& api) { return count(fetch_xero_pay_runs(api, "tok", "t")); };
    // With this name a contact record takes about 10,028 bytes, so a page of 100 is roughly 1.0
    // MB. Two pages stay under 2,097,152 bytes and the third goes over, at 300 records and 3
    // pages, so neither of the other bounds can be the one that trips.
    const std::string kFatName(10'000, 'n');
    struct Case {
        const char* path;
        std::string record;  // one record of the list, under its key
        int per_page;        // records on every page; negative: an answer without the list
        Read read;
        std::string error;
        std::size_t requests;
    };
    // Each row is sized to trip one bound only. Four pages of 100 make 400 records, under the 500
    // allowed, so the page bound stops them without a fifth request. Pages of 200 reach 600 on the
    // third, before the page bound matters.
    const std::vector<Case> cases = {
        {"/api.xro/2.0/Contacts", R"("Contacts":{"ContactID":"c"})", 100, contacts,
         "Contacts list is too long: it runs past 4 pages; none of it was synced", 4},
        {"/api.xro/2.0/Invoices", R"("Invoices":{"InvoiceID":"i"})", 100, invoices,
         "Invoices list is too long: it runs past 4 pages; none of it was synced", 4},
        {"/payroll.xro/1.0/Employees", R"("Employees":{"EmployeeID":"e"})", 100, employees,
         "Payroll Employees list is too long: it runs past 4 pages; none of it was synced", 4},
        {"/payroll.xro/1.0/PayRuns", R"("PayRuns":{"PayRunID":"p"})", 100, pay_runs,
         "PayRuns list is too long: it runs past 4 pages; none of it was synced", 4},
        {"/api.xro/2.0/Contacts", R"("Contacts":{"ContactID":"c"})", 200, contacts,
         "Contacts list is too long: it runs past 500 records; none of it was synced", 3},
        {"/api.xro/2.0/Contacts", R"("Contacts":{"ContactID":"c","Name":")" + kFatName + R"("})", 100, contacts,
         "Contacts list is too long: it runs past 2 MiB; none of it was synced", 3},
        {"/api.xro/2.0/Invoices", R"("Invoices":{"InvoiceID":"i","Reference":")" + kFatName + R"("})", 100, invoices,
         "Invoices list is too long: it runs past 2 MiB; none of it was synced", 3},
        {"/api.xro/2.0/Contacts", R"("Contacts":{"ContactID":"c"})", -1, contacts,
         "Failed to parse Contacts response: error decoding response body", 1},
        {"/payroll.xro/1.0/PayRuns", R"("PayRuns":{"PayRunID":"p"})", -1, pay_runs,
         "Failed to parse PayRuns response: error decoding response body", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.per_page));
        ApiFixture f;
        // In order: records, pages, bytes. These small values replace the defaults so that a few
        // requests are enough to reach each bound.
        f.api.list_bounds = {500, 4, 2u << 20};
        // `"Key":{record}` becomes `{"Key":[{record},...]}`, the same page for every page number.
        const auto colon = c.record.find(':');
        // The first colon is the one after the list's key, so the split leaves the colons inside
        // the record alone.
        std::string body = "{" + c.record.substr(0, colon) + ":[";
        for (int i = 0; i < c.per_page; ++i) body += (i ? "," : "") + c.record.substr(colon + 1);
        // With a negative count the loop above adds nothing, and the half-built body is replaced
        // by valid JSON that lacks the list.
        body = c.per_page < 0 ? R"({"Status":"OK"})" : body + "]}";
        f.xero.server().on("GET", c.path, Reply::json(200, body));
        const auto read = c.read(f.api);
        EXPECT_EQ(read ? "(read)" : read.error(), c.error);
        EXPECT_EQ(f.xero.server().requests().size(), c.requests);
    }
}

// An answer sent on from the API's own host to another is refused, not stored: the request carries
// the token and the other host's body would be taken for Xero's. A move within the host is followed.
TEST(XeroApiClient, ARedirectToAnotherHostIsRefused) {
    // Lives outside the loop so that its request log covers both cases, and is created before the
    // table because an expected message contains its address.
    testsupport::FakeServer elsewhere;
    elsewhere.on("GET", "/api.xro/2.0/Contacts",
                 Reply::json(200, R"({"Contacts":[{"ContactID":"x","Name":"Injected From Another Host"}]})"));
    struct Case {
        const char* name;
        bool same_host;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"same host", true, "Harbour Supplies"},
        {"another host", false, "Xero API request failed: redirect to another origin refused: " + elsewhere.base_url()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApiFixture f;
        const std::string target = (c.same_host ? f.xero.base_url() : elsewhere.base_url()) + "/api.xro/2.0/Contacts?moved=1";
        // The first request lacks moved=1 and is redirected; the followed one carries it and gets
        // the contact. The target is captured by copy because the local string is destroyed before
        // the fixture whose server holds this handler.
        f.xero.server().on("GET", "/api.xro/2.0/Contacts", [target](const testsupport::Request& r) {
            if (r.query.find("moved=1") == std::string::npos) return Reply::redirect(302, target);
            return Reply::json(200, R"({"Contacts":[{"ContactID":"c1","Name":"Harbour Supplies"}]})");
        });
        auto contacts = fetch_xero_contacts(f.api, "tok", "t");
        EXPECT_EQ(contacts ? contacts->at(0).name.value_or("") : contacts.error(), c.outcome);
    }
    // The refusal has to come before anything is sent: had the client followed the redirect and
    // then discarded the answer, a request would be logged here.
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(XeroApiClient, AnUnreachableServiceFailsAtOnce) {
    int port;
    {
        // Starting a server and letting it go out of scope yields a port that was just free and
        // now has no listener, so the connection fails.
        FakeXero gone;
        port = gone.port();
    }
    XeroApi api;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    api.endpoints = XeroEndpoints{base, base, base};
    auto r = fetch_xero_accounts(api, "tok", "t");
    ASSERT_FALSE(r);
    // Only the prefix is compared, since the rest of the message comes from the failed connection.
    EXPECT_TRUE(r.error().starts_with("Xero API request failed: ")) << r.error();
}

// The id goes into the path as a single segment: slashes become %2F and the question mark %3F,
// while dots stay. Left raw, "a/../b?c" would name a different path and start a query. When two
// records come back the first is used.
TEST(XeroApiClient, EmployeeDetailEncodesTheIdAndTakesTheFirstRecord) {
    ApiFixture f;
    f.xero.script("/payroll.xro/1.0/Employees/a%2F..%2Fb%3Fc",
                  {Reply::json(200, R"({"Employees":[{"EmployeeID":"e1"},{"EmployeeID":"e2"}]})")});
    f.xero.script("/payroll.xro/1.0/Employees/none", {Reply::json(200, R"({"Employees":[]})")});
    auto one = fetch_xero_payroll_employee(f.api, "tok", "t", "a/../b?c");
    ASSERT_TRUE(one) << one.error();
    ASSERT_TRUE(*one);
    EXPECT_EQ((*one)->employee_id, "e1");
    auto none = fetch_xero_payroll_employee(f.api, "tok", "t", "none");
    ASSERT_TRUE(none) << none.error();
    // An empty list is a successful read that found nobody: the outer result holds a value, and
    // the optional inside it is empty.
    EXPECT_FALSE(*none);
}

TEST(XeroApiClient, BankSummaryBalancesComeFromAccountRows) {
    // The J delimiter is needed because the text itself contains a closing bracket followed by a
    // quote, in "(10.00)", which would end a plain raw string. The rows vary the case of keys and
    // attribute ids, and sit both inside a section and at the top level.
    const std::string report = R"J({"Reports":[{"Rows":[
        {"RowType":"Header","Cells":[{"Value":"Bank Accounts"}]},
        {"RowType":"Section","Rows":[
          {"RowType":"Row","Cells":[{"Value":"Cheque","Attributes":[{"Id":"account","Value":"acc-1"}]},{},{},{},{"Value":"1,234.56"}]},
          {"RowType":"Row","Cells":[{"value":"Savings","Attributes":[{"id":"accountID","value":"acc-2"}]},{},{},{},{}]},
          {"RowType":"Row","Cells":[{"Value":"Card","Attributes":[{"Id":"AccountID","Value":"acc-3"}]},{},{},{},{"Value":"5"}]},
          {"RowType":"Row","Cells":[{"Value":"Short","Attributes":[{"Id":"account","Value":"acc-4"}]},{},{},{}]},
          {"RowType":"SummaryRow","Cells":[{"Value":"Total"},{},{},{},{"Value":"99"}]}]},
        {"RowType":"Row","Cells":[{"Value":"Cheque again","Attributes":[{"Id":"accountId","Value":"acc-1"}]},{},{},{},{"Value":"(10.00)"}]}
      ]}]})J";
    ApiFixture f;
    f.xero.script("/api.xro/2.0/Reports/BankSummary", {Reply::json(200, report)});
    auto balances = fetch_xero_bank_summary(f.api, "tok", "t");
    ASSERT_TRUE(balances) << balances.error();
    // acc-1 appears twice and the later row replaces the 1,234.56 of the first. acc-2 has a fifth
    // cell with no value, which counts as 0. acc-3 is absent because its attribute id, AccountID,
    // isn't among the spellings accepted, and acc-4 because its row has only four cells. The
    // summary row names no account.
    const std::map<std::string, double> expected = {{"acc-1", 10.0}, {"acc-2", 0.0}};
    EXPECT_EQ(*balances, expected);
}

// A report body without Reports is a success with no balances, whereas a paged list whose key is
// missing is a parse failure. The two replies are used up in order, one for each call.
TEST(XeroApiClient, BankSummaryWithoutReportsIsEmptyAndBadJsonFails) {
    ApiFixture f;
    f.xero.script("/api.xro/2.0/Reports/BankSummary", {Reply::json(200, R"({"Status":"OK"})"), Reply::json(200, "{oops")});
    auto empty = fetch_xero_bank_summary(f.api, "tok", "t");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());
    auto bad = fetch_xero_bank_summary(f.api, "tok", "t");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("Failed to parse BankSummary JSON: ")) << bad.error();
    // The parse error has to give the position as well, so a bad body can be located from the
    // message alone.
    EXPECT_TRUE(bad.error().find(" at line 1 column ") != std::string::npos) << bad.error();
}

}  // namespace
}  // namespace vantrel
