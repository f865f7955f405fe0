/*
 * Checks the two steps that follow an accounting sync, recounting customer figures and stamping
 * businesses as synced, against a real in-memory database. Each test seeds rows with SQL, runs a
 * step and reads the result back as text. The helpers throw on a database error, so a broken setup
 * fails the test instead of looking like a wrong result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "accounting/after_sync.hpp"
#include "database/open.hpp"

namespace vantrel {
namespace {

// Each call gives a separate, empty database, so tests share no rows. The tests insert right away
// and rely on opening to create the tables.
DatabaseConnection open_memory() {
    auto opened = open_database_connection(":memory:");
    if (!opened) throw std::runtime_error(opened.error().chain());
    return std::move(*opened);
}

void exec(const DatabaseConnection& db, const std::string& sql) {
    // The guard lives until the helper returns, so the lock is free again when the code under test
    // needs it.
    auto guard = db.lock();
    if (!guard) throw std::runtime_error("poisoned");
    if (auto r = (*guard)->execute_batch(sql); !r) throw std::runtime_error(sql + ": " + r.error().text());
}

std::string text(const DatabaseConnection& db, const std::string& sql) {
    auto guard = db.lock();
    if (!guard) throw std::runtime_error("poisoned");
    auto r = (*guard)->query_value<std::string>(sql);
    if (!r) throw std::runtime_error(sql + ": " + r.error().text());
    return *r;
}

// Throws inside with_lock so that the exception leaves while the lock is held. Later lock attempts
// on this connection then fail, and exec and text would throw too, so call it after the last use
// of them.
void poison(const DatabaseConnection& db) {
    EXPECT_ANY_THROW(db.with_lock([](Connection&) -> std::expected<void, std::string> {
        throw std::logic_error("fault while holding the lock");
    }));
}

constexpr const char* kPoisonedText = "Failed to lock database connection: poisoned lock: another task failed inside";

TEST(AccountingAfterSync, CustomerFiguresComeFromTheirTransactions) {
    auto db = open_memory();
    exec(db, R"sql(
        INSERT INTO customers (id, name, lifetime_value, transaction_count, first_transaction_date,
                               last_transaction_date, created_at, updated_at) VALUES
          ('mixed', 'Mixed', 9, 9, 'x', 'y', 'c', 'u-mixed'),
          ('spend', 'Only expenses', 9, 9, 'x', 'y', 'c', 'u-spend'),
          ('idle', 'No transactions', 7.5, 3, '2020-01-01', '2020-02-01', 'c', 'u-idle');
        INSERT INTO transactions (id, date, type, amount, customer_id, created_at) VALUES
          ('t1', '2024-03-05', 'income', 100.5, 'mixed', 'c'),
          ('t2', '2024-01-10', 'income', 50, 'mixed', 'c'),
          ('t3', '2024-06-30', 'expense', 40, 'mixed', 'c'),
          ('t4', '2023-12-01', 'expense', 20, 'spend', 'c'),
          ('t5', '2024-02-02', 'income', 1000, NULL, 'c');
    )sql");

    ASSERT_TRUE(recompute_customer_aggregates(db));

    struct Case {
        const char* id;
        const char* figures;  // count|lifetime|first|last|updated_at
    };
    // For mixed, the expense counts as a transaction and sets the last date but adds nothing to
    // the value: 100.5 + 50 = 150.5. An expense alone gives 0.0. The idle customer keeps its
    // seeded figures, and t5, which has no customer, changes nobody.
    const Case cases[] = {
        {"mixed", "3|150.5|2024-01-10|2024-06-30|u-mixed"},
        {"spend", "1|0.0|2023-12-01|2023-12-01|u-spend"},
        {"idle", "3|7.5|2020-01-01|2020-02-01|u-idle"},
    };
    for (const auto& c : cases) {
        // Joining the columns compares a row in one check; a NULL in any of them would make the
        // whole text NULL.
        EXPECT_EQ(text(db, std::string("SELECT transaction_count || '|' || lifetime_value || '|' || "
                                       "first_transaction_date || '|' || last_transaction_date || '|' || "
                                       "updated_at FROM customers WHERE id = '") +
                               c.id + "'"),
                  c.figures)
            << c.id;
    }
}

TEST(AccountingAfterSync, EveryBusinessRowIsStampedWithTheClocksTime) {
    auto db = open_memory();
    exec(db, "INSERT INTO business (id, name, created_at, updated_at) VALUES ('a', 'A', 'c', 'u'), ('b', 'B', 'c', 'u')");
    FixedClock clock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} + std::chrono::hours{5} +
                     std::chrono::minutes{6} + std::chrono::seconds{7});

    ASSERT_TRUE(mark_business_synced(db, clock));

    // Both rows must hold the same text, so the order in which group_concat visits them does not
    // matter.
    EXPECT_EQ(text(db, "SELECT group_concat(last_synced_at, ',') FROM business"),
              "2025-03-04T05:06:07+00:00,2025-03-04T05:06:07+00:00");
    EXPECT_EQ(text(db, "SELECT group_concat(updated_at, ',') FROM business"), "u,u");
}

TEST(AccountingAfterSync, DatabaseFailuresAndPoisonedLock) {
    auto db = open_memory();
    // The stamp reports the database's own text; the recount drops its failure.
    exec(db, "ALTER TABLE business RENAME TO business_gone; ALTER TABLE customers RENAME TO customers_gone");
    auto stamped = mark_business_synced(db, SystemClock{});
    ASSERT_FALSE(stamped);
    EXPECT_EQ(stamped.error(), "no such table: business");
    EXPECT_TRUE(recompute_customer_aggregates(db));

    // The tables are still missing, yet both calls now report the lock: it is taken before any SQL
    // runs, and the recount does not drop this failure as it did the missing table.
    poison(db);
    auto recount = recompute_customer_aggregates(db);
    ASSERT_FALSE(recount);
    EXPECT_EQ(recount.error(), kPoisonedText);
    auto mark = mark_business_synced(db, SystemClock{});
    ASSERT_FALSE(mark);
    EXPECT_EQ(mark.error(), kPoisonedText);
}

}  // namespace
}  // namespace vantrel
