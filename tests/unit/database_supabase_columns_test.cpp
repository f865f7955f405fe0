#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "commands/migrations.hpp"
#include "database/open.hpp"
#include "database_test_support.hpp"

namespace vantrel {
namespace {

using dbtest::TempDir;

DatabaseConnection open_ok(const std::filesystem::path& p) {
    auto db = open_database_connection(p);
    if (!db) throw std::runtime_error(db.error().chain());
    return *db;
}

TEST(MigrateAddSupabaseColumns, AddsBothColumnsOnceAndThenChangesNothing) {
    TempDir dir;
    auto file = dir / "vantrel.db";
    auto db = open_ok(file);

    auto select = [&] {
        return db.with_lock([](Connection& c) -> std::expected<std::int64_t, std::string> {
            auto r = c.query_value<std::int64_t>(
                "SELECT COUNT(*) FROM business WHERE supabase_org_id IS NULL");
            if (!r) return std::unexpected(database_error(r.error()));
            return *r;
        });
    };
    // Until the command has run, statements naming the columns fail with SQLite's own text.
    EXPECT_EQ(select().error(), "no such column: supabase_org_id");

    ASSERT_TRUE(db.with_lock([](Connection& c) -> std::expected<void, std::string> {
        if (auto r = c.execute("INSERT INTO business (id, name, created_at, updated_at) VALUES ('b1', 'Biz', 't', 't')"); !r)
            return std::unexpected(r.error().text());
        return {};
    }));

    auto first = migrate_add_supabase_columns(db);
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_EQ(select().value(), 1);  // the existing row reads NULL in both
    {
        auto guard = db.lock();
        ASSERT_TRUE(guard);
        auto cols = dbtest::column_names(guard->connection(), "business");
        ASSERT_GE(cols.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(cols.end() - 2, cols.end()),
                  (std::vector<std::string>{"supabase_org_id", "supabase_user_id"}));
    }

    const std::string before = dbtest::read_file(file);
    EXPECT_TRUE(migrate_add_supabase_columns(db));
    EXPECT_TRUE(dbtest::read_file(file) == before) << "the second run wrote to the file";

    // Reopening keeps them, and the schema step does not touch them.
    auto again = open_ok(file);
    auto guard = again.lock();
    ASSERT_TRUE(guard);
    EXPECT_EQ(dbtest::count(guard->connection(), "SELECT COUNT(*) FROM pragma_table_info('business') "
                                                 "WHERE name IN ('supabase_org_id', 'supabase_user_id')"),
              2);
}

TEST(MigrateAddSupabaseColumns, FailuresAreNamed) {
    // `business` replaced by a view: the probe finds no column and the ALTER is refused.
    auto db = open_ok(":memory:");
    ASSERT_TRUE(db.with_lock([](Connection& c) -> std::expected<void, std::string> {
        if (auto r = c.execute_batch("PRAGMA foreign_keys = OFF; DROP TABLE business; "
                                     "CREATE VIEW business AS SELECT 1 AS id");
            !r)
            return std::unexpected(r.error().text());
        return {};
    }));
    auto r = migrate_add_supabase_columns(db);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "Failed to add supabase_org_id: Cannot add a column to a view");

    // A poisoned connection answers with the lock text and runs nothing.
    auto poisoned = open_ok(":memory:");
    EXPECT_ANY_THROW(poisoned.with_lock([](Connection&) -> std::expected<void, std::string> {
        throw std::logic_error("fault while holding the lock");
    }));
    auto p = migrate_add_supabase_columns(poisoned);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().text, "Failed to lock database connection: poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace vantrel
