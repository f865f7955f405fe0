// Clearing the local store: the imported data only, or one user's whole store at sign-out.

#include <gtest/gtest.h>

#include "command_test_support.hpp"
#include "commands/data.hpp"
#include "credential_test_support.hpp"
#include "database_test_support.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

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

// The child's half of the test below, in a process of its own: it clears the store the parent
// made until the trigger on customers, a dozen tables into the clearing, calls `inside_clearing`.
constexpr const char* kClearingChild = "VANTREL_TEST_CLEARING_CHILD";
// Where the child tells the parent it is inside the clearing.
constexpr int kToParent = 3;

// Tells the parent how many rows the tables cleared before customers still hold, as the clearing's
// own connection sees them (none, once it has got this far), then waits to be killed.
void inside_clearing(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3* db = sqlite3_context_db_handle(context);
    std::int64_t left = 0;
    for (auto table : kSignOutClearedTables) {
        if (table == "customers") break;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + std::string(table)).c_str(), -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            left += sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    const std::string line = std::to_string(left) + "\n";
    if (::write(kToParent, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
    for (;;) ::pause();
}

[[noreturn]] void clear_until_killed(const char* file) {
    auto db = open_database_connection(file);
    if (!db) ::_exit(2);
    {
        auto guard = db->lock();
        if (!guard) ::_exit(2);
        sqlite3_create_function(guard->connection().handle(), "inside_clearing", 0, SQLITE_UTF8, nullptr,
                                inside_clearing, nullptr, nullptr);
    }
    MemoryCredentialStore store;
    (void)sign_out_clear_all_data(*db, store);
    ::_exit(3);  // the clearing ended without reaching customers
}

// This test binary again, running only this test as the child over `file`; its output goes
// nowhere but what it writes to kToParent, which comes out of `from_child`.
pid_t start_clearing_child(const std::filesystem::path& file, int& from_child) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char* argv[] = {program.data(), filter.data(), nullptr};
    std::vector<std::string> env = {std::string(kClearingChild) + "=" + file.string()};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], kToParent);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    from_child = pipe_ends[0];
    return pid;
}

// One line from `fd`, without its end; empty when the writer closed it first.
std::string read_line(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

TEST(DataClearingKilled, SignOutKilledMidwayLeavesTheStoreAsItWas) {
    if (const char* file = std::getenv(kClearingChild)) clear_until_killed(file);

    dbtest::TempDir dir;
    const auto file = dir / "vantrel.db";
    {
        auto db = open_database_connection(file);
        ASSERT_TRUE(db);
        auto guard = db->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE(guard->connection().execute_batch(kOneUsersData));
        // Customers come after a dozen other tables in the clearing order.
        ASSERT_TRUE(guard->connection().execute_batch(
            "CREATE TRIGGER inside BEFORE DELETE ON customers BEGIN SELECT inside_clearing(); END"));
    }
    const std::string before = dbtest::dump(dbtest::open_raw(file));

    int from_child = -1;
    const pid_t child = start_clearing_child(file, from_child);
    ASSERT_GT(child, 0);
    const std::string left = read_line(from_child);
    ::close(from_child);
    // Killed where it stands, inside the clearing, with the tables before customers gone from its view.
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(left, "0") << "the child did not get inside the clearing (exit status "
                         << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const auto after = dbtest::open_raw(file);
    for (auto table : kSignOutClearedTables)
        EXPECT_EQ(dbtest::count(after, "SELECT count(*) FROM " + std::string(table)), 1 + (table == "settings"))
            << table;
    EXPECT_EQ(dbtest::dump(after), before);
}

}  // namespace
}  // namespace vantrel
