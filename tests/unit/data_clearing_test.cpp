// Clearing the local store: the imported data only, or one user's whole store at sign-out.

#include <gtest/gtest.h>

#include "command_test_support.hpp"
#include "commands/data.hpp"
#include "credential_test_support.hpp"
#include "database_test_support.hpp"

#include <sqlite3.h>
#include <unistd.h>

namespace vantrel {
namespace {

using cmdtest::Harness;
using credtest::MemoryCredentialStore;

// One row in every table a user's data lives in, linked the way the application links them: a
// business with a QuickBooks connection, compliance documents and their notification log.
constexpr const char* kOneUsersData = R"sql(
INSERT INTO business (id, name, created_at, updated_at, qb_realm_id) VALUES ('b1', 'Acme', 't', 't', 'realm-1');
INSERT INTO quickbooks_tokens (business_id, realm_id, access_token, refresh_token, expires_at)
    VALUES ('b1', 'realm-1', 'qa', 'qr', 'e');
INSERT INTO xero_tokens (business_id, access_token, refresh_token, expires_at) VALUES ('b1', 'xa', 'xr', 'e');
INSERT INTO xero_sync_log (business_id, entity_type, sync_status) VALUES ('b1', 'contacts', 'done');
INSERT INTO dorro_chats (business_id, message, role, mode) VALUES ('b1', 'hi', 'user', 'help');
INSERT INTO compliance_documents (id, user_id, name, category) VALUES ('d1', 'b1', 'White card', 'licences');
INSERT INTO compliance_notification_log (id, document_id, notification_type) VALUES ('n1', 'd1', 'expiry');
INSERT INTO conversations (id, created_at, updated_at) VALUES ('cv1', 't', 't');
INSERT INTO messages (id, conversation_id, role, content, created_at) VALUES ('m1', 'cv1', 'user', 'x', 't');
INSERT INTO employees (id, first_name, last_name) VALUES ('e1', 'Ann', 'Lee');
INSERT INTO payroll_runs (id, pay_period_start, pay_period_end, payment_date) VALUES ('p1', 'a', 'b', 'c');
INSERT INTO payroll_line_items (id, payroll_run_id, employee_id, gross_wages, net_pay) VALUES ('l1', 'p1', 'e1', 1, 1);
INSERT INTO employee_cost_breakdown (employee_id, calculation_date, base_hourly_rate, employment_type,
    total_true_cost_per_hour) VALUES ('e1', '2024-05', 30, 'casual', 40);
INSERT INTO inventory_items (id, item_name) VALUES ('it1', 'Pipe');
INSERT INTO inventory_movements (id, item_id, movement_date, movement_type, quantity) VALUES ('mv1', 'it1', 'd', 'in', 1);
INSERT INTO data_sources (id, source_type, name, status, created_at, updated_at) VALUES ('ds1', 'csv', 'n', 's', 't', 't');
INSERT INTO customers (id, name, created_at, updated_at) VALUES ('c1', 'Cust', 't', 't');
INSERT INTO jobs (id, name, customer_id, status, created_at, updated_at) VALUES ('j1', 'Job', 'c1', 'open', 't', 't');
INSERT INTO transactions (id, date, type, amount, customer_id, job_id, source_id, created_at)
    VALUES ('t1', 'd', 'income', 1, 'c1', 'j1', 'ds1', 't');
INSERT INTO vendors (id, vendor_name) VALUES ('v1', 'Vend');
INSERT INTO bank_accounts (id, account_name) VALUES ('a1', 'Everyday');
INSERT INTO imports (id, filename, upload_date, row_count, column_names, raw_data, created_at)
    VALUES ('i1', 'f.csv', 'u', 0, '[]', '[]', 't');
INSERT INTO column_mappings (id, column_hash, column_names, mapping_json, created_at, updated_at)
    VALUES ('cm1', 'h', '[]', '{}', 't', 't');
INSERT INTO kpi_snapshots (id, snapshot_date, period_type, kpi_name, kpi_value, created_at) VALUES ('k1', 'd', 'm', 'n', 1, 't');
INSERT INTO health_scores (id, snapshot_date, dimension, score, severity, created_at) VALUES ('h1', 'd', 'x', 1, 's', 't');
INSERT INTO recommendations (id, title, description, priority, created_at, updated_at) VALUES ('r1', 't', 'd', 'p', 't', 't');
INSERT INTO alerts (id, alert_type, severity, title, message, created_at) VALUES ('al1', 't', 's', 't', 'm', 't');
INSERT INTO monthly_metrics (id, period_start, period_end) VALUES ('mm1', 'a', 'b');
INSERT INTO labor_cost_calculations (id, name, created_at, num_employees, employment_pay_type, hours_per_week,
    employment_type, state, industry, super_rate, workers_comp_rate, payroll_tax_rate, leave_loading_rate, base_hourly,
    true_hourly_cost, burden_percentage, total_weekly_cost, total_monthly_cost, total_annual_cost)
    VALUES ('lc1', 'n', 't', 1, 'hourly', 38, 'casual', 'NSW', 'x', 11.5, 1, 1, 1, 30, 40, 33, 1, 1, 1);
INSERT INTO settings (key, value, updated_at) VALUES ('api_key_provider', 'openai', 't'), ('ai_name', 'Ada', 't');
INSERT INTO compliance_categories (id, category, subcategory, is_custom, created_at) VALUES ('mine', 'Own', 'Own', 1, 't');
)sql";

class DataClearing : public ::testing::Test {
protected:
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    Harness h{store};
    std::int64_t rows(std::string_view table) { return h.count("SELECT count(*) FROM " + std::string(table)); }
};

TEST_F(DataClearing, SignOutEmptiesEveryTableOfTheUserAndTheQuickBooksCredentials) {
    h.exec(kOneUsersData);
    for (auto table : kSignOutClearedTables) ASSERT_GT(rows(table), 0) << table;
    const auto categories = rows("compliance_categories");
    const auto cost_factors = rows("industry_cost_factors");
    const auto tax_rates = rows("payroll_tax_rates");
    ASSERT_GT(cost_factors, 0);
    store->put(kCredentialService, kUserQboClientId, "qbo-id");
    store->put(kCredentialService, kUserQboClientSecret, "qbo-secret");
    store->put(kCredentialService, kUserSupabaseTokens, R"(["a","r"])");
    store->put(kCredentialService, kUserAiApiKey, "sk-1");

    EXPECT_EQ(h.call("sign_out_clear_all_data").value(), "null");

    for (auto table : kSignOutClearedTables) EXPECT_EQ(rows(table), 0) << table;
    EXPECT_EQ(rows("compliance_notification_log"), 0);
    // Reference rows and every compliance category, the user's own included, stay.
    EXPECT_EQ(rows("compliance_categories"), categories);
    EXPECT_EQ(rows("industry_cost_factors"), cost_factors);
    EXPECT_EQ(rows("payroll_tax_rates"), tax_rates);
    // The next user does not inherit the QuickBooks app; the sign-in and the AI key are not ours to clear.
    EXPECT_EQ(store->peek(kCredentialService, kUserQboClientId), std::nullopt);
    EXPECT_EQ(store->peek(kCredentialService, kUserQboClientSecret), std::nullopt);
    EXPECT_EQ(store->peek(kCredentialService, kUserSupabaseTokens), R"(["a","r"])");
    EXPECT_EQ(store->peek(kCredentialService, kUserAiApiKey), "sk-1");
    EXPECT_EQ(h.call("get_all_settings").value(), "[]");

    // Again, on the empty store.
    EXPECT_EQ(h.call("sign_out_clear_all_data").value(), "null");
}

TEST_F(DataClearing, SignOutSkipsWhatCannotBeClearedAndStillSucceeds) {
    h.exec(kOneUsersData);
    h.exec("DROP TABLE alerts");
    store->fail(credtest::Op::remove, std::string(kUserQboClientId), CredentialError::platform_failure("boom"));
    EXPECT_EQ(h.call("sign_out_clear_all_data").value(), "null");
    EXPECT_EQ(rows("business"), 0);
    EXPECT_EQ(rows("monthly_metrics"), 0);
}

TEST_F(DataClearing, ClearAllDataEmptiesImportedAndTransactionalDataOnly) {
    h.exec(kOneUsersData);
    h.exec("UPDATE transactions SET job_id = NULL; DELETE FROM jobs");
    EXPECT_EQ(h.call("clear_all_data").value(), "null");
    for (auto table : {"transactions", "customers", "imports", "column_mappings"}) EXPECT_EQ(rows(table), 0) << table;
    for (auto table : {"vendors", "bank_accounts", "business", "employees", "settings", "data_sources"})
        EXPECT_EQ(rows(table), 1 + (std::string_view(table) == "settings")) << table;
}

TEST_F(DataClearing, ClearAllDataStopsAtTheFirstFailureAndUndoesEarlierSteps) {
    h.exec(kOneUsersData);
    // A job still points at the customer: the customers cannot go, nothing after them runs,
    // and the transactions emptied before are back.
    EXPECT_EQ(h.call("clear_all_data").error(), "Failed to clear customers: FOREIGN KEY constraint failed");
    EXPECT_EQ(rows("transactions"), 1);
    EXPECT_EQ(rows("customers"), 1);
    EXPECT_EQ(rows("imports"), 1);
}

TEST_F(DataClearing, SignOutKeepsGoingPastAFailedStatementButUndoesIt) {
    h.exec(kOneUsersData);
    // The trigger deletes one row of another table before it fails: its own work must go too.
    h.exec("CREATE TRIGGER refuse BEFORE DELETE ON vendors BEGIN DELETE FROM settings WHERE key = 'ai_name';"
           " SELECT RAISE(ABORT, 'kept'); END");
    EXPECT_EQ(h.call("sign_out_clear_all_data").value(), "null");
    EXPECT_EQ(rows("vendors"), 1);
    EXPECT_EQ(rows("settings"), 0);  // cleared later in its own turn
    for (auto table : kSignOutClearedTables) {
        if (table != "vendors") {
            EXPECT_EQ(rows(table), 0) << table;
        }
    }
}

// Ends the process from inside a statement, as a kill would part-way through clearing.
void halt_now(sqlite3_context*, int, sqlite3_value**) { ::_exit(3); }

TEST(DataClearingKilled, SignOutKilledMidwayLeavesTheStoreAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dbtest::TempDir dir;
    const auto file = dir / "vantrel.db";
    {
        auto db = open_database_connection(file);
        ASSERT_TRUE(db);
        auto guard = db->lock();
        ASSERT_TRUE(guard);
        EXPECT_TRUE(guard->connection().execute_batch(kOneUsersData));
        // Customers come after a dozen other tables in the clearing order.
        EXPECT_TRUE(guard->connection().execute_batch(
            "CREATE TRIGGER halt BEFORE DELETE ON customers BEGIN SELECT halt(); END"));
    }
    EXPECT_EXIT(
        {
            auto db = open_database_connection(file);
            sqlite3_create_function(db->lock()->connection().handle(), "halt", 0, SQLITE_UTF8, nullptr, halt_now,
                                    nullptr, nullptr);
            MemoryCredentialStore store;
            (void)sign_out_clear_all_data(*db, store);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "");

    auto db = open_database_connection(file);
    ASSERT_TRUE(db);
    auto guard = db->lock();
    ASSERT_TRUE(guard);
    for (auto table : kSignOutClearedTables)
        EXPECT_EQ(dbtest::count(guard->connection(), "SELECT count(*) FROM " + std::string(table)),
                  1 + (table == "settings"))
            << table;
}

}  // namespace
}  // namespace vantrel
