// A QuickBooks company connected and synced through the headless host with its clock pinned:
// the consent round against the fake Intuit service, then `qbo_sync_now` and `qbo_sync_entity`
// against the fake QuickBooks API, and the rows the record commands read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "compliance_test_support.hpp"
#include "database_test_support.hpp"
#include "fake_intuit_oauth.hpp"
#include "fake_quickbooks.hpp"
#include "loopback_client.hpp"
#include "net/http_client.hpp"

namespace vantrel {
namespace {

using compliancetest::InvokeSession;
using nlohmann::json;
using testsupport::browser;
using testsupport::free_port;
using testsupport::FakeIntuitOAuth;
using testsupport::FakeQuickBooks;

// What the browser does with the listener's address: one GET, the whole answer back.
std::string browser_get(int port, const std::string& target) {
    return browser(port, "GET " + target + " HTTP/1.1\r\nHost: localhost:63041\r\n\r\n");
}

TEST(QboSyncInvoke, ConnectThenSyncTheCompanyIntoTheRecordLists) {
    dbtest::TempDir home;
    FakeIntuitOAuth intuit;
    FakeQuickBooks qbo;
    const int port = free_port();
    InvokeSession host(home.path(), "2026-02-28T23:00:00Z", "Australia/Sydney",
                       {"QBO_CLIENT_ID=test-client", "QBO_CLIENT_SECRET=test-secret",
                        "VANTREL_TEST_QBO_OAUTH_URL=" + intuit.base_url(), "VANTREL_TEST_QBO_API_URL=" + qbo.base_url(),
                        "VANTREL_TEST_QBO_CALLBACK_PORT=" + std::to_string(port), "VANTREL_TEST_KEYCHAIN=memory"});
    host.ok("create_business", R"({"name":"Harbour Cafe"})");

    // The consent round: the fake redirects to the listener with the code and the company.
    intuit.consent("code-1", "9130357");
    const std::string url = host.ok("start_qbo_auth")["auth_url"];
    net::HttpOptions no_redirects;
    no_redirects.max_redirects = 0;
    auto consent = net::shared_http_client().send(net::HttpRequest::get(url), no_redirects);
    ASSERT_TRUE(consent && consent->status == 302);
    const std::string location = consent->header("Location").value_or("");
    ASSERT_TRUE(location.starts_with("http://localhost:63041")) << location;
    ASSERT_TRUE(browser_get(port, location.substr(std::string("http://localhost:63041").size()))
                    .starts_with("HTTP/1.1 200 OK\r\n"));
    ASSERT_EQ(json::parse(host.read_line())["event"], "qbo-auth-success");

    qbo.records("Customer", {R"({"Id":"1","DisplayName":"Dockside Diner"})"});
    qbo.records("Vendor", {});
    qbo.records("Employee", {});
    qbo.records("Invoice", {R"({"Id":"1","DocNumber":"1001","TotalAmt":99.5,"Balance":10,"CustomerRef":{"value":"1"}})"});
    qbo.records("Bill", {R"({"Id":"1","TotalAmt":40,"TxnDate":"2026-02-10"})"});
    qbo.records("Account", {R"({"Id":"35","Name":"Everyday","AccountType":"Bank","Active":true})"});
    qbo.access_token("access-2");  // the refresh that opens the sync issues it
    EXPECT_EQ(host.ok("qbo_sync_now"),
              json::parse(R"({"customers_synced":1,"vendors_synced":0,"invoices_synced":1,"bills_synced":1,)"
                          R"("employees_synced":0,"bank_accounts_synced":1,"errors":[]})"));

    const json customers = host.ok("get_customers");
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0]["name"], "Dockside Diner");
    EXPECT_EQ(customers[0]["transaction_count"], 1);
    EXPECT_EQ(customers[0]["lifetime_value"], 99.5);
    // No date on the invoice: the UTC date of the sync, the day before Sydney's.
    const json transactions = host.ok("get_transactions", R"({"limit":10})");
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_EQ(transactions[0]["date"], "2026-02-28");
    EXPECT_EQ(transactions[0]["description"], "Invoice 1001");
    EXPECT_EQ(transactions[0]["payment_status"], "AUTHORISED");
    EXPECT_EQ(transactions[1]["description"], "QBO Bill");
    const auto file = compliancetest::data_folder(home.path()) / "vantrel.db";
    EXPECT_EQ(dbtest::strings(dbtest::open_raw(file), "SELECT last_synced_at || '|' || "
                                                      "(SELECT group_concat(entity_type || ' ' || sync_status || ' ' || "
                                                      "records_synced, ',') FROM xero_sync_log) FROM business"),
              std::vector<std::string>{"2026-02-28T23:00:00+00:00|customers completed 1,vendors completed 0,"
                                       "invoices completed 1,bills completed 1,employees completed 0,"
                                       "bank_accounts completed 1"});

    qbo.access_token("access-3");
    EXPECT_EQ(host.ok("qbo_sync_entity", R"({"entityType":"bills"})"), json(2));
    EXPECT_EQ(host.ok("get_transactions", R"({"limit":10})").size(), 2u);
    qbo.access_token("access-4");
    EXPECT_EQ(host.call("qbo_sync_entity", R"({"entityType":"Bills"})")["error"],
              "Unknown entity type: Bills. Use: customers, vendors, invoices, employees, bank_accounts");
}

}  // namespace
}  // namespace vantrel
