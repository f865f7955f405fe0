// The business-record commands, driven through the same dispatcher the page and vantrel-invoke
// use, over a database file in a temporary folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_table.hpp"
#include "database/open.hpp"
#include "database_test_support.hpp"
#include "ipc/router.hpp"
#include "ipc/state.hpp"

namespace vantrel {
namespace {

using nlohmann::json;

// The router needs somewhere to send events. Answering success keeps a command from failing
// because of an event that these tests do not look at.
class NoEvents final : public ipc::EventSink {
public:
    std::expected<void, std::string> emit(std::string_view, std::string_view) override { return {}; }
};

// Takes lowercase hex alone, with the version digit 4 at the start of the third group and a
// variant digit of 8, 9, a or b at the start of the fourth.
bool is_uuid_v4(const std::string& s) {
    static const std::regex re("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(s, re);
}

// The fraction is either absent or has exactly 3, 6 or 9 digits, and the zone must be written
// +00:00: "2024-05-01T10:00:00.123+00:00" fits, while the same time ending in "Z" does not. The
// pattern checks the form and not the calendar, so a month 13 would pass.
bool is_app_timestamp(const std::string& s) {
    static const std::regex re(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00$)");
    return std::regex_match(s, re);
}

// Replaces every "{id}" and "{ts}" of a reply template.
std::string fill(std::string text, const std::string& id, const std::string& ts) {
    for (auto [from, to] : {std::pair<std::string, std::string>{"{id}", id}, {"{ts}", ts}}) {
        // The search goes on behind the text just put in. Starting again from the front would
        // never end if a value held its own placeholder.
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// Gives each test a fresh folder, database file and router. The test and the commands share one
// DatabaseConnection: commands reach it through the state registry, and sql() through the db
// member, so what one writes the other can read at once.
class BusinessRecords : public ::testing::Test {
protected:
    void SetUp() override {
        // Opening a file that does not exist yet also makes its tables, since the tests call
        // commands right after this. The link columns for an organisation are not among them until
        // their own migration is run.
        auto opened = open_database_connection(dir / "vantrel.db");
        ASSERT_TRUE(opened.has_value()) << opened.error().chain();
        db = std::make_shared<DatabaseConnection>(*opened);
        auto states = std::make_shared<ipc::StateRegistry>();
        // The connection has to be in the registry before a command that uses it is called;
        // otherwise the call answers with "state not managed", as the test without a database
        // shows.
        states->manage(db);
        router = std::make_unique<ipc::Router>(command_table(), states, std::make_shared<NoEvents>(), dir.path());
    }

    // Hands back the raw reply text or the error text, for tests that expect a refusal.
    std::expected<std::string, std::string> call(std::string_view name, std::string args) {
        return router->call(name, std::move(args));
    }

    // The reply of a call that must succeed.
    std::string ok(std::string_view name, std::string args) {
        // The arguments are copied here, not moved, because the failure message below still prints
        // them.
        auto r = call(name, args);
        // The streamed part is evaluated only when the check fails, so error() is not asked of a
        // reply that holds a value. After a failure the test goes on with an empty text.
        EXPECT_TRUE(r.has_value()) << name << " " << args << " -> " << r.error();
        return r.value_or("");
    }

    // After a failed call the text is empty, and json::parse throws on that, which ends the test
    // at this point.
    json ok_json(std::string_view name, std::string args) { return json::parse(ok(name, std::move(args))); }

    // Runs SQL of the test's own, as another writer of the same file would.
    void sql(const std::string& statements) {
        // Takes the same lock as the commands. The statements run as one batch, so several can be
        // passed at once, parted by semicolons.
        auto r = db->with_lock([&](Connection& conn) -> std::expected<void, std::string> {
            if (auto e = conn.execute_batch(statements); !e) return std::unexpected(e.error().text());
            return {};
        });
        // A fatal failure returns from this helper but not from the test that called it.
        ASSERT_TRUE(r.has_value()) << statements << " -> " << r.error();
    }

    // Keeps the order of the reply, which is what the sorting tests compare. The key can name
    // another text column, such as account_name, where the made ids are not known beforehand. A
    // null in that column would throw.
    std::vector<std::string> ids_of(std::string_view name, std::string args, const char* key = "id") {
        std::vector<std::string> out;
        for (const auto& row : ok_json(name, std::move(args))) out.push_back(row[key].get<std::string>());
        return out;
    }

    // Members are destroyed in reverse order, so the router and the connection go before the
    // folder that holds their file. Keep this one first.
    dbtest::TempDir dir;
    std::shared_ptr<DatabaseConnection> db;
    std::unique_ptr<ipc::Router> router;
};

// ---- create, then read back ----------------------------------------------------------------

TEST_F(BusinessRecords, CreateThenListAnswersTheExactRecord) {
    // One row makes a record and then reads it through the matching list command. Each row uses a
    // table of its own, so the list holds exactly the record just made.
    struct Case {
        const char* create;
        const char* args;
        const char* list;
        const char* list_args;
        bool list_is_array;
        const char* expected;  // "{id}" and "{ts}" stand for the made id and time
    };
    // The expected texts fix the order of the keys and the way numbers are written: annualRevenue
    // 1500 comes back as 1500.0, while employees stays 12. Fields left out show their starting
    // value, for example currency "AUD", source "manual" and status "inactive".
    const Case cases[] = {
        {"create_business",
         R"({"name":"Acme","industry":"retail","employees":12,"annualRevenue":1500,"country":null,)"
         R"("businessType":"company","fairWorkAward":"MA000004"})",
         "get_business", "{}", false,
         R"({"id":"{id}","name":"Acme","industry":"retail","employees":12,"annual_revenue":1500.0,)"
         R"("founded_date":null,"business_model":null,"country":null,"business_type":"company",)"
         R"("fair_work_award":"MA000004","created_at":"{ts}","updated_at":"{ts}"})"},
        {"create_customer", R"({"name":"Jo \"JJ\"\tSmith","email":"jo@example.com","company":"Café"})",
         "get_customers", "{}", true,
         R"({"id":"{id}","name":"Jo \"JJ\"\tSmith","email":"jo@example.com","phone":null,"company":"Café",)"
         R"("first_transaction_date":null,"last_transaction_date":null,"lifetime_value":0.0,)"
         R"("transaction_count":0,"status":"active","metadata_json":null,"created_at":"{ts}","updated_at":"{ts}"})"},
        {"create_transaction",
         R"({"date":"2024-10-01","transactionType":"income","amount":1500,"description":"Invoice 7"})",
         "get_transactions", "{}", true,
         R"({"id":"{id}","date":"2024-10-01","type":"income","category":null,"amount":1500.0,)"
         R"("description":"Invoice 7","customer_id":null,"job_id":null,"source_id":null,"metadata_json":null,)"
         R"("payment_status":null,"import_id":null,"created_at":"{ts}"})"},
        {"create_vendor", R"({"input":{"vendor_name":"Officeworks"}})", "get_vendors", "{}", true,
         R"({"id":"{id}","vendor_name":"Officeworks","vendor_type":null,"email":null,"phone":null,)"
         R"("address":null,"payment_terms":null,"default_account_code":null,"total_spend":0.0,)"
         R"("transaction_count":0,"outstanding_balance":0.0,"xero_contact_id":null,"source":"manual",)"
         R"("created_at":"{ts}","updated_at":"{ts}"})"},
        {"create_bank_account", R"({"input":{"account_name":"Everyday"}})", "get_bank_accounts", "{}", true,
         R"({"id":"{id}","account_name":"Everyday","bank_name":null,"account_number_last4":null,)"
         R"("account_type":null,"currency":"AUD","current_balance":0.0,"is_primary":false,"is_active":true,)"
         R"("xero_account_id":null,"source":"manual","created_at":"{ts}","updated_at":"{ts}"})"},
        {"create_health_score", R"({"dimension":"cash","score":7,"severity":"low"})", "get_health_scores", "{}", true,
         R"({"id":"{id}","snapshot_date":"{ts}","dimension":"cash","score":7.0,"severity":"low",)"
         R"("detail_json":null,"created_at":"{ts}"})"},
        {"create_data_source", R"({"sourceType":"xero","name":"Xero"})", "get_data_sources", "{}", true,
         R"({"id":"{id}","source_type":"xero","name":"Xero","status":"inactive","last_sync":null,)"
         R"("config_json":null,"created_at":"{ts}","updated_at":"{ts}"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        const std::string created = ok(c.create, c.args);
        const json parsed = json::parse(created);
        const std::string id = parsed["id"];
        // One time fills each "{ts}", so updated_at, and snapshot_date for a health score, must
        // equal created_at to the last digit. A command that asked the clock twice could fail
        // here.
        const std::string ts = parsed["created_at"];
        EXPECT_TRUE(is_uuid_v4(id)) << id;
        EXPECT_TRUE(is_app_timestamp(ts)) << ts;
        const std::string expected = fill(c.expected, id, ts);
        // Compared as text and not as parsed JSON, because parsing would hide a change in key
        // order.
        EXPECT_EQ(created, expected);
        // The reply to the create call and the stored row must agree. get_business answers a bare
        // object, the others an array with one element.
        EXPECT_EQ(ok(c.list, c.list_args), c.list_is_array ? "[" + expected + "]" : expected);
    }
}

TEST_F(BusinessRecords, SingleReadsAnswerTheRecordOrNull) {
    EXPECT_EQ(ok("get_business", "{}"), "null");
    // The input may be an array of values in field order instead of an object; null stands for a
    // field without a value.
    const std::string vendor = ok("create_vendor", R"({"input":["Bolt Co","supplier",null,null,null,"30 days"]})");
    const std::string vendor_id = json::parse(vendor)["id"];
    EXPECT_EQ(ok("get_vendor", R"({"id":")" + vendor_id + R"("})"), vendor);
    EXPECT_EQ(ok("get_vendor", R"({"id":"no-such-id"})"), "null");

    const std::string account = ok("create_bank_account", R"({"input":{"account_name":"Tax","currency":"NZD",)"
                                                          R"("current_balance":-12.5,"is_primary":true,)"
                                                          R"("account_number_last4":"0123456789"}})");
    const json a = json::parse(account);
    EXPECT_EQ(a["currency"], "NZD");
    EXPECT_EQ(a["current_balance"], -12.5);
    EXPECT_EQ(a["is_primary"], true);
    // The text is kept as given: ten digits go in and ten come out.
    EXPECT_EQ(a["account_number_last4"], "0123456789");
    EXPECT_EQ(ok("get_bank_account", R"({"id":")" + a["id"].get<std::string>() + R"("})"), account);
    // A record that is not there reads as null, not as an error, and the extra businessId key is
    // passed over.
    EXPECT_EQ(ok("get_bank_account", R"({"id":"no-such-id","businessId":"x"})"), "null");
    // AUD is filled in for a missing currency; an empty text counts as given and is kept.
    EXPECT_EQ(json::parse(ok("create_bank_account", R"({"input":{"account_name":"E","currency":""}})"))["currency"],
              "");

    // Deleting what is not there is no error; deleting removes the row.
    EXPECT_EQ(ok("delete_vendor", R"({"id":"no-such-id"})"), "null");
    EXPECT_EQ(ok("delete_vendor", R"({"id":")" + vendor_id + R"("})"), "null");
    EXPECT_EQ(ok("get_vendors", "{}"), "[]");
    EXPECT_EQ(ok("delete_bank_account", R"({"id":")" + a["id"].get<std::string>() + R"("})"), "null");
    EXPECT_EQ(ok("delete_bank_account", R"({"id":"no-such-id"})"), "null");
    // The account with the empty currency is the one left, so neither delete took more than the
    // row it named.
    EXPECT_EQ(ids_of("get_bank_accounts", "{}", "account_name"), std::vector<std::string>{"E"});
}

// ---- the business profile and its organisation link ------------------------------------------

TEST_F(BusinessRecords, BusinessWithOrgStoresNullsAndReadsBackByOrgId) {
    // Before the column migration the link columns do not exist: the body's own prefix says so.
    EXPECT_EQ(call("create_business_with_org", R"({"supabaseOrgId":"org-1","supabaseUserId":"u-1","name":"A"})")
                  .error(),
              "Failed to create business: table business has no column named supabase_org_id");
    // Writing and reading fail with different texts, because SQLite words an unknown column
    // differently in an INSERT and in a WHERE clause.
    EXPECT_EQ(call("get_business_by_org_id", R"({"supabaseOrgId":"org-1"})").error(),
              "Failed to query business: no such column: supabase_org_id");

    // From here on the link columns exist, and the same read answers null for an organisation
    // without a business.
    ASSERT_EQ(ok("migrate_add_supabase_columns", "{}"), "null");
    EXPECT_EQ(ok("get_business_by_org_id", R"({"supabaseOrgId":"org-1"})"), "null");
    // This command answers the new id as a bare JSON string, while create_business answers the
    // whole record.
    const json id = ok_json("create_business_with_org", R"({"supabaseOrgId":"org-1","supabaseUserId":"u-1",)"
                                                        R"("name":"Acme","industry":null,"country":null,"state":null})");
    ASSERT_TRUE(id.is_string());
    EXPECT_TRUE(is_uuid_v4(id.get<std::string>()));

    // NULL, not the columns' defaults 'AU' and 'NSW'.
    auto stored = db->with_lock([&](Connection& conn) -> std::expected<std::string, std::string> {
        // quote() turns a NULL into the word NULL; without it, joining a single NULL with || would
        // make the whole result NULL. The bracketed comparison adds 1 when both times are equal,
        // so the row reads NULLNULLNULL'u-1'1.
        auto r = conn.query_row(
            "SELECT quote(industry) || quote(country) || quote(state) || quote(supabase_user_id) || "
            "(created_at = updated_at) FROM business WHERE id = ?1",
            [](Row& row) { return row.get<std::string>(0); }, id.get<std::string>());
        if (!r) return std::unexpected(r.error().text());
        return *r;
    });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, "NULLNULLNULL'u-1'1");

    const std::string business = ok("get_business_by_org_id", R"({"supabaseOrgId":"org-1"})");
    EXPECT_EQ(json::parse(business)["id"], id);
    EXPECT_TRUE(json::parse(business)["country"].is_null());
    // Both read commands must give the same text for the same row.
    EXPECT_EQ(ok("get_business", "{}"), business);
}

TEST_F(BusinessRecords, UpdateBusinessSetsOnlyTheGivenFields) {
    const json created = ok_json("create_business", R"({"name":"Acme","industry":"retail","employees":3})");
    const std::string id = created["id"];
    // A known old text shows that the update wrote the time. Two real times taken so close
    // together might be equal.
    sql("UPDATE business SET updated_at = 'before'");

    // Only the id: nothing but updated_at changes.
    EXPECT_EQ(ok("update_business", R"({"id":")" + id + R"("})"), "null");
    json after = ok_json("get_business", "{}");
    EXPECT_TRUE(is_app_timestamp(after["updated_at"])) << after;
    // Starts from the created record and takes over just the new time, so a change in another
    // field fails the comparison.
    json expected = created;
    expected["updated_at"] = after["updated_at"];
    EXPECT_EQ(after, expected);

    // null keeps a value, an empty text is stored, a snake_case key is not an argument.
    ok("update_business", R"({"id":")" + id + R"(","name":"","industry":null,"annualRevenue":12.5,)"
                          R"("annual_revenue":99,"employees":40,"country":"NZ","businessType":"trust",)"
                          R"("fairWorkAward":"MA1"})");
    after = ok_json("get_business", "{}");
    EXPECT_EQ(after["name"], "");
    EXPECT_EQ(after["industry"], "retail");
    EXPECT_EQ(after["employees"], 40);
    EXPECT_EQ(after["annual_revenue"], 12.5);
    EXPECT_EQ(after["country"], "NZ");
    EXPECT_EQ(after["business_type"], "trust");
    EXPECT_EQ(after["fair_work_award"], "MA1");

    // An id that matches no row changes nothing and is no error.
    EXPECT_EQ(ok("update_business", R"({"id":"no-such-id","name":"Other"})"), "null");
    // Compares the whole record, updated_at included, so even the time of the existing business
    // stays as it was.
    EXPECT_EQ(ok_json("get_business", "{}"), after);
}

// ---- vendors and bank accounts ---------------------------------------------------------------

TEST_F(BusinessRecords, UpdateVendorSetsOnlyTheGivenFields) {
    const json created = ok_json("create_vendor", R"({"input":{"vendor_name":"Bolt","email":"a@b.c","phone":"1"}})");
    const std::string id = created["id"];
    sql("UPDATE vendors SET updated_at = 'before'");

    // Unlike update_business, which answers null, this command answers the record as it stands
    // after the update.
    const json only_id = ok_json("update_vendor", R"({"input":{"id":")" + id + R"("}})");
    EXPECT_NE(only_id["updated_at"], "before");
    json expected = created;
    expected["updated_at"] = only_id["updated_at"];
    EXPECT_EQ(only_id, expected);

    const json changed = ok_json("update_vendor", R"({"input":{"id":")" + id +
                                                      R"(","email":null,"phone":"","address":"1 Main St",)"
                                                      R"("source":"xero","total_spend":5}})");
    // The null left the old email in place, while the empty phone replaced "1". The source and
    // total_spend keys are not fields of this update and are passed over without an error, so both
    // keep their starting values.
    EXPECT_EQ(changed["email"], "a@b.c");
    EXPECT_EQ(changed["phone"], "");
    EXPECT_EQ(changed["address"], "1 Main St");
    EXPECT_EQ(changed["source"], "manual");
    EXPECT_EQ(changed["total_spend"], 0.0);
    EXPECT_EQ(ok_json("get_vendor", R"({"id":")" + id + R"("})"), changed);

    // Since the reply is the updated record, an id without a row is an error here; update_business
    // answers null in that case.
    EXPECT_EQ(call("update_vendor", R"({"input":{"id":"no-such-id","vendor_name":"X"}})").error(),
              "Query returned no rows");
    // The refused update did not insert a vendor named X either.
    EXPECT_EQ(ids_of("get_vendors", "{}", "vendor_name"), std::vector<std::string>{"Bolt"});
}

TEST_F(BusinessRecords, UpdateBankAccountSetsOnlyTheGivenFields) {
    const json created =
        ok_json("create_bank_account", R"({"input":{"account_name":"Ops","current_balance":250.5,"currency":"USD"}})");
    const std::string id = created["id"];
    sql("UPDATE bank_accounts SET updated_at = 'before'");

    const json only_id = ok_json("update_bank_account", R"({"input":{"id":")" + id + R"("}})");
    json expected = created;
    expected["updated_at"] = only_id["updated_at"];
    EXPECT_NE(only_id["updated_at"], "before");
    EXPECT_EQ(only_id, expected);

    // A currency key is not a field of the update: the currency cannot change here.
    const json changed = ok_json("update_bank_account", R"({"input":{"id":")" + id +
                                                            R"(","current_balance":null,"is_active":false,)"
                                                            R"("is_primary":true,"currency":"EUR","bank_name":""}})");
    // For a number, too, null means keep: the balance stays 250.5, while an explicit false does
    // switch is_active.
    EXPECT_EQ(changed["current_balance"], 250.5);
    EXPECT_EQ(changed["is_active"], false);
    EXPECT_EQ(changed["is_primary"], true);
    EXPECT_EQ(changed["currency"], "USD");
    EXPECT_EQ(changed["bank_name"], "");

    // The array form: all eight positions.
    const json zeroed = ok_json("update_bank_account", R"({"input":[")" + id + R"(",null,null,null,null,0,null,true]})");
    // The sixth position is the balance. Its 0 is a value and is stored, whereas the null in the
    // seventh leaves is_primary at true from the step before. The eighth switches is_active back
    // on.
    EXPECT_EQ(zeroed["current_balance"], 0.0);
    EXPECT_EQ(zeroed["is_active"], true);
    EXPECT_EQ(zeroed["is_primary"], true);

    EXPECT_EQ(call("update_bank_account", R"({"input":{"id":"no-such-id","is_active":false}})").error(),
              "Query returned no rows");
}

TEST_F(BusinessRecords, ListsFollowTheirByteOrder) {
    for (const char* name : {"cheque", "Business", "Zeta"}) {
        // Doubled braces are fmt's way to print a single one, so "cheque" gives
        // {"input":{"account_name":"cheque"}}.
        ok("create_bank_account", fmt::format(R"({{"input":{{"account_name":"{}"}}}})", name));
    }
    ok("create_bank_account", R"({"input":{"account_name":"Savings","is_primary":true}})");
    // Savings leads as the primary account, then come Business, Zeta and cheque, so index 2 is
    // Zeta.
    const std::string zeta = ids_of("get_bank_accounts", "{}")[2];
    ok("update_bank_account", R"({"input":{"id":")" + zeta + R"(","is_active":false}})");
    // Zeta keeps its place although it is inactive: the list neither hides inactive accounts nor
    // sorts them last. Capitals have smaller byte values than small letters, which puts Zeta
    // before cheque.
    EXPECT_EQ(ids_of("get_bank_accounts", "{}", "account_name"),
              (std::vector<std::string>{"Savings", "Business", "Zeta", "cheque"}));
    // A second primary account: both lead, by name.
    ok("create_bank_account", R"({"input":{"account_name":"Alpha","is_primary":true}})");
    EXPECT_EQ(ids_of("get_bank_accounts", "{}", "account_name"),
              (std::vector<std::string>{"Alpha", "Savings", "Business", "Zeta", "cheque"}));

    // The repeated name is meant: vendor names need not be unique, and both rows must be listed.
    for (const char* name : {"apple", "Zebra", "Apple", "apple"}) {
        ok("create_vendor", fmt::format(R"({{"input":{{"vendor_name":"{}"}}}})", name));
    }
    EXPECT_EQ(ids_of("get_vendors", "{}", "vendor_name"), (std::vector<std::string>{"Apple", "Zebra", "apple", "apple"}));

    // Rows are written by SQL to get fixed creation times. The later one comes first in the list,
    // and updated_at is the same for both, so it cannot decide the order.
    sql("INSERT INTO customers (id, name, created_at, updated_at) VALUES ('c1', 'Old', '2024-01-01T00:00:00+00:00', "
        "'x'), ('c2', 'New', '2024-06-01T00:00:00+00:00', 'x')");
    EXPECT_EQ(ids_of("get_customers", "{}"), (std::vector<std::string>{"c2", "c1"}));
    // Made at the present time, which is later than both dates above, so it must lead.
    const std::string made = ok_json("create_customer", R"({"name":"Now"})")["id"];
    EXPECT_EQ(ids_of("get_customers", "{}"), (std::vector<std::string>{made, "c2", "c1"}));

    // Here too the later creation date comes first, against both the order of insertion and the
    // order of the names.
    sql("INSERT INTO data_sources (id, source_type, name, status, created_at, updated_at) VALUES "
        "('d1', 'csv', 'a', 'active', '2023-01-01', 'x'), ('d2', 'csv', 'b', 'active', '2023-02-01', 'x')");
    EXPECT_EQ(ids_of("get_data_sources", "{}"), (std::vector<std::string>{"d2", "d1"}));
}

// ---- limits --------------------------------------------------------------------------------

TEST_F(BusinessRecords, TransactionsComeLatestDateFirstUpToTheLimit) {
    // 150 transactions dated 2024-01-02 (t1) to 2024-05-30 (t150).
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
        "INSERT INTO transactions (id, date, type, amount, created_at) "
        "SELECT 't' || i, date('2024-01-01', '+' || i || ' days'), 'expense', i, 'x' FROM n");
    // Checking the count and both ends is enough to show which stretch of the 150 rows came back.
    struct Case {
        const char* args;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // A missing or null limit means 100, so the list runs from t150 down to t51. A limit of 5 ends
    // at t146. A limit above the number of rows gives all 150, and so does -1, as SQLite takes a
    // negative LIMIT for none; 0 gives an empty list and not the default.
    const Case cases[] = {
        {"{}", 100, "t150", "t51"},
        {R"({"limit":null})", 100, "t150", "t51"},
        {R"({"limit":5})", 5, "t150", "t146"},
        {R"({"limit":10000})", 150, "t150", "t1"},
        {R"({"limit":-1})", 150, "t150", "t1"},
        {R"({"limit":0})", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto ids = ids_of("get_transactions", c.args);
        ASSERT_EQ(ids.size(), c.count);
        // front() and back() must not be called on an empty vector.
        if (c.count == 0) continue;
        EXPECT_EQ(ids.front(), c.first);
        EXPECT_EQ(ids.back(), c.last);
    }
    // An INTEGER amount reads as a real.
    EXPECT_NE(ok("get_transactions", R"({"limit":1})").find(R"("amount":150.0,)"), std::string::npos);
}

// The list is kept between reads while nothing is written; any write, by a command or by another
// connection to the file (as deleting an import or clearing the imported data uses), is in the next.
TEST_F(BusinessRecords, TransactionsListSeesEveryWriteSinceTheLastRead) {
    const std::string all = R"({"limit":-1})";
    // Reading the empty table first matters: a kept empty list must not hide the first insert.
    EXPECT_EQ(ok("get_transactions", all), "[]");
    ok("create_transaction", R"({"date":"2024-05-01","transactionType":"income","amount":10})");
    EXPECT_EQ(ids_of("get_transactions", all).size(), 1u);
    // The same read again with nothing written between, so a kept list is asked for a second time.
    EXPECT_EQ(ids_of("get_transactions", all).size(), 1u);
    ok("create_transaction", R"({"date":"2024-05-02","transactionType":"expense","amount":4})");
    EXPECT_EQ(ids_of("get_transactions", all).size(), 2u);
    // A smaller limit right after a full read must still cut the list to one row.
    EXPECT_EQ(ids_of("get_transactions", R"({"limit":1})").size(), 1u);

    // A separate connection to the same file. Its delete does not pass through the router or the
    // first connection, so the commands can learn of it only from the database itself.
    auto other = open_database_connection(dir / "vantrel.db");
    ASSERT_TRUE(other.has_value()) << other.error().chain();
    ASSERT_TRUE(other->with_lock([](Connection& conn) -> std::expected<void, std::string> {
        if (auto e = conn.execute_batch("DELETE FROM transactions WHERE type = 'income'"); !e)
            return std::unexpected(e.error().text());
        return {};
    }));
    const auto left = ok_json("get_transactions", all);
    // Fatal, because the lines below read element 0.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["type"], "expense");
    // The delete must also be seen by a read with another limit, not just by the one repeated
    // above.
    EXPECT_EQ(ids_of("get_transactions", R"({"limit":1})"), std::vector<std::string>{left[0]["id"].get<std::string>()});
}

TEST_F(BusinessRecords, HealthScoresAreTheEightLatest) {
    EXPECT_EQ(ok("get_health_scores", "{}"), "[]");
    // Twelve scores, one for the first day of each month. The %02d pads the month, so that
    // "2024-09-01" sorts before "2024-10-01" as text. With created_at the same throughout, the
    // order has to come from snapshot_date.
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
        "INSERT INTO health_scores (id, snapshot_date, dimension, score, severity, created_at) "
        "SELECT 'h' || i, printf('2024-%02d-01', i), 'cash', i, 'low', 'x' FROM n");
    // Of the twelve, the newest eight remain: December (h12) down to May (h5).
    EXPECT_EQ(ids_of("get_health_scores", "{}"),
              (std::vector<std::string>{"h12", "h11", "h10", "h9", "h8", "h7", "h6", "h5"}));
    // A score made now is the latest of all.
    const std::string made = ok_json("create_health_score", R"({"dimension":"d","score":-1.5,"severity":"high",)"
                                                            R"("detailJson":"{\"a\":1}"})")["id"];
    const json latest = ok_json("get_health_scores", "{}");
    // The new score pushes h5 out, as the list stays at eight. No limit is passed; the number
    // belongs to the command.
    EXPECT_EQ(latest.size(), 8u);
    EXPECT_EQ(latest[0]["id"], made);
    // The detail is stored and answered as text, not as a nested JSON object.
    EXPECT_EQ(latest[0]["detail_json"], R"({"a":1})");
}

TEST_F(BusinessRecords, KpiSnapshotsWithAndWithoutAName) {
    EXPECT_EQ(ok("get_kpi_snapshots", "{}"), "[]");
    // The dates are out of step with the ids on purpose: latest first gives k4, k2, k3, k1. The
    // weekly row has an empty name, so an empty filter has something to find.
    sql("INSERT INTO kpi_snapshots (id, snapshot_date, period_type, kpi_name, kpi_value, kpi_category, "
        "metadata_json, created_at) VALUES "
        "('k1', '2024-01-01', 'monthly', 'revenue', 100, NULL, NULL, 't1'), "
        "('k2', '2024-03-01', 'monthly', 'revenue', 300.5, 'finance', '{\"src\":\"x\"}', 't2'), "
        "('k3', '2024-02-01', 'monthly', 'margin', 0.25, NULL, NULL, 't3'), "
        "('k4', '2024-04-01', 'weekly', '', 1, NULL, NULL, 't4')");
    struct Case {
        const char* args;
        std::vector<std::string> ids;
    };
    // A missing or null name means no filter, but an empty one is a filter of its own and finds
    // k4. The key kpi_name is not an argument, so that call behaves as if no name was given and
    // lists all four. A limit applies after the filter: revenue with limit 1 gives k2.
    const Case cases[] = {
        {"{}", {"k4", "k2", "k3", "k1"}},
        {R"({"kpiName":null,"limit":null})", {"k4", "k2", "k3", "k1"}},
        {R"({"kpiName":"revenue"})", {"k2", "k1"}},
        {R"({"kpiName":"revenue","limit":1})", {"k2"}},
        {R"({"kpiName":""})", {"k4"}},
        {R"({"kpi_name":"revenue"})", {"k4", "k2", "k3", "k1"}},
        {R"({"limit":2})", {"k4", "k2"}},
        {R"({"limit":0})", {}},
        {R"({"limit":-1})", {"k4", "k2", "k3", "k1"}},
        {R"({"kpiName":"nothing"})", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids_of("get_kpi_snapshots", c.args), c.ids) << c.args;
    // Pins one whole record, including the quotes inside metadata_json, which are escaped because
    // the value stays text.
    EXPECT_EQ(ok("get_kpi_snapshots", R"({"kpiName":"revenue","limit":1})"),
              R"([{"id":"k2","snapshot_date":"2024-03-01","period_type":"monthly","kpi_name":"revenue",)"
              R"("kpi_value":300.5,"kpi_category":"finance","metadata_json":"{\"src\":\"x\"}","created_at":"t2"}])");
}

// ---- strict row reading --------------------------------------------------------------------

TEST_F(BusinessRecords, RowsThatDoNotFitTheirRecordFailTheRead) {
    struct Case {
        const char* setup;
        const char* command;
        const char* args;
        const char* error;
    };
    // SQLite stores a value that does not fit its column's type, so such rows can exist in a file.
    // The reading side refuses them instead of converting. The index counts columns from zero:
    // lifetime_value is the eighth field of a customer, hence 7. The value 3000000000 is an
    // integer but above 2147483647, the largest i32, and so gets the range text.
    const Case cases[] = {
        {"INSERT INTO customers (id, name, lifetime_value, created_at, updated_at) VALUES ('c', 'n', NULL, 't', 't')",
         "get_customers", "{}", "Failed to collect results: Invalid column type Null at index: 7, name: lifetime_value"},
        {"INSERT INTO customers (id, name, transaction_count, created_at, updated_at) VALUES ('c', 'n', 1.5, 't', 't')",
         "get_customers", "{}", "Failed to collect results: Invalid column type Real at index: 8, name: transaction_count"},
        {"INSERT INTO transactions (id, date, type, amount, created_at) VALUES ('t', 'd', 'x', 'abc', 't')",
         "get_transactions", "{}", "Failed to collect results: Invalid column type Text at index: 4, name: amount"},
        {"INSERT INTO business (id, name, employees, created_at, updated_at) VALUES ('b', 'n', 2.5, 't', 't')",
         "get_business", "{}", "Failed to query business: Invalid column type Real at index: 3, name: employees"},
        {"INSERT INTO business (id, name, employees, created_at, updated_at) VALUES ('b', 'n', 3000000000, 't', 't')",
         "get_business", "{}", "Failed to query business: Integer 3000000000 out of range at index 3"},
        {"INSERT INTO vendors (id, vendor_name, total_spend) VALUES ('v', 'n', NULL)", "get_vendors", "{}",
         "Invalid column type Null at index: 8, name: total_spend"},
        {"INSERT INTO vendors (id, vendor_name, source) VALUES ('v', 'n', NULL)", "get_vendor", R"({"id":"v"})",
         "Invalid column type Null at index: 12, name: source"},
        {"INSERT INTO vendors (id, vendor_name, transaction_count) VALUES ('v', 'n', 3000000000)", "get_vendors", "{}",
         "Integer 3000000000 out of range at index 9"},
        {"INSERT INTO bank_accounts (id, account_name, currency) VALUES ('a', 'n', NULL)", "get_bank_accounts", "{}",
         "Invalid column type Null at index: 5, name: currency"},
        {"INSERT INTO bank_accounts (id, account_name, is_active) VALUES ('a', 'n', NULL)", "get_bank_account",
         R"({"id":"a"})", "Invalid column type Null at index: 8, name: is_active"},
        {"INSERT INTO health_scores (id, snapshot_date, dimension, score, severity, created_at) "
         "VALUES ('h', 'd', 'x', 'high', 's', 't')",
         "get_health_scores", "{}", "Failed to collect results: Invalid column type Text at index: 3, name: score"},
        {"INSERT INTO kpi_snapshots (id, snapshot_date, period_type, kpi_name, kpi_value, created_at) "
         "VALUES ('k', 'd', 'p', 'n', 'many', 't')",
         "get_kpi_snapshots", "{}", "Failed to collect results: Invalid column type Text at index: 4, name: kpi_value"},
        {"INSERT INTO data_sources (id, source_type, name, status, last_sync, created_at, updated_at) "
         "VALUES ('d', 's', 'n', 'x', x'00', 't', 't')",
         "get_data_sources", "{}", "Failed to collect results: Invalid column type Blob at index: 4, name: last_sync"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        sql(c.setup);
        // One bad row fails the whole read; it is not skipped. The prefix depends on the command,
        // and the vendor and bank account commands add none.
        EXPECT_EQ(call(c.command, c.args).error(), c.error);
        // Emptied after each case, because cases share tables. The customer with the NULL
        // lifetime_value would otherwise still be there in the next case and could fail the read
        // before the row under test.
        sql("DELETE FROM customers; DELETE FROM transactions; DELETE FROM business; DELETE FROM vendors; "
            "DELETE FROM bank_accounts; DELETE FROM health_scores; DELETE FROM kpi_snapshots; "
            "DELETE FROM data_sources");
    }
}

TEST_F(BusinessRecords, StoredIntegersReadAsTheirFieldsType) {
    // Unlike the rows above, these hold whole numbers in fields that read as reals, and a 2 in a
    // field that reads as a boolean. Both are accepted.
    sql("INSERT INTO vendors (id, vendor_name, total_spend, created_at, updated_at) VALUES ('v', 'n', 120, 't', 't');"
        "INSERT INTO bank_accounts (id, account_name, current_balance, is_primary, created_at, updated_at) "
        "VALUES ('a', 'n', 250, 2, 't', 't');"
        "INSERT INTO customers (id, name, lifetime_value, created_at, updated_at) VALUES ('c', 'n', 7, 't', 't')");
    // Compared as written text, because nlohmann::json treats 120 and 120.0 as equal and would not
    // notice a reply without the fraction.
    EXPECT_EQ(ok_json("get_vendor", R"({"id":"v"})")["total_spend"].dump(), "120.0");
    const json account = ok_json("get_bank_account", R"({"id":"a"})");
    EXPECT_EQ(account["current_balance"].dump(), "250.0");
    // The stored 2 reads as true, so the value does not have to be exactly 1.
    EXPECT_EQ(account["is_primary"], true);
    EXPECT_EQ(ok_json("get_customers", "{}")[0]["lifetime_value"].dump(), "7.0");
}

// ---- failure texts -------------------------------------------------------------------------

TEST_F(BusinessRecords, DatabaseFailuresCarryEachBodysText) {
    // Foreign keys are switched off while dropping, so the order of the tables does not matter,
    // and on again before the commands run. The commands use this same connection and find the
    // tables gone.
    sql("PRAGMA foreign_keys = OFF; DROP TABLE transactions; DROP TABLE customers; DROP TABLE business; "
        "DROP TABLE vendors; DROP TABLE bank_accounts; DROP TABLE health_scores; DROP TABLE kpi_snapshots; "
        "DROP TABLE data_sources; PRAGMA foreign_keys = ON");
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    };
    // The prefix tells which step failed. Without the table get_business stops at "Failed to
    // prepare statement", whereas a row it cannot read gives "Failed to query business". Vendor
    // and bank account commands pass SQLite's text on unchanged. An update with nothing but an id
    // still reaches the database, since it has the time to write.
    const Case cases[] = {
        {"create_business", R"({"name":"A"})", "Failed to insert business: no such table: business"},
        {"get_business", "{}", "Failed to prepare statement: no such table: business"},
        {"update_business", R"({"id":"x"})", "Failed to update business: no such table: business"},
        {"create_business_with_org", R"({"supabaseOrgId":"o","supabaseUserId":"u","name":"A"})",
         "Failed to create business: no such table: business"},
        {"get_business_by_org_id", R"({"supabaseOrgId":"o"})", "Failed to query business: no such table: business"},
        {"create_customer", R"({"name":"A"})", "Failed to insert customer: no such table: customers"},
        {"get_customers", "{}", "Failed to prepare statement: no such table: customers"},
        {"create_transaction", R"({"date":"d","transactionType":"t","amount":1})",
         "Failed to insert transaction: no such table: transactions"},
        {"get_transactions", "{}", "Failed to prepare statement: no such table: transactions"},
        {"create_vendor", R"({"input":{"vendor_name":"A"}})", "no such table: vendors"},
        {"get_vendor", R"({"id":"x"})", "no such table: vendors"},
        {"get_vendors", "{}", "no such table: vendors"},
        {"update_vendor", R"({"input":{"id":"x"}})", "no such table: vendors"},
        {"delete_vendor", R"({"id":"x"})", "no such table: vendors"},
        {"create_bank_account", R"({"input":{"account_name":"A"}})", "no such table: bank_accounts"},
        {"get_bank_account", R"({"id":"x"})", "no such table: bank_accounts"},
        {"get_bank_accounts", "{}", "no such table: bank_accounts"},
        {"update_bank_account", R"({"input":{"id":"x"}})", "no such table: bank_accounts"},
        {"delete_bank_account", R"({"id":"x"})", "no such table: bank_accounts"},
        {"create_health_score", R"({"dimension":"d","score":1,"severity":"s"})",
         "Failed to insert health score: no such table: health_scores"},
        {"get_health_scores", "{}", "Failed to prepare statement: no such table: health_scores"},
        {"get_kpi_snapshots", R"({"kpiName":"x"})", "Failed to prepare statement: no such table: kpi_snapshots"},
        {"create_data_source", R"({"sourceType":"s","name":"n"})",
         "Failed to insert data source: no such table: data_sources"},
        {"get_data_sources", "{}", "Failed to prepare statement: no such table: data_sources"},
    };
    for (const auto& c : cases) EXPECT_EQ(call(c.command, c.args).error(), c.error) << c.command;
}

TEST_F(BusinessRecords, ArgumentsAreDecodedByTheirCamelCaseKeysInOrder) {
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    };
    // Arguments are read in a fixed order, and the first that fails is reported: {"dimension":5}
    // also lacks score and severity, yet the error is about dimension. A fault inside an input
    // object is reported under the name input. An array of 2 is told that 8 are needed, while one
    // of 9 gets a different text about having too many.
    const Case cases[] = {
        {"get_transactions", R"({"limit":10.5})",
         "invalid args `limit` for command `get_transactions`: invalid type: floating point `10.5`, expected i32"},
        {"get_transactions", R"({"limit":"100"})",
         "invalid args `limit` for command `get_transactions`: invalid type: string \"100\", expected i32"},
        {"get_transactions", R"({"limit":3000000000})",
         "invalid args `limit` for command `get_transactions`: invalid value: integer `3000000000`, expected i32"},
        {"create_data_source", R"({"source_type":"xero","name":"Xero"})",
         "invalid args `sourceType` for command `create_data_source`: "
         "command create_data_source missing required key sourceType"},
        {"create_transaction", R"({"date":"d","transaction_type":"income","amount":1})",
         "invalid args `transactionType` for command `create_transaction`: "
         "command create_transaction missing required key transactionType"},
        {"update_business", R"({"name":"A"})",
         "invalid args `id` for command `update_business`: command update_business missing required key id"},
        {"create_business", R"({"name":"A","employees":12.5})",
         "invalid args `employees` for command `create_business`: invalid type: floating point `12.5`, expected i32"},
        {"create_health_score", R"({"dimension":"d","score":null,"severity":"s"})",
         "invalid args `score` for command `create_health_score`: invalid type: null, expected f64"},
        {"create_health_score", R"({"dimension":"d","score":"7","severity":"s"})",
         "invalid args `score` for command `create_health_score`: invalid type: string \"7\", expected f64"},
        {"create_health_score", R"({"dimension":5})",
         "invalid args `dimension` for command `create_health_score`: invalid type: integer `5`, expected a string"},
        {"get_vendor", R"({"id":5})",
         "invalid args `id` for command `get_vendor`: invalid type: integer `5`, expected a string"},
        {"create_business_with_org", R"({"supabaseOrgId":"o","name":"A"})",
         "invalid args `supabaseUserId` for command `create_business_with_org`: "
         "command create_business_with_org missing required key supabaseUserId"},
        {"update_bank_account", R"({"input":{"id":"x","is_primary":1}})",
         "invalid args `input` for command `update_bank_account`: invalid type: integer `1`, expected a boolean"},
        {"update_bank_account", R"({"input":"x"})",
         "invalid args `input` for command `update_bank_account`: invalid type: string \"x\", "
         "expected struct UpdateBankAccountInput"},
        {"update_bank_account", R"({"input":{"account_name":"A"}})",
         "invalid args `input` for command `update_bank_account`: missing field `id`"},
        {"update_bank_account", R"({"input":["x",null]})",
         "invalid args `input` for command `update_bank_account`: "
         "invalid length 2, expected struct UpdateBankAccountInput with 8 elements"},
        {"update_bank_account", R"({"input":["x",null,null,null,null,null,null,null,null]})",
         "invalid args `input` for command `update_bank_account`: invalid length 9, expected fewer elements in array"},
        {"create_vendor", R"({"input":{"vendor_type":"supplier"}})",
         "invalid args `input` for command `create_vendor`: missing field `vendor_name`"},
        {"create_bank_account", R"({})",
         "invalid args `input` for command `create_bank_account`: "
         "command create_bank_account missing required key input"},
    };
    // The arguments are printed as well, because several rows share a command.
    for (const auto& c : cases) EXPECT_EQ(call(c.command, c.args).error(), c.error) << c.command << " " << c.args;
    // A refused call writes nothing.
    EXPECT_EQ(ok("get_data_sources", "{}"), "[]");
    // Both tables belong to create commands refused above, so an argument error must come before
    // any insert.
    EXPECT_EQ(ok("get_transactions", "{}"), "[]");
}

TEST(BusinessRecordsWithoutDatabase, ArgumentsAreReadBeforeTheState) {
    // The registry is left empty, so a command that gets as far as asking for the database fails
    // there.
    ipc::Router router(command_table(), std::make_shared<ipc::StateRegistry>(), std::make_shared<NoEvents>());
    EXPECT_EQ(router.call("get_vendors", "{}").error(),
              "state not managed for field `db` on command `get_vendors`. You must call `.manage()` before using "
              "this command");
    // Two things are wrong in this call, the limit and the missing database, and the argument is
    // the one reported. The next call has good arguments, so the missing database comes to light.
    EXPECT_EQ(router.call("get_transactions", R"({"limit":"x"})").error(),
              "invalid args `limit` for command `get_transactions`: invalid type: string \"x\", expected i32");
    EXPECT_EQ(router.call("create_health_score", R"({"dimension":"d","score":1,"severity":"s"})").error(),
              "state not managed for field `db` on command `create_health_score`. You must call `.manage()` "
              "before using this command");
}

// ---- the headless tool -----------------------------------------------------------------------

TEST(BusinessRecordsInvoke, VantrelInvokeRunsTheCommandsLineByLine) {
    // Runs the built program in a process of its own, so reading requests line by line and writing
    // replies are covered too, which the fixture's direct calls leave out.
    dbtest::TempDir dir;
    const auto input = dir / "requests.jsonl";
    const auto output = dir / "replies.jsonl";
    {
        std::FILE* f = std::fopen(input.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // One JSON request per line. The second has no args key at all, and the last two are meant
        // to fail, to show that a failed request does not stop the lines after it.
        std::fputs(R"({"cmd":"create_bank_account","args":{"input":{"account_name":"Everyday"}}})"
                   "\n"
                   R"({"cmd":"get_bank_accounts"})"
                   "\n"
                   R"({"cmd":"get_bank_account","args":{"id":"no-such-id"}})"
                   "\n"
                   R"({"cmd":"update_vendor","args":{"input":{"id":"no-such-id"}}})"
                   "\n"
                   R"({"cmd":"get_transactions","args":{"limit":"100"}})"
                   "\n",
                   f);
        // Closing writes out what is still buffered; the program started below would otherwise
        // read a short or empty file.
        std::fclose(f);
    }
    // HOME and the data folder both point into the temporary folder, so the run keeps away from
    // the user's own database. The paths stand in single quotes for the shell, so spaces in them
    // do no harm. Log output on stderr is dropped to keep the replies apart.
    const std::string command = fmt::format("env HOME='{0}' XDG_DATA_HOME='{0}/data' '{1}' < '{2}' > '{3}' 2>/dev/null",
                                            dir.path().string(), VANTREL_BINARY_DIR "/vantrel-invoke",
                                            input.string(), output.string());
    // Zero is expected although two of the requests fail: a refused command is told in its reply,
    // not in the exit status.
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<std::string> lines;
    {
        std::string text = dbtest::read_file(output), line;
        for (char ch : text) {
            // exchange hands over the finished line and leaves an empty one to fill. Text after
            // the last newline is not counted, so a final reply without its newline would leave
            // four lines instead of five.
            if (ch == '\n') lines.push_back(std::exchange(line, {}));
            else line.push_back(ch);
        }
    }
    ASSERT_EQ(lines.size(), 5u);
    const json created = json::parse(lines[0]);
    // Fatal, because a failed reply has no value to take the id and time from.
    ASSERT_EQ(created["ok"], true) << lines[0];
    const std::string id = created["value"]["id"];
    const std::string ts = created["value"]["created_at"];
    const std::string account = fill(R"({"id":"{id}","account_name":"Everyday","bank_name":null,)"
                                     R"("account_number_last4":null,"account_type":null,"currency":"AUD",)"
                                     R"("current_balance":0.0,"is_primary":false,"is_active":true,)"
                                     R"("xero_account_id":null,"source":"manual","created_at":"{ts}",)"
                                     R"("updated_at":"{ts}"})",
                                     id, ts);
    EXPECT_EQ(lines[0], R"({"ok":true,"value":)" + account + "}");
    // The second request lists what the first made, so the database stays the same from one line
    // to the next.
    EXPECT_EQ(lines[1], R"({"ok":true,"value":[)" + account + "]}");
    EXPECT_EQ(lines[2], R"({"ok":true,"value":null})");
    EXPECT_EQ(lines[3], R"({"ok":false,"error":"Query returned no rows"})");
    // The error is a JSON string here, so the quotes around 100 appear escaped.
    EXPECT_EQ(lines[4],
              R"({"ok":false,"error":"invalid args `limit` for command `get_transactions`: )"
              R"(invalid type: string \"100\", expected i32"})");
}

}  // namespace
}  // namespace vantrel
