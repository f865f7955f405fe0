/*
 * Opens SQLite databases through `open_database_connection` and checks what the schema code leaves
 * in them: tables, indexes, column order, defaults, seed rows, version mark and constraints. The
 * file tests share one pattern: `open_ok` runs inside a block of its own so that its connection
 * goes out of scope, and a raw connection then inspects or damages the file. Tests that only need
 * contents use `:memory:` and query through the lock of the opened connection. `kTables` and
 * `kIndexes` are the shared expectation for new, repaired and migrated files, so a schema change
 * has to be made there too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "database/open.hpp"
#include "database/schema.hpp"
#include "database_test_support.hpp"

namespace vantrel {
namespace {

using dbtest::TempDir;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// Turns a failed opening into an exception carrying the whole error chain, which GoogleTest
// reports as a failure of the running test. An `ASSERT_` macro would not compile here, because
// those need a function returning void. Do not call this on a plain `std::thread`, where an
// escaping exception ends the process.
DatabaseConnection open_ok(const std::filesystem::path& p) {
    auto db = open_database_connection(p);
    if (!db) throw std::runtime_error(db.error().chain());
    return *db;
}

// The order counts: a new file is compared element by element, so a new table belongs at the
// position where `table_names` lists it. Repaired files are compared without order, because a
// table that was dropped and created again may be listed elsewhere.
const std::vector<std::string> kTables = {
    "business", "data_sources", "transactions", "customers", "jobs", "kpi_snapshots", "health_scores",
    "recommendations", "alerts", "conversations", "messages", "imports", "settings", "column_mappings",
    "labor_cost_calculations", "employees", "payroll_runs", "payroll_line_items", "vendors", "bank_accounts",
    "inventory_items", "inventory_movements", "monthly_metrics", "dorro_chats", "xero_sync_log", "xero_tokens",
    "industry_cost_factors", "payroll_tax_rates", "employee_cost_breakdown", "quickbooks_tokens",
    "compliance_documents", "compliance_categories", "compliance_notification_log", "normalized_imports",
    "import_date_columns", "import_sheets",
};

// Order counts here for new files and for migrated older ones. The indexes that SQLite builds by
// itself for UNIQUE constraints are not part of this list.
const std::vector<std::string> kIndexes = {
    "idx_transactions_date", "idx_transactions_type", "idx_transactions_customer", "idx_kpi_date", "idx_kpi_name",
    "idx_health_date", "idx_messages_conversation", "idx_messages_conv_created", "idx_employees_status",
    "idx_employees_xero", "idx_payroll_runs_period", "idx_payroll_runs_status", "idx_payroll_items_run",
    "idx_payroll_items_employee", "idx_vendors_name", "idx_vendors_xero", "idx_bank_accounts_active",
    "idx_bank_accounts_xero", "idx_inventory_items_active", "idx_inventory_items_code",
    "idx_inventory_movements_item", "idx_inventory_movements_date", "idx_monthly_metrics_period",
    "idx_conversations_worker", "idx_dorro_chats_business", "idx_dorro_chats_mode", "idx_xero_sync_log_business",
    "idx_xero_sync_log_entity", "idx_xero_tokens_business", "idx_quickbooks_tokens_business",
    "idx_compliance_docs_user", "idx_compliance_docs_expiry", "idx_compliance_docs_status",
    "idx_compliance_docs_category", "idx_compliance_categories_industry", "idx_compliance_notif_doc",
    "idx_transactions_xero", "idx_customers_xero", "idx_payroll_runs_xero",
    "idx_transactions_qb", "idx_customers_qb", "idx_vendors_qb",
};

// ---------------------------------------------------------------------------------------------
// A new file
// ---------------------------------------------------------------------------------------------

TEST(DatabaseSchema, NewFileHasTheWholeSchema) {
    // Building and inspecting are kept apart: the file is read back through a second connection
    // after the first has gone, so what is checked is what reached the disk.
    TempDir dir;
    auto file = dir / "vantrel.db";
    { auto db = open_ok(file); }
    auto conn = dbtest::open_raw(file);

    EXPECT_THAT(dbtest::table_names(conn), ElementsAreArray(kTables));
    EXPECT_THAT(dbtest::index_names(conn), ElementsAreArray(kIndexes));
    // SQLite stores NULL as the `sql` of the indexes it makes for UNIQUE and PRIMARY KEY
    // constraints, so only indexes from explicit CREATE statements are counted. Zero means that
    // none of those is unique and that uniqueness comes from the table declarations alone.
    EXPECT_EQ(dbtest::count(conn, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
                                   "AND sql LIKE 'CREATE UNIQUE%'"),
              0);
    // 1 is the mark that a completed opening leaves on a new file; SQLite itself starts a file at
    // 0.
    EXPECT_EQ(dbtest::user_version(conn), 1);

    // Added columns stand behind the CREATE columns, in the order they are added; the two
    // sign-in columns only come with their command.
    EXPECT_THAT(dbtest::column_names(conn, "business"),
                ElementsAreArray({"id", "name", "industry", "employees", "annual_revenue", "founded_date",
                                  "business_model", "created_at", "updated_at", "xero_tenant_id",
                                  "xero_organization_id", "xero_connected_at", "last_synced_at", "business_type",
                                  "abn", "fiscal_year_end", "country", "fair_work_award", "onboarding_completed",
                                  "onboarding_completed_at", "dorro_model_downloaded", "state", "qb_realm_id",
                                  "qb_company_name", "qb_connected_at", "xero_invoice_watermark",
                                  "xero_invoice_watermark_tenant"}));
    EXPECT_THAT(dbtest::column_names(conn, "transactions"),
                ElementsAreArray({"id", "date", "type", "category", "amount", "description", "customer_id", "job_id",
                                  "source_id", "metadata_json", "created_at", "payment_status", "import_id",
                                  "vendor_id", "subcategory", "tax_amount", "invoice_number", "is_recurring",
                                  "xero_invoice_id", "source", "qb_invoice_id"}));
    // `status` sits in the middle because it is part of the CREATE statement here. A file that
    // gains the column later has it behind `payment_terms`, as the migration test below expects,
    // so code must not rely on column positions being equal in all files.
    EXPECT_THAT(dbtest::column_names(conn, "customers"),
                ElementsAreArray({"id", "name", "email", "phone", "company", "first_transaction_date",
                                  "last_transaction_date", "lifetime_value", "transaction_count", "status",
                                  "metadata_json", "created_at", "updated_at", "xero_contact_id", "source",
                                  "customer_type", "payment_terms", "qb_customer_id"}));
    // `ALTER TABLE ... ADD COLUMN` puts a column last, so any addition made on top of the CREATE
    // statement would take the place of `created_at`.
    EXPECT_EQ(dbtest::column_names(conn, "imports").back(), "created_at");  // `normalized` not added twice
    EXPECT_EQ(dbtest::column_names(conn, "xero_sync_log").back(), "source");

    // Defaults that the page relies on for rows written without them.
    ASSERT_TRUE(conn.execute("INSERT INTO bank_accounts (id, account_name) VALUES ('a1', 'Main')"));
    // The insert named only `id` and `account_name`, so each value read here comes from a column
    // default.
    auto row = conn.query_row(
        "SELECT currency, current_balance, is_primary, is_active, source, created_at FROM bank_accounts",
        [](Row& r) {
            return std::tuple(r.get<std::string>(0), r.get<double>(1), r.get<bool>(2), r.get<bool>(3),
                              r.get<std::string>(4), r.get<std::string>(5));
        });
    // This has to be an ASSERT: with EXPECT the test would go on and dereference a result that
    // holds an error.
    ASSERT_TRUE(row) << row.error().text();
    EXPECT_EQ(std::get<0>(*row), "AUD");
    EXPECT_EQ(std::get<1>(*row), 0.0);
    EXPECT_FALSE(std::get<2>(*row));
    EXPECT_TRUE(std::get<3>(*row));
    EXPECT_EQ(std::get<4>(*row), "manual");
    EXPECT_EQ(std::get<5>(*row).size(), 19u);  // SQLite's "YYYY-MM-DD HH:MM:SS"
}

// Compares two full dumps as text, which catches a seed row inserted twice as well as a changed
// definition.
TEST(DatabaseSchema, SecondOpeningChangesNothing) {
    TempDir dir;
    auto file = dir / "vantrel.db";
    { auto db = open_ok(file); }
    // The raw connection is a temporary that ends with this statement, so the second opening does
    // not meet it.
    const std::string before = dbtest::dump(dbtest::open_raw(file));
    { auto db = open_ok(file); }
    // No table, index, column, row or version was added or changed.
    EXPECT_EQ(dbtest::dump(dbtest::open_raw(file)), before);
}

// What undoes one step on an up-to-date file. An added column is renamed rather than dropped, so
// an index over it stays and only the column is missing.
std::string undo(const SchemaStep& step) {
    // One alternative covers both tables and indexes, and `creates_table()` picks the keyword: the
    // step named `idx_kpi_date` gives `DROP INDEX idx_kpi_date`. Dropping a table also removes the
    // indexes on it, so reopening then has to restore more than the one step.
    if (const auto* c = std::get_if<CreateStatement>(&step))
        return std::string(c->creates_table() ? "DROP TABLE " : "DROP INDEX ") + std::string(c->name());
    // For column `state` of `business` this gives `ALTER TABLE business RENAME COLUMN state TO
    // state_gone`. SQLite refuses to drop a column that an index uses, while a rename carries the
    // index along.
    if (const auto* a = std::get_if<ColumnAddition>(&step))
        return fmt::format("ALTER TABLE {0} RENAME COLUMN {1} TO {1}_gone", a->table, a->column);
    // `std::get` throws if the step holds another alternative, so a new kind of step fails the
    // test here until it gets an undo of its own.
    const auto& seed = std::get<SeedRows>(step);
    // Removes a single row, the one with the highest rowid, rather than emptying the table. The
    // check must therefore notice one absent seed row, not just an empty table.
    return fmt::format("DELETE FROM {0} WHERE rowid = (SELECT max(rowid) FROM {0})", seed.table);
}

// An up-to-date file is opened with one read; undoing any one step, or the version mark, makes
// that read answer "not current", so the steps run and bring it back.
TEST(DatabaseSchema, CurrentCheckSeesEverythingTheStepsRestore) {
    // The reference file is built once and copied for each breakage, so every round starts from
    // the same up-to-date state and has exactly one thing wrong.
    TempDir dir;
    auto reference = dir / "reference.db";
    { auto db = open_ok(reference); }
    // Without this baseline, a check that answered false for any file would pass the expectations
    // in the loop.
    ASSERT_TRUE(schema_is_current(dbtest::open_raw(reference)));

    // The version mark is not one of the schema steps, so its breakage is listed by hand; the loop
    // below then adds one breakage per step.
    std::vector<std::string> breakages = {"PRAGMA user_version = 0"};
    // Taken from `schema_steps()` itself, so a step added later is covered without touching this
    // test.
    for (const SchemaStep& step : schema_steps()) breakages.push_back(undo(step));
    for (std::size_t i = 0; i < breakages.size(); ++i) {
        // Puts the breaking SQL into the failure message; the index in the file name alone would
        // not tell which step was undone.
        SCOPED_TRACE(breakages[i]);
        auto file = dir / ("broken-" + std::to_string(i) + ".db");
        // Copied while no connection to the reference is open, so no content is still waiting in a
        // journal file beside it. The index keeps target names distinct, which matters because
        // `copy_file` throws when the target exists.
        std::filesystem::copy_file(reference, file);
        {
            auto conn = dbtest::open_raw(file);
            ASSERT_TRUE(conn.execute_batch("PRAGMA foreign_keys = OFF; " + breakages[i]));
            // Asked on the connection that made the damage, before the reopening below repairs it.
            EXPECT_FALSE(schema_is_current(conn));
        }
        { auto db = open_ok(file); }
        auto conn = dbtest::open_raw(file);
        EXPECT_TRUE(schema_is_current(conn));
        // Unordered, since a restored table can land behind the others. Columns are not compared
        // at all: after a rename the file holds both the `_gone` column and the newly added one.
        EXPECT_THAT(dbtest::table_names(conn), ::testing::UnorderedElementsAreArray(kTables));
        EXPECT_THAT(dbtest::index_names(conn), ::testing::UnorderedElementsAreArray(kIndexes));
    }
}

// The app and a command-line tool may open one new file at the same moment: every opening
// succeeds (each step is safe to repeat, also when another opener did it meanwhile).
TEST(DatabaseSchema, OpeningsAtTheSameTimeAllSucceed) {
    // Whether the openers really collide depends on scheduling, so the race is run five times,
    // each time on a file that does not exist yet.
    TempDir dir;
    for (int round = 0; round < 5; ++round) {
        auto file = dir / ("vantrel-" + std::to_string(round) + ".db");
        // Sized before the threads start and never resized, and each thread writes only its own
        // element, so no lock is needed.
        std::vector<std::string> failures(6);
        // A start gate that counts down from 6. Each thread takes one off and spins until it reads
        // 0, so no opening begins before all six threads are running.
        std::atomic<int> waiting{static_cast<int>(failures.size())};
        std::vector<std::thread> openers;
        for (std::size_t i = 0; i < failures.size(); ++i) {
            // `i` is captured by value because the loop changes it while the threads run. The rest
            // is captured by reference and stays alive until the joins below.
            openers.emplace_back([&, i] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();
                // Keeps the error as text instead of calling `open_ok`, whose exception would
                // leave the thread function and terminate the whole test program.
                if (auto db = open_database_connection(file); !db) failures[i] = db.error().chain();
            });
        }
        // All threads must be joined before `failures` is read; the join is also what makes their
        // writes visible to this thread.
        for (auto& t : openers) t.join();
        // An empty string means that the opening succeeded. EXPECT lets the remaining failures of
        // the round be printed too.
        for (const auto& failure : failures) EXPECT_EQ(failure, "") << "round " << round;
    }
}

// ---------------------------------------------------------------------------------------------
// Seed rows
// ---------------------------------------------------------------------------------------------

using Opt = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;

// Compares whole rows in order, so an extra, absent, reordered or altered seed row fails. A change
// to the seed data has to be repeated in these lists.
TEST(DatabaseSeeds, NewFileHoldsExactlyTheSeedRows) {
    auto db = open_ok(":memory:");
    // A `:memory:` database exists only inside its own connection, so it cannot be reopened raw
    // like the files above. The guard must stay in scope as long as `conn`, which refers to what
    // it holds.
    auto guard = db.lock();
    ASSERT_TRUE(guard);
    const Connection& conn = guard->connection();

    using Factor = std::tuple<std::string, std::string, double, double, double, Opt, std::string>;
    // The last field is the storage type of `typical_training_cost`. Reading as double would turn
    // an integer 2000 into 2000.0 and hide a column of the wrong type, whereas `typeof` shows
    // `real` only if the value was stored as one. `{}` stands for NULL notes.
    const std::vector<Factor> factors = {
        {"AU", "restaurant", 2.5, 2000, 24, {}, "real"},   {"AU", "hospitality", 2.5, 2000, 18, {}, "real"},
        {"AU", "retail", 1.5, 1500, 18, {}, "real"},       {"AU", "construction", 7.0, 3000, 36, {}, "real"},
        {"AU", "professional_services", 1.0, 5000, 48, {}, "real"}, {"AU", "healthcare", 2.0, 4000, 36, {}, "real"},
        {"AU", "trades", 5.0, 3000, 36, {}, "real"},       {"AU", "other", 2.0, 2000, 24, {}, "real"},
    };
    auto got_factors = conn.query_map(
        "SELECT country, industry, workers_comp_rate_typical, typical_training_cost, typical_turnover_months, notes, "
        "typeof(typical_training_cost) FROM industry_cost_factors ORDER BY id",
        [](Row& r) {
            return Factor{r.get<std::string>(0), r.get<std::string>(1), r.get<double>(2), r.get<double>(3),
                          r.get<double>(4), r.get<Opt>(5), r.get<std::string>(6)};
        });
    ASSERT_TRUE(got_factors) << got_factors.error().text();
    EXPECT_EQ(*got_factors, factors);

    using Rate = std::tuple<std::int64_t, std::string, std::string, double, double, std::string, std::string>;
    // The ids are part of the expectation here, unlike the cost factors above, where `id` only
    // gives the order. The last field again checks the storage type, this time of `threshold`.
    const std::vector<Rate> rates = {
        {1, "AU", "NSW", 4.85, 1200000, "2024-07-01", "real"}, {2, "AU", "VIC", 4.85, 700000, "2024-07-01", "real"},
        {3, "AU", "QLD", 4.75, 1300000, "2024-07-01", "real"}, {4, "AU", "WA", 5.5, 1000000, "2024-07-01", "real"},
        {5, "AU", "SA", 4.95, 1500000, "2024-07-01", "real"},  {6, "AU", "TAS", 4.0, 1250000, "2024-07-01", "real"},
        {7, "AU", "ACT", 6.85, 2000000, "2024-07-01", "real"}, {8, "AU", "NT", 5.5, 1500000, "2024-07-01", "real"},
    };
    auto got_rates = conn.query_map(
        "SELECT id, country, state, tax_rate, threshold, effective_from, typeof(threshold) FROM payroll_tax_rates "
        "ORDER BY id",
        [](Row& r) {
            return Rate{r.get<std::int64_t>(0), r.get<std::string>(1), r.get<std::string>(2), r.get<double>(3),
                        r.get<double>(4), r.get<std::string>(5), r.get<std::string>(6)};
        });
    ASSERT_TRUE(got_rates) << got_rates.error().text();
    EXPECT_EQ(*got_rates, rates);

    using Category = std::tuple<std::string, std::string, std::string, Opt, std::string, OptInt>;
    // `std::nullopt` stands for SQL NULL, both for a category without an industry and for one
    // without a validity period. NULL is distinct from an empty string or 0, and the optional
    // types keep that difference in the comparison.
    const std::vector<Category> categories = {
        {"cat_rsa", "staff", "RSA Certificate", "hospitality", "Responsible Service of Alcohol certificate", 36},
        {"cat_rsa_nsw", "staff", "RSA Competency Card", "hospitality", "NSW RSA competency card", 60},
        {"cat_rcg", "staff", "RCG Certificate", "hospitality", "Responsible Conduct of Gambling certificate", 60},
        {"cat_food_safety", "staff", "Food Safety Supervisor", "hospitality", "Food safety supervisor certificate", 60},
        {"cat_food_handler", "staff", "Food Handler Certificate", "hospitality", "Basic food handler training certificate", 36},
        {"cat_first_aid", "staff", "First Aid Certificate", std::nullopt, "First aid certificate (HLTAID011)", 36},
        {"cat_cpr", "staff", "CPR Certificate", std::nullopt, "CPR certificate (HLTAID009)", 12},
        {"cat_wwcc", "staff", "Working With Children Check", std::nullopt, "Working with children check clearance", 60},
        {"cat_police_check", "staff", "National Police Check", std::nullopt, "National police background check", 36},
        {"cat_white_card", "staff", "White Card", "trades", "Construction induction training card", std::nullopt},
        {"cat_forklift", "staff", "Forklift Licence", "trades", "High risk work licence - forklift", 60},
        {"cat_ewp", "staff", "EWP Licence", "trades", "Elevated work platform licence", 60},
        {"cat_drivers", "staff", "Drivers Licence", std::nullopt, "Australian drivers licence", 60},
        {"cat_heavy_vehicle", "staff", "Heavy Vehicle Licence", "trades", "Heavy rigid or multi-combination licence", 60},
        {"cat_abn", "business", "ABN Registration", std::nullopt, "Australian Business Number registration", std::nullopt},
        {"cat_gst", "business", "GST Registration", std::nullopt, "Goods and Services Tax registration", std::nullopt},
        {"cat_liquor_licence", "business", "Liquor Licence", "hospitality", "State liquor licence", 12},
        {"cat_food_licence", "business", "Food Business Licence", "hospitality", "Council food premises registration", 12},
        {"cat_builder_licence", "business", "Builder Licence", "trades", "State building licence or registration", 36},
        {"cat_electrical_licence", "business", "Electrical Licence", "trades", "Electrical contractor licence", 36},
        {"cat_plumbing_licence", "business", "Plumbing Licence", "trades", "Plumbing contractor licence", 36},
        {"cat_professional_reg", "business", "Professional Registration", "professional_services", "Industry-specific professional registration", 12},
        {"cat_public_liability", "insurance", "Public Liability Insurance", std::nullopt, "Public liability insurance certificate", 12},
        {"cat_professional_indemnity", "insurance", "Professional Indemnity", "professional_services", "Professional indemnity insurance", 12},
        {"cat_workers_comp", "insurance", "Workers Compensation", std::nullopt, "Workers compensation insurance policy", 12},
        {"cat_product_liability", "insurance", "Product Liability Insurance", std::nullopt, "Product liability insurance certificate", 12},
        {"cat_vehicle_insurance", "insurance", "Vehicle Insurance", std::nullopt, "Commercial vehicle insurance", 12},
        {"cat_building_insurance", "insurance", "Building Insurance", std::nullopt, "Building and contents insurance", 12},
        {"cat_test_tag", "equipment", "Test & Tag Records", std::nullopt, "Electrical test and tag records", 12},
        {"cat_fire_safety", "equipment", "Fire Safety Certificate", std::nullopt, "Annual fire safety statement", 12},
        {"cat_gas_cert", "equipment", "Gas Certificate", "hospitality", "Gas appliance compliance certificate", 24},
        {"cat_equipment_cert", "equipment", "Equipment Certification", "trades", "Plant and equipment safety certification", 12},
        {"cat_lease", "property", "Lease Agreement", std::nullopt, "Commercial property lease agreement", std::nullopt},
        {"cat_da", "property", "Development Approval", std::nullopt, "Development or planning approval", std::nullopt},
        {"cat_occ_cert", "property", "Occupation Certificate", std::nullopt, "Building occupation certificate", std::nullopt},
        {"cat_asbestos", "property", "Asbestos Register", std::nullopt, "Asbestos management register", std::nullopt},
    };
    // The ids are text, so ordering by them would be alphabetical; `rowid` gives the order of
    // insertion in a freshly seeded table.
    auto got_categories = conn.query_map(
        "SELECT id, category, subcategory, industry, description, typical_validity_months FROM compliance_categories "
        "ORDER BY rowid",
        [](Row& r) {
            return Category{r.get<std::string>(0), r.get<std::string>(1), r.get<std::string>(2), r.get<Opt>(3),
                            r.get<std::string>(4), r.get<OptInt>(5)};
        });
    ASSERT_TRUE(got_categories) << got_categories.error().text();
    EXPECT_EQ(*got_categories, categories);
    // `is_custom` and `created_at` are not in the tuples above. The count equals the full number
    // of categories, so it shows that each seeded row has both set as expected.
    EXPECT_EQ(dbtest::count(conn, "SELECT COUNT(*) FROM compliance_categories WHERE is_custom = 0 "
                                   "AND created_at IS NOT NULL"),
              36);
}

// Seed rows are matched by key, not by content. The edits cover three situations: a deleted row, a
// row changed outside its key, and a row whose key itself was changed.
TEST(DatabaseSeeds, MissingRowsReturnAndChangedRowsStay) {
    TempDir dir;
    auto file = dir / "vantrel.db";
    { auto db = open_ok(file); }
    {
        auto conn = dbtest::open_raw(file);
        ASSERT_TRUE(conn.execute_batch(
            "DELETE FROM compliance_categories WHERE id = 'cat_rsa';"
            "UPDATE compliance_categories SET description = 'our own words' WHERE id = 'cat_cpr';"
            "UPDATE payroll_tax_rates SET tax_rate = 5.45 WHERE state = 'NSW';"
            "UPDATE payroll_tax_rates SET state = 'VIC-old' WHERE state = 'VIC';"
            "DELETE FROM industry_cost_factors WHERE industry = 'trades';"));
    }
    { auto db = open_ok(file); }
    auto conn = dbtest::open_raw(file);
    // Back at 36 in total: the deleted `cat_rsa` has returned, and the edited `cat_cpr` was
    // recognised by its id and not inserted a second time.
    EXPECT_EQ(dbtest::count(conn, "SELECT COUNT(*) FROM compliance_categories"), 36);
    EXPECT_EQ(dbtest::strings(conn, "SELECT description FROM compliance_categories WHERE id = 'cat_cpr'"),
              std::vector<std::string>{"our own words"});
    // The seed value is 4.85, so 5.45 shows that the edit survived the reopening. The cast to text
    // lets the string helper read a numeric column.
    EXPECT_EQ(dbtest::strings(conn, "SELECT CAST(tax_rate AS TEXT) FROM payroll_tax_rates WHERE state = 'NSW'"),
              std::vector<std::string>{"5.45"});
    // The row whose key changed is a different row now: the seed one is inserted again.
    EXPECT_EQ(dbtest::count(conn, "SELECT COUNT(*) FROM payroll_tax_rates"), 9);
    // The total of 9 is made of the 8 seed states plus `VIC-old`. Uniqueness is on country and
    // state together, so the renamed row and the new `VIC` can stand side by side.
    EXPECT_EQ(dbtest::count(conn, "SELECT COUNT(*) FROM payroll_tax_rates WHERE state = 'VIC'"), 1);
    EXPECT_EQ(dbtest::count(conn, "SELECT COUNT(*) FROM industry_cost_factors WHERE industry = 'trades'"), 1);
}

// ---------------------------------------------------------------------------------------------
// Older files
// ---------------------------------------------------------------------------------------------

std::map<std::string, std::vector<std::string>> sorted_columns(const Connection& conn) {
    // Maps each table to its column names in alphabetical order, so that files with a different
    // history can be compared. Only names are covered; types and defaults are not.
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& t : dbtest::table_names(conn)) {
        auto cols = dbtest::column_names(conn, t);
        // Needed because additions go to the end of a table: `status` is the tenth column of
        // `customers` in a new file but the last but one in a migrated one.
        std::sort(cols.begin(), cols.end());
        out[t] = cols;
    }
    return out;
}

// The fixture folder comes from a macro set at build time. The script brings rows as well as
// tables, and the migration test below names several of them by value.
std::string old_schema_sql() { return dbtest::read_file(std::filesystem::path(VANTREL_TEST_FIXTURES) / "database_old_schema.sql"); }

// Builds a file from the old script, opens it once, and compares it with a file created new by the
// same code. The expected columns are thus taken from the current schema and need no list of their
// own.
TEST(DatabaseMigrations, OlderFileGainsEveryColumnAndKeepsItsRows) {
    TempDir dir;
    auto reference = dir / "new.db";
    { auto db = open_ok(reference); }
    const auto expected_columns = sorted_columns(dbtest::open_raw(reference));

    struct Case {
        std::int64_t version_before;
        std::int64_t version_after;
    };
    // The version is only ever raised to 1: -3 and 0 become 1, while 5 stays 5. The 5 case also
    // shows that a higher version does not keep the steps from running, since that file must gain
    // the same columns.
    for (const Case& c : {Case{-3, 1}, Case{0, 1}, Case{5, 5}}) {
        SCOPED_TRACE(c.version_before);
        auto file = dir / ("old" + std::to_string(c.version_before) + ".db");
        {
            auto conn = dbtest::open_raw(file);
            ASSERT_TRUE(conn.execute_batch(old_schema_sql()));
            ASSERT_TRUE(conn.execute_batch("PRAGMA user_version = " + std::to_string(c.version_before)));
        }
        { auto db = open_ok(file); }
        auto conn = dbtest::open_raw(file);

        EXPECT_EQ(dbtest::user_version(conn), c.version_after);
        // Checks that all tables are there as well, because the map has one entry per table.
        EXPECT_EQ(sorted_columns(conn), expected_columns);
        EXPECT_THAT(dbtest::index_names(conn), ElementsAreArray(kIndexes));

        // Added columns stand behind the existing ones, in the order of the additions.
        EXPECT_THAT(dbtest::column_names(conn, "customers"),
                    ElementsAreArray({"id", "name", "email", "phone", "company", "first_transaction_date",
                                      "last_transaction_date", "lifetime_value", "transaction_count", "metadata_json",
                                      "created_at", "updated_at", "xero_contact_id", "source", "customer_type",
                                      "payment_terms", "status", "qb_customer_id"}));

        // Old rows are all there and read the defaults of the new columns.
        auto customers = dbtest::strings(
            conn, "SELECT id || '|' || ifnull(email, '-') || '|' || status || '|' || source || '|' || customer_type "
                  "|| '|' || ifnull(xero_contact_id, 'null') FROM customers ORDER BY id");
        // In SQLite `||` yields NULL as soon as one operand is NULL. Columns that may be empty are
        // therefore wrapped in `ifnull`, while the others are left bare, so a lost default would
        // break the whole string.
        EXPECT_THAT(customers, ElementsAreArray({"c1|alice@example.com|active|manual|individual|null",
                                                 "c2|-|active|manual|individual|null"}));
        auto business = dbtest::strings(
            conn, "SELECT name || '|' || xero_tenant_id || '|' || country || '|' || state || '|' || "
                  "onboarding_completed || '|' || dorro_model_downloaded || '|' || ifnull(qb_realm_id, 'null') "
                  "FROM business");
        // `AU`, `NSW` and the two zeros are read without `ifnull`, so they must be real values in
        // the old row; `qb_realm_id` has no default and reads NULL.
        EXPECT_THAT(business, ElementsAreArray({"Corner Cafe|tenant-1|AU|NSW|0|0|null"}));
        auto tx = conn.query_row("SELECT amount, tax_amount, is_recurring, source, payment_status FROM transactions",
                                 [](Row& r) {
                                     return std::tuple(r.get<double>(0), r.get<double>(1), r.get<bool>(2),
                                                       r.get<std::string>(3), r.get<Opt>(4));
                                 });
        ASSERT_TRUE(tx) << tx.error().text();
        // `payment_status` is expected to be NULL, in contrast to the columns beside it, which
        // read 0, false and `manual`.
        EXPECT_EQ(*tx, std::make_tuple(120.5, 0.0, false, std::string("manual"), Opt{}));
        // The helper returns the integer in the first column, so here it reads the flag itself and
        // does not count rows.
        EXPECT_EQ(dbtest::count(conn, "SELECT normalized FROM imports WHERE id = 'i1'"), 0);
        EXPECT_EQ(dbtest::strings(conn, "SELECT source FROM xero_sync_log"), std::vector<std::string>{"xero"});
        // Ties the kept pay rate and the empty new column to the same row. 31.5 has an exact
        // binary form, so comparing it with `=` is reliable.
        EXPECT_EQ(dbtest::count(conn, "SELECT COUNT(*) FROM employees WHERE award_level IS NULL AND pay_rate = 31.5"), 1);
        EXPECT_EQ(dbtest::count(conn, "SELECT COUNT(*) FROM conversations WHERE worker_id IS NULL"), 1);

        // The user's own seed-table row is kept; the missing seed rows are added around it.
        EXPECT_EQ(dbtest::count(conn, "SELECT COUNT(*) FROM industry_cost_factors"), 8);
        // The seed row for retail has a rate of 1.5 and no notes, so 9.9 with `ours` can only be
        // the old row. The total of 8 leaves no room for a second retail row beside it.
        EXPECT_EQ(dbtest::strings(conn, "SELECT notes FROM industry_cost_factors WHERE industry = 'retail' "
                                         "AND workers_comp_rate_typical = 9.9"),
                  std::vector<std::string>{"ours"});
    }
}

// Calls `init_schema` directly on a raw connection, so the repeated run is tested without the rest
// of the opening. `column_exists` is then tried on names that do and do not exist.
TEST(DatabaseMigrations, UpToDateFileIsOnlyProbed) {
    TempDir dir;
    auto file = dir / "vantrel.db";
    { auto db = open_ok(file); }
    auto conn = dbtest::open_raw(file);
    const std::string before = dbtest::dump(conn);
    ASSERT_TRUE(init_schema(conn));
    EXPECT_EQ(dbtest::dump(conn), before);
    for (std::string_view column : {"normalized", "status", "state", "qb_account_id", "nope"}) {
        // Picks the table to ask for each column; `qb_account_id` and `nope` both fall through to
        // `bank_accounts`, so one table gives a hit and a miss.
        std::string table = column == "normalized" ? "imports"
                            : column == "status"   ? "customers"
                            : column == "state"    ? "business"
                                                   : "bank_accounts";
        // The answer is a count, 1 or 0, inside a result. `value()` would throw on a failed query,
        // so a 0 here means that the column is absent and not that the query broke.
        EXPECT_EQ(column_exists(conn, table, column).value(), column == "nope" ? 0 : 1) << column;
    }
    // An unknown table is not an error either; it simply has no such column.
    EXPECT_EQ(column_exists(conn, "no_such_table", "id").value(), 0);
    EXPECT_EQ(column_exists(conn, "business", "it's").value(), 0);  // a quote cannot end the literal
}

// ---------------------------------------------------------------------------------------------
// Constraints
// ---------------------------------------------------------------------------------------------

constexpr const char* kConstraintRows = R"sql(
INSERT INTO business (id, name, created_at, updated_at) VALUES ('b1', 'Biz', 't', 't');
INSERT INTO customers (id, name, created_at, updated_at) VALUES ('c1', 'Cust', 't', 't');
INSERT INTO data_sources (id, source_type, name, status, created_at, updated_at) VALUES ('s1', 'csv', 'S', 'ok', 't', 't');
INSERT INTO employees (id, first_name, last_name) VALUES ('e1', 'A', 'B'), ('e2', 'C', 'D');
INSERT INTO payroll_runs (id, pay_period_start, pay_period_end, payment_date) VALUES ('r1', '2024-01-01', '2024-01-14', '2024-01-15');
INSERT INTO payroll_line_items (id, payroll_run_id, employee_id, gross_wages, net_pay) VALUES ('l1', 'r1', 'e1', 100, 80), ('l2', 'r1', 'e2', 100, 80);
INSERT INTO employee_cost_breakdown (employee_id, calculation_date, base_hourly_rate, employment_type, total_true_cost_per_hour) VALUES ('e2', '2024-01-01', 30, 'full_time', 40);
INSERT INTO compliance_documents (id, user_id, name, category) VALUES ('d1', 'b1', 'Doc', 'staff');
INSERT INTO compliance_notification_log (id, document_id, notification_type) VALUES ('n1', 'd1', 'expiry');
INSERT INTO conversations (id, created_at, updated_at) VALUES ('cv1', 't', 't');
INSERT INTO messages (id, conversation_id, role, content, created_at) VALUES ('m1', 'cv1', 'user', 'hi', 't');
INSERT INTO dorro_chats (business_id, message, role, mode) VALUES ('b1', 'hello', 'user', 'help');
INSERT INTO column_mappings (id, column_hash, column_names, mapping_json, created_at, updated_at) VALUES ('cm1', 'h1', '[]', '{}', 't', 't');
)sql";

// SQLite's message names neither the table nor the key, so the refused references share this one
// text and `what` has to tell them apart.
constexpr const char* kFk = "FOREIGN KEY constraint failed";

// Each case runs SQL on a small set of related rows and then expects either an exact error text or
// success with a count to confirm the effect.
TEST(DatabaseSchema, ConstraintsHoldAsDeclared) {
    struct Case {
        const char* what;
        std::string sql;    // the last statement is the one judged
        std::string error;  // "" when it must succeed
        // The default query and value agree, so a successful case without a check of its own
        // passes. Cases that expect an error never use either.
        std::string check_sql = "SELECT 0";
        std::int64_t check = 0;
    };
    // Chats and documents both refer to `b1`. Clearing them leaves the row that a case inserts
    // itself as the only thing that can stop the delete, so the case judges that one reference.
    const std::string clear_business_refs =
        "DELETE FROM dorro_chats; DELETE FROM compliance_documents; ";
    // The counts follow from the fixture rows. Deleting `e1` takes `l1` along and leaves `l2`,
    // hence 1; `e2` also has a cost row, which does not cascade, so that delete is refused. The
    // chat without a business joins the fixture's one, hence 2. The `retail` and `NSW` inserts
    // name no country and collide with seed rows through the default `AU`.
    const std::vector<Case> cases = {
        {"unknown customer", "INSERT INTO transactions (id, date, type, amount, customer_id, created_at) VALUES ('t', 'd', 'income', 1, 'nobody', 't')", kFk},
        {"any job (jobs stays empty)", "INSERT INTO transactions (id, date, type, amount, job_id, created_at) VALUES ('t', 'd', 'income', 1, 'j1', 't')", kFk},
        {"unknown source", "INSERT INTO transactions (id, date, type, amount, source_id, created_at) VALUES ('t', 'd', 'income', 1, 's9', 't')", kFk},
        {"null references", "INSERT INTO transactions (id, date, type, amount, created_at) VALUES ('t', 'd', 'income', 1, 't')", "",
         "SELECT COUNT(*) FROM transactions", 1},
        {"known references", "INSERT INTO transactions (id, date, type, amount, customer_id, source_id, created_at) VALUES ('t', 'd', 'income', 1, 'c1', 's1', 't')", "",
         "SELECT COUNT(*) FROM transactions", 1},
        {"pay run cascades", "DELETE FROM payroll_runs WHERE id = 'r1'", "", "SELECT COUNT(*) FROM payroll_line_items", 0},
        {"employee cascades", "DELETE FROM employees WHERE id = 'e1'", "", "SELECT COUNT(*) FROM payroll_line_items", 1},
        {"employee with cost rows", "DELETE FROM employees WHERE id = 'e2'", kFk},
        {"document cascades", "DELETE FROM compliance_documents WHERE id = 'd1'", "",
         "SELECT COUNT(*) FROM compliance_notification_log", 0},
        {"business with chats", "DELETE FROM compliance_documents; DELETE FROM business", kFk},
        {"business with documents", "DELETE FROM dorro_chats; DELETE FROM business", kFk},
        {"business with sync log", clear_business_refs + "INSERT INTO xero_sync_log (business_id, entity_type, sync_status) VALUES ('b1', 'x', 'ok'); DELETE FROM business", kFk},
        {"business with xero tokens", clear_business_refs + "INSERT INTO xero_tokens (business_id, access_token, refresh_token, expires_at) VALUES ('b1', 'a', 'r', 'e'); DELETE FROM business", kFk},
        {"business with qbo tokens", clear_business_refs + "INSERT INTO quickbooks_tokens (business_id, realm_id, access_token, refresh_token, expires_at) VALUES ('b1', 'q', 'a', 'r', 'e'); DELETE FROM business", kFk},
        {"business unreferenced", clear_business_refs + "DELETE FROM business", "", "SELECT COUNT(*) FROM business", 0},
        {"conversation with messages", "DELETE FROM conversations", kFk},
        {"chat role", "INSERT INTO dorro_chats (message, role, mode) VALUES ('m', 'system', 'help')", "CHECK constraint failed: role IN ('user', 'assistant')"},
        {"chat mode", "INSERT INTO dorro_chats (message, role, mode) VALUES ('m', 'user', 'chat')", "CHECK constraint failed: mode IN ('onboarding', 'help')"},
        {"chat without business", "INSERT INTO dorro_chats (message, role, mode) VALUES ('m', 'assistant', 'onboarding')", "",
         "SELECT COUNT(*) FROM dorro_chats", 2},
        {"mapping hash", "INSERT INTO column_mappings (id, column_hash, column_names, mapping_json, created_at, updated_at) VALUES ('cm2', 'h1', '[]', '{}', 't', 't')",
         "UNIQUE constraint failed: column_mappings.column_hash"},
        {"cost factor", "INSERT INTO industry_cost_factors (industry) VALUES ('retail')",
         "UNIQUE constraint failed: industry_cost_factors.country, industry_cost_factors.industry"},
        {"tax rate", "INSERT INTO payroll_tax_rates (state, tax_rate, threshold) VALUES ('NSW', 1, 1)",
         "UNIQUE constraint failed: payroll_tax_rates.country, payroll_tax_rates.state"},
        {"cost breakdown", "INSERT INTO employee_cost_breakdown (employee_id, calculation_date, base_hourly_rate, employment_type, total_true_cost_per_hour) VALUES ('e2', '2024-01-01', 1, 'casual', 1)",
         "UNIQUE constraint failed: employee_cost_breakdown.employee_id, employee_cost_breakdown.calculation_date"},
    };
    // Each case gets a database of its own, because the deletes would otherwise remove rows that
    // later cases depend on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = open_ok(":memory:");
        auto guard = db.lock();
        ASSERT_TRUE(guard);
        const Connection& conn = guard->connection();
        // Foreign keys are enforced on this connection, so the fixture inserts parents before the
        // rows that refer to them. A new fixture row has to keep to that order and may change the
        // expected counts above.
        ASSERT_TRUE(conn.execute_batch(kConstraintRows));
        // The batch yields one result for all its statements, so a case with preparing statements
        // relies on those succeeding; the exact text below helps to tell a different failure
        // apart.
        auto r = conn.execute_batch(c.sql);
        if (c.error.empty()) {
            // A failed ASSERT leaves the whole test, so cases after this one do not run.
            ASSERT_TRUE(r) << r.error().text();
            EXPECT_EQ(dbtest::count(conn, c.check_sql), c.check);
        } else {
            ASSERT_FALSE(r);
            // Compares the full text, including the table and column names that SQLite puts into
            // UNIQUE messages and the expression in CHECK messages. Renaming a column or rewording
            // a CHECK therefore needs a change here.
            EXPECT_EQ(r.error().text(), c.error);
            // Foreign key, UNIQUE and CHECK failures must all be classed as constraint errors, so
            // callers can tell them from other failures without reading the text.
            EXPECT_TRUE(r.error().is_constraint());
        }
    }
}

}  // namespace
}  // namespace vantrel
