// The QuickBooks sync commands run through the real command table against a fake Intuit token
// service and a fake QuickBooks API on 127.0.0.1, over a fresh database with one stored
// connection.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command_table.hpp"
#include "credential_test_support.hpp"
#include "fake_intuit_oauth.hpp"
#include "fake_quickbooks.hpp"
#include "ipc/router.hpp"
#include "qbo_test_support.hpp"
#include "quickbooks/sync.hpp"
#include "quickbooks/tokens.hpp"

namespace vantrel {
namespace {

using testsupport::FakeIntuitOAuth;
using testsupport::FakeQuickBooks;
using testsupport::Reply;
using Strings = std::vector<std::string>;

// Drives the QuickBooks sync commands through a router built on the real command table, with fake
// token and API servers behind them and an in-memory database to inspect. Most tests follow one
// path: `connect` stores a token, `company` fills the fake API, `expect_refresh` tells that API
// which token comes next, and `call` runs the command. They then compare the reply, the written
// tables, the log rows and the company's sync stamp. The fixture tracks the token number in
// `issued`, which has to stay in step with the refreshes the commands make. A parameterised suite
// covers the single-kind command word by word.
constexpr const char* kRealm = "9130357";

// The rows of every table the sync writes, without the columns an update stamps anew.
constexpr const char* kSnapshots[] = {
    "SELECT id, name, email, phone, qb_customer_id, source, status, lifetime_value, transaction_count, "
    "first_transaction_date, last_transaction_date, created_at FROM customers ORDER BY qb_customer_id",
    "SELECT id, vendor_name, email, phone, qb_vendor_id, source, total_spend, transaction_count, "
    "outstanding_balance, created_at FROM vendors ORDER BY qb_vendor_id",
    "SELECT id, date, type, category, amount, description, customer_id, vendor_id, qb_invoice_id, payment_status, "
    "source, created_at FROM transactions ORDER BY qb_invoice_id",
    "SELECT id, first_name, last_name, email, phone, start_date, end_date, status, qb_employee_id, source, created_at "
    "FROM employees ORDER BY qb_employee_id",
    "SELECT id, account_name, account_type, currency, current_balance, is_primary, is_active, qb_account_id, source, "
    "created_at FROM bank_accounts ORDER BY qb_account_id",
};

// Owns the fakes, the database and the router for one test. The router and the test share the same
// database, keychain and clock objects, so a test can seed rows or move the clock and the next
// command sees it.
class QboSync : public ::testing::Test {
protected:
    // The endpoint overrides are set through free functions and outlive the fixture unless
    // `TearDown` clears them; otherwise a later test in the same process would aim at servers that
    // are gone.
    void SetUp() override {
        QboEndpoints endpoints;
        endpoints.authorize = intuit.base_url() + FakeIntuitOAuth::kAuthorizePath;
        endpoints.token = intuit.base_url() + FakeIntuitOAuth::kTokenPath;
        set_qbo_endpoints_for_testing(endpoints);
        set_qbo_api_origin_for_testing(qbo.base_url());
        qbo.realm(kRealm);
        auto states = std::make_shared<ipc::StateRegistry>();
        states->manage(t.db);
        // The template arguments register the memory keychain and the fixed clock under the
        // interface types `CredentialStore` and `Clock`, not under their concrete test types.
        states->manage<CredentialStore>(keychain);
        states->manage<Clock>(clock);
        router = std::make_unique<ipc::Router>(command_table(), std::move(states),
                                               std::make_shared<ipc::NullEventSink>());
    }
    void TearDown() override {
        // The router goes first, while the overrides and the fake servers are still in place.
        router.reset();
        set_qbo_api_origin_for_testing(std::nullopt);
        set_qbo_endpoints_for_testing(std::nullopt);
    }

    // Connects the company as the callback would: the code redeemed for "access-1".
    void connect() {
        // The fake must know the code before `exchange_qbo_code` redeems it. The exchange writes
        // to the same database and keychain the router holds, so later commands find the
        // connection.
        intuit.consent("code-1", kRealm);
        auto stored = exchange_qbo_code("code-1", kRealm, QboClientCredentials{"test-client", "test-secret"}, *t.db,
                                        *keychain, *clock);
        ASSERT_TRUE(stored) << stored.error();
        // The exchange used up "access-1"; the next refresh will issue "access-2".
        issued = 1;
    }
    // Every run refreshes first: the API accepts only the token that refresh will issue.
    void expect_refresh() { qbo.access_token("access-" + std::to_string(++issued)); }

    // Ids repeat across kinds on purpose of the checks below: customer, vendor, invoice, bill and
    // employee all have a "1". Customer 2 has no name, invoice 2 has no document number and an
    // open balance, and the bill has no balance at all, so each fallback shows up in the expected
    // rows.
    void company() {
        qbo.records("Customer", {R"({"Id":"1","DisplayName":"Harbour Cafe","PrimaryEmailAddr":{"Address":"a@h.test"},"PrimaryPhone":{"FreeFormNumber":"02 9999"}})",
                                 R"({"Id":"2","Active":true})"});
        qbo.records("Vendor", {R"({"Id":"1","DisplayName":"Beans Co"})"});
        qbo.records("Invoice", {R"({"Id":"1","DocNumber":"1001","TxnDate":"2026-01-05","TotalAmt":200,"Balance":0,"CustomerRef":{"value":"1","name":"Harbour Cafe"}})",
                                R"({"Id":"2","TxnDate":"2026-02-01","TotalAmt":50.5,"Balance":50.5,"CustomerRef":{"value":"1"}})"});
        qbo.records("Bill", {R"({"Id":"1","DocNumber":"B7","TxnDate":"2026-01-10","TotalAmt":80,"VendorRef":{"value":"1"}})"});
        qbo.records("Employee", {R"({"Id":"1","GivenName":"Ann","FamilyName":"Lee","HireDate":"2024-02-01","Active":true})"});
        qbo.records("Account", {R"({"Id":"35","Name":"Everyday","AccountType":"Bank","Active":true,"AccountSubType":"Checking","CurrentBalance":1200.5,"CurrencyRef":{"value":"AUD"}})"});
    }

    std::expected<std::string, std::string> call(std::string_view name, std::string args = "{}") {
        return router->call(name, std::move(args));
    }
    // Flattens the rows of all five tables into one list. Each query sorts by the QuickBooks id,
    // so two snapshots compare equal when the rows do, whatever order they were written in.
    Strings snapshot() {
        Strings all;
        for (const char* sql : kSnapshots)
            for (auto& row : t.rows(sql)) all.push_back(std::move(row));
        return all;
    }
    // Rows come in insertion order, which makes the order of the kinds part of the check. A null
    // `records_synced` reads as '-', so an unfinished kind cannot be mistaken for one that synced
    // 0 records.
    Strings log_rows() {
        return t.rows("SELECT business_id, entity_type, sync_status, ifnull(records_synced, '-'), source "
                      "FROM xero_sync_log ORDER BY id");
    }

    qbotest::Db t;
    // Held by shared pointer so that `set` in a test changes the very clock the router was given.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(qbotest::batch_time());
    std::shared_ptr<credtest::MemoryCredentialStore> keychain = std::make_shared<credtest::MemoryCredentialStore>();
    FakeIntuitOAuth intuit;
    FakeQuickBooks qbo;
    std::unique_ptr<ipc::Router> router;
    // Number of the last access token the fake service has issued or is about to issue.
    int issued = 0;
};

// Checks the written values after one run, then repeats the run an hour later and requires the
// same rows with new update stamps.
TEST_F(QboSync, FullSyncWritesEveryKindThenASecondRunOnlyUpdates) {
    connect();
    company();
    expect_refresh();
    ASSERT_EQ(call("qbo_sync_now"),
              R"({"customers_synced":2,"vendors_synced":1,"invoices_synced":2,"bills_synced":1,"employees_synced":1,"bank_accounts_synced":1,"errors":[]})");

    const std::string stamp = qbotest::kBatchStamp;
    // Both invoices belong to customer 1: 200 + 50.5 gives the lifetime value 250.5, and their
    // dates give the first and last transaction. The nameless customer is stored as "Unknown" with
    // zero totals.
    EXPECT_EQ(t.rows("SELECT name, email, phone, source, transaction_count, lifetime_value, first_transaction_date, "
                     "last_transaction_date FROM customers ORDER BY qb_customer_id"),
              (Strings{"Harbour Cafe|a@h.test|02 9999|quickbooks|2|250.5|2026-01-05|2026-02-01",
                       "Unknown|NULL|NULL|quickbooks|0|0|NULL|NULL"}));
    // The prefixes keep bill 1 and invoice 1 apart in the one transactions table. Invoice 1 has
    // balance 0 and is PAID, invoice 2 still owes 50.5 and is AUTHORISED, and the bill without a
    // balance counts as PAID. An invoice links to a customer, a bill to a vendor.
    EXPECT_EQ(t.rows("SELECT qb_invoice_id, type, amount, description, payment_status, customer_id IS NOT NULL, "
                     "vendor_id IS NOT NULL FROM transactions ORDER BY qb_invoice_id"),
              (Strings{"bill_1|expense|80|Bill B7|PAID|0|1", "inv_1|income|200|Invoice 1001|PAID|1|0",
                       "inv_2|income|50.5|QBO Invoice|AUTHORISED|1|0"}));
    EXPECT_EQ(t.rows("SELECT first_name, last_name, start_date, status, source FROM employees"),
              Strings{"Ann|Lee|2024-02-01|active|quickbooks"});
    EXPECT_EQ(t.rows("SELECT account_name, account_type, currency, current_balance, is_primary, source "
                     "FROM bank_accounts"),
              Strings{"Everyday|Checking|AUD|1200.5|1|quickbooks"});
    // One completed row per kind, in the order the kinds are synced.
    EXPECT_EQ(log_rows(), (Strings{"biz-1|customers|completed|2|quickbooks", "biz-1|vendors|completed|1|quickbooks",
                                   "biz-1|invoices|completed|2|quickbooks", "biz-1|bills|completed|1|quickbooks",
                                   "biz-1|employees|completed|1|quickbooks",
                                   "biz-1|bank_accounts|completed|1|quickbooks"}));
    EXPECT_EQ(t.rows("SELECT last_synced_at FROM business"), Strings{stamp});

    const Strings first = snapshot();
    // One hour past 23:00 on 28 February is midnight on 1 March, as 2026 is not a leap year; hence
    // the stamp in `later`.
    clock->set(qbotest::batch_time() + std::chrono::hours(1));
    expect_refresh();
    ASSERT_EQ(call("qbo_sync_now"),
              R"({"customers_synced":2,"vendors_synced":1,"invoices_synced":2,"bills_synced":1,"employees_synced":1,"bank_accounts_synced":1,"errors":[]})");
    // The snapshot includes row ids and `created_at`, so equality shows that the second run
    // updated rows in place instead of replacing them, and that the customer and vendor totals
    // were not added up twice.
    EXPECT_EQ(snapshot(), first);
    const std::string later = "2026-03-01T00:00:00+00:00";
    // `UNION` drops duplicates across the four tables, so a single result means that every row in
    // them carries the new stamp.
    EXPECT_EQ(t.rows("SELECT DISTINCT updated_at FROM customers UNION SELECT DISTINCT updated_at FROM vendors "
                     "UNION SELECT DISTINCT updated_at FROM employees UNION SELECT DISTINCT updated_at FROM bank_accounts"),
              Strings{later});
    EXPECT_EQ(t.rows("SELECT last_synced_at FROM business"), Strings{later});
    // The log grows with each run: six kinds, two runs.
    EXPECT_EQ(log_rows().size(), 12u);
}

// Breaks two kinds in different ways, vendors while fetching and invoices while writing, and
// checks that the command still succeeds and reports both.
TEST_F(QboSync, AFailedKindIsNamedAndTheOthersGoOn) {
    connect();
    company();
    qbo.records("Vendor", {R"({"Id":5})"});  // an id the reader refuses: the vendor fetch fails
    // The second invoice is refused: the first stays, the kind counts 0 and its log row stays 'started'.
    t.exec("CREATE TRIGGER refuse BEFORE INSERT ON transactions WHEN NEW.qb_invoice_id = 'inv_2' "
           "BEGIN SELECT RAISE(ABORT, 'refused inv_2'); END");
    expect_refresh();
    auto reply = call("qbo_sync_now");
    ASSERT_TRUE(reply) << reply.error();
    // The reply is checked from both ends because the parser's own detail sits between them and is
    // not fixed here.
    EXPECT_TRUE(reply->starts_with(R"({"customers_synced":2,"vendors_synced":0,"invoices_synced":0,"bills_synced":1,"employees_synced":1,"bank_accounts_synced":1,"errors":["Vendors: Failed to parse Vendor response: )"))
        << *reply;
    EXPECT_TRUE(reply->ends_with(R"(","Invoices: refused inv_2"]})")) << *reply;
    // Vendors have no row at all, since their fetch failed before a log row was written, while
    // invoices got as far as 'started'. The kinds after each failure are completed.
    EXPECT_EQ(log_rows(), (Strings{"biz-1|customers|completed|2|quickbooks", "biz-1|invoices|started|-|quickbooks",
                                   "biz-1|bills|completed|1|quickbooks", "biz-1|employees|completed|1|quickbooks",
                                   "biz-1|bank_accounts|completed|1|quickbooks"}));
    // `inv_1` was written before the trigger refused `inv_2`, and it is not rolled back. That is
    // why the recount below gives customer 1 a single transaction.
    EXPECT_EQ(t.rows("SELECT qb_invoice_id FROM transactions ORDER BY qb_invoice_id"), (Strings{"bill_1", "inv_1"}));
    // The closing steps ran all the same.
    EXPECT_EQ(t.rows("SELECT transaction_count FROM customers ORDER BY qb_customer_id"), (Strings{"1", "0"}));
    EXPECT_EQ(t.rows("SELECT last_synced_at FROM business"), Strings{qbotest::kBatchStamp});
}

TEST_F(QboSync, EveryFetchFailingStillResolves) {
    connect();
    company();
    // The refresh itself still succeeds and issues the next token, so the counter moves on; the
    // API is then told to accept a different one.
    ++issued;
    qbo.access_token("not-the-issued-token");  // every query answered 401
    const std::string expired = "QBO token expired — please refresh or reconnect";
    EXPECT_EQ(call("qbo_sync_now"),
              R"({"customers_synced":0,"vendors_synced":0,"invoices_synced":0,"bills_synced":0,"employees_synced":0,"bank_accounts_synced":0,"errors":["Customers: )" +
                  expired + R"(","Vendors: )" + expired + R"(","Invoices: )" + expired + R"(","Bills: )" + expired +
                  R"(","Employees: )" + expired + R"(","Bank accounts: )" + expired + R"("]})");
    // A log row starts after a successful fetch, so with six failed fetches there is none. The
    // company is stamped all the same.
    EXPECT_TRUE(log_rows().empty());
    EXPECT_EQ(t.rows("SELECT last_synced_at FROM business"), Strings{qbotest::kBatchStamp});
}

// Pages of fat records stop at the bytes read, before the page or record bounds: the kind is one
// error line and none of it is written; the others are written as ever.
TEST_F(QboSync, AFatListStopsAtItsBytesAndTheOthersGoOn) {
    connect();
    company();
    std::vector<std::string> fat;
    const std::string name(1'100, 'n');
    // 2,500 records need three pages of 1,000, so stopping after two can be told apart from
    // reaching the end of the list.
    for (int i = 1; i <= 2'500; ++i)
        fat.push_back(R"({"Id":")" + std::to_string(i) + R"(","DisplayName":")" + name + std::to_string(i) + R"("})");
    qbo.records("Customer", std::move(fat));
    expect_refresh();
    QboApi api;
    // `2u << 20` is 2,097,152 bytes. The bounds sit on a `QboApi` built here, which is why this
    // test calls `run_qbo_full_sync` directly instead of going through the router.
    api.list_bounds = {1'000'000, 1'000, 2u << 20};
    const auto result = run_qbo_full_sync(*t.db, *keychain, api, *clock);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->errors,
              Strings{"Customers: Customer list is too long: it runs past 2 MiB; none of it was synced"});
    EXPECT_EQ(result->customers_synced, 0u);
    EXPECT_EQ(result->vendors_synced, 1u);
    EXPECT_EQ(result->bank_accounts_synced, 1u);
    // A page is 1.1 MB: the second passes 2 MiB and no third is asked for.
    std::size_t customer_queries = 0;
    // Adds 1 for each query text that matches. The trailing space keeps a longer entity name
    // starting with "Customer" from counting.
    for (const auto& q : qbo.query_texts()) customer_queries += q.starts_with("SELECT * FROM Customer ");
    EXPECT_EQ(customer_queries, 2u);
    // The first page was within the limit and parsed, yet none of its customers are stored: the
    // whole list must arrive before anything is written.
    EXPECT_EQ(t.count("customers"), 0);
    EXPECT_EQ(t.count("vendors"), 1);
}

// `connect` is left out, so the refresh has no stored token to work with. Both commands must stop
// there: no query reaches the API and the company is not stamped.
TEST_F(QboSync, WithoutAConnectionBothCommandsRejectBeforeFetching) {
    for (auto [name, args] : {std::pair{"qbo_sync_now", "{}"}, std::pair{"qbo_sync_entity", R"({"entityType":"customers"})"}}) {
        auto r = call(name, args);
        ASSERT_FALSE(r) << name;
        EXPECT_TRUE(r.error().starts_with("Token refresh failed: ")) << r.error();
    }
    EXPECT_TRUE(qbo.queries().empty());
    EXPECT_TRUE(t.rows("SELECT last_synced_at FROM business WHERE last_synced_at IS NOT NULL").empty());
}

TEST_F(QboSync, WithoutABusinessRowTheFullSyncRejects) {
    connect();
    company();
    // With foreign keys off, the delete affects the business row alone, neither refused by nor
    // cascading to rows that refer to it.
    t.exec("PRAGMA foreign_keys = OFF; DELETE FROM business;");
    expect_refresh();
    // Counted before the command, so the comparison below shows that the missing row is noticed
    // before any record is fetched.
    const auto asked = qbo.queries().size();
    EXPECT_EQ(call("qbo_sync_now"), std::unexpected(std::string("Query returned no rows")));
    EXPECT_EQ(qbo.queries().size(), asked);
}

// One word given to `qbo_sync_entity` with its exact reply, a bare count or an error, and the rows
// it leaves in one table. Refused words name `customers` with 0 rows.
struct EntityCase {
    const char* entity_type;
    std::expected<std::string, std::string> reply;
    const char* table;  // rows written
    std::int64_t rows;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the word in test output
// instead of the struct's raw bytes.
void PrintTo(const EntityCase& c, std::ostream* os) { *os << c.entity_type; }

class QboSyncEntity : public QboSync, public ::testing::WithParamInterface<EntityCase> {};

// Runs each word on a fresh fixture and checks both what was written and what a single-kind sync
// leaves alone.
TEST_P(QboSyncEntity, WritesTheNamedKindAlone) {
    const auto& c = GetParam();
    connect();
    company();
    expect_refresh();
    EXPECT_EQ(call("qbo_sync_entity", std::string(R"({"entityType":")") + c.entity_type + "\"}"), c.reply);
    EXPECT_EQ(t.count(c.table), c.rows);
    // The sum over all five tables equals the count of the named one, so the other four must be
    // empty.
    EXPECT_EQ(t.count("customers") + t.count("vendors") + t.count("transactions") + t.count("employees") +
                  t.count("bank_accounts"),
              c.rows);
    // No log row, no recount, no stamp; the token was refreshed whatever the word.
    EXPECT_TRUE(log_rows().empty());
    EXPECT_TRUE(t.rows("SELECT 1 FROM business WHERE last_synced_at IS NOT NULL").empty());
    // `connect` left "refresh-1" behind; "refresh-2" shows one rotation, even for a word the
    // command then refuses.
    EXPECT_EQ(intuit.current_refresh_token(), "refresh-2");
}

// "invoices", "bills" and "transactions" all sync the same pair of lists, two invoices plus one
// bill, hence 3 each time. The word is matched by exact case, so "Customers" is refused, and so is
// the empty word.
INSTANTIATE_TEST_SUITE_P(
    Table, QboSyncEntity,
    ::testing::Values(EntityCase{"customers", "2", "customers", 2}, EntityCase{"vendors", "1", "vendors", 1},
                      EntityCase{"invoices", "3", "transactions", 3}, EntityCase{"bills", "3", "transactions", 3},
                      EntityCase{"transactions", "3", "transactions", 3}, EntityCase{"employees", "1", "employees", 1},
                      EntityCase{"bank_accounts", "1", "bank_accounts", 1},
                      EntityCase{"Customers",
                                 std::unexpected(std::string("Unknown entity type: Customers. Use: customers, vendors, "
                                                             "invoices, employees, bank_accounts")),
                                 "customers", 0},
                      EntityCase{"", std::unexpected(std::string("Unknown entity type: . Use: customers, vendors, "
                                                                 "invoices, employees, bank_accounts")),
                                 "customers", 0}));

// The quoted amount makes the bill unreadable while both invoices are fine. No transaction is
// stored, which shows that both lists are fetched before either is written.
TEST_F(QboSync, EntityInvoicesFailWithTheBillFetchAndWriteNothing) {
    connect();
    company();
    qbo.records("Bill", {R"({"Id":"1","TotalAmt":"80"})"});
    expect_refresh();
    auto r = call("qbo_sync_entity", R"({"entityType":"invoices"})");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Failed to parse Bill response: ")) << r.error();
    EXPECT_EQ(t.count("transactions"), 0);
}

// The stored employee matches the fetched one by `qb_employee_id` "1". The sync replaces the name
// and sets the source, but keeps the row id and the 2019 start date although QuickBooks says
// 2024-02-01.
TEST_F(QboSync, EntityEmployeesKeepTheirDates) {
    connect();
    company();
    t.exec("INSERT INTO employees (id, first_name, last_name, start_date, qb_employee_id, created_at, updated_at) "
           "VALUES ('e', 'Old', 'Name', '2019-01-01', '1', 'x', 'x')");
    expect_refresh();
    ASSERT_EQ(call("qbo_sync_entity", R"({"entityType":"employees"})"), "1");
    EXPECT_EQ(t.rows("SELECT id, first_name, start_date, source FROM employees"), Strings{"e|Ann|2019-01-01|quickbooks"});
}

}  // namespace
}  // namespace vantrel
