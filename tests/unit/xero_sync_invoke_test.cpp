// The two sync commands through the headless host, as the page calls them, against the loopback
// fake: the answer's shape and key order, and a stored link from an older build (tokens in the
// clear) that the run's refresh seals.

#include <gtest/gtest.h>

#include <string>

#include "compliance_test_support.hpp"
#include "database/open.hpp"
#include "database_test_support.hpp"
#include "fake_xero.hpp"

namespace vantrel {
namespace {

using testsupport::FakeXero;
using testsupport::Reply;

// The fake is scripted and the database file filled before the host starts, then the two commands
// run through one host session and the file is read back directly.
TEST(XeroSyncInvoke, FullAndEntitySyncAnswerThePage) {
    dbtest::TempDir home;
    FakeXero xero;
    // This contact is customer and supplier at once, so it counts twice: one item gives
    // contacts_synced 2.
    xero.pages("/api.xro/2.0/Contacts", "Contacts",
               {R"({"ContactID":"con-1","Name":"Bay Diner","IsCustomer":true,"IsSupplier":true})"});
    xero.pages("/api.xro/2.0/Invoices", "Invoices",
               {R"({"InvoiceID":"inv-1","Type":"ACCREC","Total":99.5,"Date":"2025-02-10T00:00:00","Contact":{"ContactID":"con-1"}})"});
    xero.pages("/payroll.xro/1.0/Employees", "Employees", {});
    xero.pages("/payroll.xro/1.0/PayRuns", "PayRuns", {});
    xero.script("/api.xro/2.0/Accounts", {Reply::json(200, R"({"Accounts":[]})")});
    // The account list is empty, yet the summary is still requested, so its 500 shows up as an
    // error line.
    xero.script("/api.xro/2.0/Reports/BankSummary", {Reply::text(500, "down")});

    const auto folder = compliancetest::data_folder(home.path());
    std::filesystem::create_directories(folder);
    {
        auto db = open_database_connection(folder / "vantrel.db");
        ASSERT_TRUE(db) << db.error().chain();
        auto guard = db->lock();
        // The block's end closes the connection before the host opens the same file.
        ASSERT_TRUE((*guard)->execute_batch(
            "INSERT INTO business (id, name, xero_tenant_id, created_at, updated_at) "
            "VALUES ('b1', 'Harbour Cafe', 'tenant-1', 't', 't');"
            "INSERT INTO xero_tokens (business_id, access_token, refresh_token, expires_at, updated_at) "
            "VALUES ('b1', 'old-access', 'old-refresh', '2025-01-01T00:00:00+00:00', '2025-01-01');"));
    }
    compliancetest::InvokeSession host(home.path(), "2025-03-01T12:00:00Z", "UTC",
                                       {"VANTREL_TEST_XERO_URL=" + xero.base_url(), "XERO_CLIENT_ID=TESTCLIENT",
                                        "VANTREL_TEST_KEYCHAIN=memory"});

    // The whole line is compared as text, so a change in key order fails as well as a wrong value.
    EXPECT_EQ(host.line("xero_sync_now"),
              R"({"ok":true,"value":{"contacts_synced":2,"invoices_synced":1,"bills_synced":0,"employees_synced":0,)"
              R"("payroll_runs_synced":0,"bank_accounts_synced":0,"errors":["Bank summary: Xero API error (500 Internal Server Error): down"]}})");
    EXPECT_EQ(host.line("xero_sync_entity", R"({"entityType":"invoices"})"), R"({"ok":true,"value":1})");
    // Kind names are matched with their case, so a capital letter is enough to be refused.
    EXPECT_EQ(host.error("xero_sync_entity", R"({"entityType":"Contacts"})"),
              "Unknown entity type: Contacts. Use: contacts, invoices, employees, bank_accounts");
    // The host has to end before the file is opened again for the checks below.
    EXPECT_EQ(host.finish(), 0);

    auto conn = dbtest::open_raw(folder / "vantrel.db");
    EXPECT_EQ(dbtest::strings(conn, "SELECT last_synced_at FROM business"),
              std::vector<std::string>{"2025-03-01T12:00:00+00:00"});
    // Both commands wrote inv-1, and the customer still shows one transaction of 99.5, so writing
    // an invoice again doesn't add it twice.
    EXPECT_EQ(dbtest::strings(conn, "SELECT lifetime_value || '|' || transaction_count FROM customers"),
              std::vector<std::string>{"99.5|1"});
    // The refresh sealed the new tokens; the run used them.
    EXPECT_EQ(dbtest::strings(conn, "SELECT substr(access_token, 1, 7) FROM xero_tokens"),
              std::vector<std::string>{"enc:v1:"});
    // Contacts were fetched with the refreshed token, not with the stored old-access.
    EXPECT_EQ(xero.requests_to("/api.xro/2.0/Contacts").at(0).header("Authorization"), "Bearer access-1");
    // Two syncs ran with one token request between them, because the entity sync uses the stored
    // token without refreshing it.
    EXPECT_EQ(xero.requests_to("/connect/token").size(), 1u);
}

}  // namespace
}  // namespace vantrel
