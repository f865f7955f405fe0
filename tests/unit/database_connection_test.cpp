#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

mode_t file_mode(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// ---------------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------------

TEST(DatabaseOpen, ConnectionSettingsAreInPlace) {
    TempDir dir;
    auto db = open_ok(dir / "vantrel.db");
    auto guard = db.lock();
    ASSERT_TRUE(guard);
    const Connection& conn = guard->connection();
    EXPECT_EQ(dbtest::count(conn, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(dbtest::count(conn, "PRAGMA busy_timeout"), 5000);
    // Write-ahead log with a sync on every commit (FULL is 2).
    EXPECT_EQ(conn.query_value<std::string>("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(dbtest::count(conn, "PRAGMA synchronous"), 2);

    // Extended result codes: a foreign-key refusal carries its own code, not plain CONSTRAINT.
    auto r = conn.execute("INSERT INTO messages (id, conversation_id, role, content, created_at) "
                          "VALUES ('m1', 'nope', 'user', 'hi', 'now')");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, SQLITE_CONSTRAINT_FOREIGNKEY);
    EXPECT_EQ(r.error().text(), "FOREIGN KEY constraint failed");
    EXPECT_TRUE(r.error().is_constraint());
}

TEST(DatabaseOpen, FileIsOwnerOnlyWhateverTheUmask) {
    TempDir dir;
    const mode_t old = ::umask(0);
    auto fresh = dir / "fresh.db";
    { auto db = open_ok(fresh); }
    EXPECT_EQ(file_mode(fresh), 0600);

    // A file an earlier version left readable by others is tightened.
    auto existing = dir / "existing.db";
    { std::ofstream(existing).flush(); }
    ::chmod(existing.c_str(), 0644);
    { auto db = open_ok(existing); }
    ::umask(old);
    EXPECT_EQ(file_mode(existing), 0600);
}

TEST(DatabaseOpen, WriteAheadLogAndIndexAreOwnerOnly) {
    TempDir dir;
    const auto file = dir / "vantrel.db";
    const mode_t old = ::umask(0);
    auto db = open_ok(file);
    ::umask(old);
    auto written = db.with_lock([](Connection& conn) -> std::expected<void, std::string> {
        if (auto r = conn.execute("INSERT INTO settings (key, value, updated_at) VALUES ('k', 'v', 'now')"); !r)
            return std::unexpected(r.error().text());
        return {};
    });
    ASSERT_TRUE(written) << written.error();
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path extra = file.string() + suffix;
        ASSERT_TRUE(std::filesystem::exists(extra)) << suffix;
        EXPECT_EQ(file_mode(extra), 0600) << suffix;
    }

    // A log an earlier run left readable by others is tightened on the next opening.
    const std::filesystem::path wal = file.string() + "-wal";
    ::chmod(wal.c_str(), 0644);
    auto again = open_ok(file);
    EXPECT_EQ(file_mode(wal), 0600);

    // The commit is in the file for any other reader, while both connections stay open.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    Connection other(reader);
    EXPECT_EQ(other.query_value<std::string>("SELECT value FROM settings WHERE key = 'k'"), "v");
}

TEST(DatabaseOpen, ModesAreOnlyEverTightened) {
    TempDir dir;
    const std::pair<mode_t, mode_t> cases[] = {{0644, 0600}, {0640, 0600}, {0755, 0600}, {0600, 0600},
                                               {0400, 0400}, {0444, 0400}};
    for (const auto& [before, after] : cases) {
        auto file = dir / ("m" + std::to_string(before) + ".db");
        { auto db = open_ok(file); }
        ::chmod(file.c_str(), before);
        {
            // A valid file its owner may only read still opens: nothing needs writing.
            auto db = open_database_connection(file);
            EXPECT_TRUE(db) << std::oct << before << ": " << (db ? "" : db.error().chain());
        }
        EXPECT_EQ(file_mode(file), after) << std::oct << before;
    }
}

TEST(DatabaseOpen, AnIntactDatabaseOpensWithoutWriting) {
    TempDir dir;
    auto file = dir / "seeded.db";
    { auto db = open_ok(file); }
    // A read-only connection (file modes do not bind root, a read-only open does).
    const std::string read_only = "file:" + file.string() + "?mode=ro";
    {
        auto db = open_database_connection(read_only);
        EXPECT_TRUE(db) << (db ? "" : db.error().chain());
    }
    {
        auto raw = dbtest::open_raw(file);
        ASSERT_TRUE(raw.execute_batch("DELETE FROM payroll_tax_rates WHERE state = 'NSW'"));
    }
    // A missing seed row needs a write, which a read-only file cannot take.
    auto r = open_database_connection(read_only);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().chain(), "Failed to initialize database schema: attempt to write a readonly database");
    { auto db = open_ok(file); }
    auto raw = dbtest::open_raw(file);
    EXPECT_EQ(dbtest::count(raw, "SELECT count(*) FROM payroll_tax_rates WHERE state = 'NSW'"), 1);
}

TEST(DatabaseOpen, FailuresNameTheStep) {
    TempDir dir;

    // Not a database: SQLite opens it lazily, so the schema step is the first to read it.
    auto garbage = dir / "garbage.db";
    {
        std::ofstream out(garbage, std::ios::binary);
        for (int i = 0; i < 200; ++i) out << "this is not an sqlite file at all ";
    }
    auto r = open_database_connection(garbage);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "Failed to initialize database schema");
    EXPECT_EQ(r.error().cause.text(), "file is not a database");
    EXPECT_EQ(r.error().chain(), "Failed to initialize database schema: file is not a database");

    // A folder where the file should be, and a folder that does not exist.
    auto folder = dir / "folder.db";
    std::filesystem::create_directory(folder);
    auto missing = dir / "no-such-folder" / "vantrel.db";
    for (const auto& p : {folder, missing}) {
        auto f = open_database_connection(p);
        ASSERT_FALSE(f) << p;
        EXPECT_EQ(f.error().text(), "Failed to open database at " + p.string());
        EXPECT_EQ(f.error().cause.kind, DbErrorKind::Sqlite);
    }
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    // Paths are bytes: a folder whose name is not UTF-8 holds the database under that very name,
    // and a failure there shows the name with U+FFFD.
    auto latin1 = dir / "Caf\xe9";
    std::filesystem::create_directory(latin1);
    auto b = open_database_connection(latin1 / "vantrel.db");
    ASSERT_TRUE(b) << b.error().text();
    EXPECT_TRUE(std::filesystem::is_regular_file(latin1 / "vantrel.db"));
    auto unreachable = open_database_connection(latin1 / "missing" / "vantrel.db");
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.error().text(),
              "Failed to open database at " + (dir / "Caf\xEF\xBF\xBD" / "missing" / "vantrel.db").string());
}

// ---------------------------------------------------------------------------------------------
// Row reader and statement texts
// ---------------------------------------------------------------------------------------------

class RowReader : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = open_ok(":memory:");
        guard_.emplace(*db_->lock());
    }
    const Connection& conn() { return guard_->connection(); }

    template <class T>
    DbResult<T> read(int index) {
        return conn().query_row(
            "SELECT NULL AS n, 7 AS i, 2.5 AS r, 'txt' AS t, x'0102' AS b, 5000000000 AS big, 1 AS yes, "
            "0 AS no, -1 AS neg",
            [&](Row& row) { return row.try_get<T>(index); });
    }

    std::optional<DatabaseConnection> db_;
    std::optional<DatabaseConnection::Guard> guard_;
};

TEST_F(RowReader, ConversionFailuresHaveExactTexts) {
    auto err = [](auto r) -> std::string { return r ? "no error" : r.error().text(); };
    EXPECT_EQ(err(read<std::string>(0)), "Invalid column type Null at index: 0, name: n");
    EXPECT_EQ(err(read<std::string>(1)), "Invalid column type Integer at index: 1, name: i");
    EXPECT_EQ(err(read<std::int64_t>(2)), "Invalid column type Real at index: 2, name: r");
    EXPECT_EQ(err(read<double>(3)), "Invalid column type Text at index: 3, name: t");
    EXPECT_EQ(err(read<std::string>(4)), "Invalid column type Blob at index: 4, name: b");
    EXPECT_EQ(err(read<double>(0)), "Invalid column type Null at index: 0, name: n");
    EXPECT_EQ(err(read<bool>(2)), "Invalid column type Real at index: 2, name: r");
    EXPECT_EQ(err(read<std::optional<std::int32_t>>(3)), "Invalid column type Text at index: 3, name: t");
    EXPECT_EQ(err(read<std::int32_t>(5)), "Integer 5000000000 out of range at index 5");
    EXPECT_EQ(err(read<std::uint32_t>(8)), "Integer -1 out of range at index 8");
    EXPECT_EQ(err(read<std::optional<std::int32_t>>(5)), "Integer 5000000000 out of range at index 5");
    EXPECT_EQ(err(read<std::string>(9)), "Invalid column index: 9");
    EXPECT_EQ(read<std::string>(0).error().kind, DbErrorKind::InvalidColumnType);
    EXPECT_EQ(read<std::int32_t>(5).error().kind, DbErrorKind::IntegerOutOfRange);
}

TEST_F(RowReader, ValuesThatFitAreRead) {
    EXPECT_EQ(read<std::optional<double>>(0).value(), std::nullopt);
    EXPECT_EQ(read<std::optional<std::string>>(3).value(), "txt");
    EXPECT_EQ(read<std::int32_t>(1).value(), 7);
    EXPECT_EQ(read<double>(1).value(), 7.0);  // an integer column reads as a number
    EXPECT_EQ(read<double>(2).value(), 2.5);
    EXPECT_EQ(read<std::int64_t>(5).value(), 5000000000);
    EXPECT_EQ(read<bool>(6).value(), true);
    EXPECT_EQ(read<bool>(7).value(), false);
    EXPECT_EQ(read<std::vector<std::uint8_t>>(4).value(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(std::get<std::string>(read<SqlValue>(3).value()), "txt");
}

TEST_F(RowReader, QueriesStopAtTheFirstBadRow) {
    ASSERT_TRUE(conn().execute_batch("CREATE TABLE t (id INTEGER, name TEXT);"
                                     "INSERT INTO t VALUES (1, 'a'), (2, NULL), (3, 'c');"));
    struct Item {
        std::int32_t id;
        std::string name;
    };
    auto strict = [](Row& r) { return Item{r.get<std::int32_t>(0), r.get<std::string>(1)}; };
    auto all = conn().query_map("SELECT id, name FROM t ORDER BY id", strict);
    ASSERT_FALSE(all);
    EXPECT_EQ(all.error().text(), "Invalid column type Null at index: 1, name: name");
    EXPECT_EQ(collect_error(all.error()), "Failed to collect results: Invalid column type Null at index: 1, name: name");

    auto lenient = [](Row& r) { return Item{r.get<std::int32_t>(0), r.get<std::optional<std::string>>(1).value_or("-")}; };
    auto ok = conn().query_map("SELECT id, name FROM t WHERE id > ?1 ORDER BY id", lenient, 1);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->size(), 2u);
    EXPECT_EQ((*ok)[0].name, "-");
    EXPECT_EQ((*ok)[1].id, 3);

    auto none = conn().query_row("SELECT id FROM t WHERE id = ?1", strict, 99);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(), "Query returned no rows");
    EXPECT_TRUE(none.error().is_no_rows());
    auto maybe = conn().query_optional("SELECT id, name FROM t WHERE id = ?1", strict, 99);
    ASSERT_TRUE(maybe);
    EXPECT_FALSE(maybe->has_value());
}

TEST_F(RowReader, StatementMisuseTexts) {
    ASSERT_TRUE(conn().execute_batch("CREATE TABLE t (id INTEGER, name TEXT)"));
    struct Case {
        std::string sql;
        std::vector<SqlValue> params;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"SELECT 1", {}, "Execute returned results - did you mean to call query?"},
        {"PRAGMA user_version", {}, "Execute returned results - did you mean to call query?"},
        {"INSERT INTO t VALUES (?1, ?2)", {std::int64_t{1}}, "Wrong number of parameters passed to query. Got 1, needed 2"},
        {"INSERT INTO t VALUES (?1, ?2)", {std::int64_t{1}, std::string("a"), 2.0},
         "Wrong number of parameters passed to query. Got 3, needed 2"},
        {"INSERT INTO t VALUES (1, 'a'); INSERT INTO t VALUES (2, 'b')", {}, "Multiple statements provided"},
        {"SELECT nope FROM t", {}, "no such column: nope"},
    };
    for (const auto& c : cases) {
        auto r = conn().execute_values(c.sql, c.params);
        ASSERT_FALSE(r) << c.sql;
        EXPECT_EQ(r.error().text(), c.text) << c.sql;
    }
    EXPECT_EQ(dbtest::count(conn(), "SELECT COUNT(*) FROM t"), 0);

    auto p = conn().prepare("SELECT nope FROM t");
    ASSERT_FALSE(p);
    EXPECT_EQ(prepare_error(p.error()), "Failed to prepare statement: no such column: nope");
    EXPECT_EQ(database_error(p.error()), "no such column: nope");

    // Typed binding, including optional and null values.
    std::optional<std::string> absent;
    ASSERT_EQ(conn().execute("INSERT INTO t VALUES (?1, ?2)", 1, absent).value(), 1);
    ASSERT_EQ(conn().execute("INSERT INTO t VALUES (?1, ?2)", std::int64_t{2}, std::string_view("b")).value(), 1);
    EXPECT_EQ(dbtest::count(conn(), "SELECT COUNT(*) FROM t WHERE name IS NULL"), 1);
}

TEST_F(RowReader, RepeatedStatementsFollowTheSchemaAsItIsNow) {
    // The same text again and again, across a changed and a re-created table, and past the
    // number of texts kept prepared: each run acts on the table as it then is.
    const std::string insert = "INSERT INTO t (id) VALUES (?1)";
    const std::vector<SqlValue> one{std::int64_t{1}};
    ASSERT_TRUE(conn().execute_batch("CREATE TABLE t (id INTEGER)"));
    ASSERT_EQ(conn().execute_values(insert, one).value(), 1);
    ASSERT_TRUE(conn().execute_batch("ALTER TABLE t ADD COLUMN note TEXT DEFAULT 'x'"));
    ASSERT_EQ(conn().execute_values(insert, one).value(), 1);
    EXPECT_EQ(dbtest::count(conn(), "SELECT COUNT(*) FROM t WHERE note = 'x'"), 2);

    ASSERT_TRUE(conn().execute_batch("DROP TABLE t; CREATE TABLE t (other INTEGER)"));
    auto refused = conn().execute_values(insert, one);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "table t has no column named id");

    ASSERT_TRUE(conn().execute_batch("DROP TABLE t; CREATE TABLE t (id INTEGER)"));
    for (int i = 0; i < 200; ++i) {
        const std::vector<SqlValue> value{std::int64_t{i}};
        ASSERT_EQ(conn().execute_values(fmt::format("INSERT INTO t (id) VALUES (?1 + {})", i % 100), value).value(), 1);
    }
    EXPECT_EQ(dbtest::count(conn(), "SELECT COUNT(*) FROM t"), 200);
}

TEST_F(RowReader, TransactionsCommitOrRollBack) {
    ASSERT_TRUE(conn().execute_batch("CREATE TABLE t (id INTEGER)"));
    Connection& c = guard_->connection();
    {
        auto tx = c.transaction();
        ASSERT_TRUE(tx);
        ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1)"));
    }  // dropped without commit
    EXPECT_EQ(dbtest::count(c, "SELECT COUNT(*) FROM t"), 0);
    EXPECT_TRUE(c.autocommit());
    {
        auto tx = c.transaction();
        ASSERT_TRUE(tx);
        ASSERT_TRUE(c.execute("INSERT INTO t VALUES (2)"));
        ASSERT_TRUE(tx->commit());
    }
    EXPECT_EQ(dbtest::count(c, "SELECT COUNT(*) FROM t"), 1);
}

// ---------------------------------------------------------------------------------------------
// Lock
// ---------------------------------------------------------------------------------------------

TEST(DatabaseLock, BodyThatThrowsPoisonsEveryLaterLock) {
    auto db = open_ok(":memory:");
    using Result = std::expected<int, std::string>;

    // An ordinary error result leaves the lock usable.
    Result failed = db.with_lock([](Connection& c) -> Result {
        auto r = c.execute("SELECT nope");
        if (!r) return std::unexpected(database_error(r.error()));
        return 1;
    });
    EXPECT_EQ(failed.error(), "no such column: nope");
    EXPECT_FALSE(db.is_poisoned());

    auto copy = db;  // every copy shares the one mutex
    EXPECT_THROW(copy.with_lock([](Connection&) -> Result { throw std::runtime_error("fault"); }),
                 std::runtime_error);
    EXPECT_TRUE(db.is_poisoned());

    const std::string text = "Failed to lock database connection: poisoned lock: another task failed inside";
    bool ran = false;
    Result after = db.with_lock([&](Connection&) -> Result {
        ran = true;
        return 1;
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(after.error(), text);
    auto guard = db.lock();
    ASSERT_FALSE(guard);
    EXPECT_EQ(database_lock_error(guard.error()), text);
    // The failed attempts released the mutex again: this would hang otherwise.
    EXPECT_FALSE(db.lock());
}

TEST(DatabaseLock, BodiesNeverInterleave) {
    TempDir dir;
    auto db = open_ok(dir / "vantrel.db");
    ASSERT_TRUE(db.with_lock([](Connection& c) -> std::expected<void, std::string> {
        if (auto r = c.execute("INSERT INTO settings (key, value, updated_at) VALUES ('n', '0', 'now')"); !r)
            return std::unexpected(r.error().text());
        return {};
    }));
    // Read, pause, write back: a lost update shows up as a final count below the total.
    constexpr int kThreads = 4, kRounds = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                auto r = db.with_lock([](Connection& c) -> std::expected<void, std::string> {
                    auto v = c.query_value<std::string>("SELECT value FROM settings WHERE key = 'n'");
                    if (!v) return std::unexpected(v.error().text());
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    auto w = c.execute("UPDATE settings SET value = ?1 WHERE key = 'n'",
                                       std::to_string(std::stoi(*v) + 1));
                    if (!w) return std::unexpected(w.error().text());
                    return {};
                });
                ASSERT_TRUE(r) << r.error();
            }
        });
    }
    for (auto& t : threads) t.join();
    auto guard = db.lock();
    ASSERT_TRUE(guard);
    EXPECT_EQ((*guard)->query_value<std::string>("SELECT value FROM settings WHERE key = 'n'").value(),
              std::to_string(kThreads * kRounds));
}

// ---------------------------------------------------------------------------------------------
// Long steps on connections of their own
// ---------------------------------------------------------------------------------------------

using Text = std::expected<std::string, std::string>;
using Done = std::expected<void, std::string>;

Text setting(const Connection& c, const char* key) {
    auto v = c.query_value<std::string>("SELECT value FROM settings WHERE key = ?1", key);
    if (!v) return std::unexpected(v.error().text());
    return *v;
}

Done put(const Connection& c, const char* key, const char* value) {
    auto r = c.execute("INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES (?1, ?2, 'now')", key, value);
    if (!r) return std::unexpected(r.error().text());
    return {};
}

// A database whose k was "before", with a long write on a connection of its own under way: k =
// "half" written; once `release` is set, k = "whole" and the write commits.
struct LongWrite {
    LongWrite() {
        EXPECT_TRUE(db.with_lock([](Connection& c) { return put(c, "k", "before"); }));
        writing = std::async(std::launch::async, [this] {
            return db.with_writer("Failed to write", [&](SqlTransaction& tx) -> Done {
                if (auto r = put(tx.connection(), "k", "half"); !r) return r;
                written.set_value();
                release.get_future().wait();
                if (auto r = put(tx.connection(), "k", "whole"); !r) return r;
                if (auto r = tx.commit(); !r) return std::unexpected(r.error().text());
                return {};
            });
        });
        written.get_future().wait();
    }
    TempDir dir;
    DatabaseConnection db = open_ok(dir / "vantrel.db");
    std::promise<void> written, release;
    std::future<Done> writing;
};

// What a benchmark waits for before it times a write against a long one: the long write having
// begun, and not yet ended.
TEST(DatabaseOwnConnections, AWaitForALongWriteEndsOnceOneHasBegun) {
    TempDir dir;
    auto db = open_ok(dir / "vantrel.db");
    EXPECT_FALSE(db.wait_until_writing(std::chrono::milliseconds(0)));
    std::promise<void> release;
    auto writing = std::async(std::launch::async, [&] {
        return db.with_writer("Failed to write", [&](SqlTransaction& tx) -> Done {
            release.get_future().wait();
            if (auto r = tx.commit(); !r) return std::unexpected(r.error().text());
            return {};
        });
    });
    // Bounded only so that a writer that never begins fails the test instead of hanging it.
    EXPECT_TRUE(db.wait_until_writing(std::chrono::seconds(60)));
    release.set_value();
    EXPECT_TRUE(writing.get());
    EXPECT_FALSE(db.wait_until_writing(std::chrono::milliseconds(0)));
}

TEST(DatabaseOwnConnections, ASnapshotReadNeedsNoLockAndSeesOneMomentThroughout) {
    TempDir dir;
    auto db = open_ok(dir / "vantrel.db");
    ASSERT_TRUE(db.with_lock([](Connection& c) { return put(c, "k", "before"); }));

    std::promise<void> first_read, changed;
    // This thread holds the lock while the read runs: a read that needed it would never end.
    std::future<std::expected<std::pair<std::string, std::string>, std::string>> reading;
    auto guard = db.lock();
    ASSERT_TRUE(guard);
    reading = std::async(std::launch::async, [&] {
        return db.with_snapshot(
            [&](const Connection& c) -> std::expected<std::pair<std::string, std::string>, std::string> {
                auto before = setting(c, "k");
                first_read.set_value();
                changed.get_future().wait();
                auto after = setting(c, "k");
                if (!before || !after) return std::unexpected(before ? after.error() : before.error());
                return std::pair(*before, *after);
            });
    });
    first_read.get_future().wait();
    ASSERT_TRUE(put(guard->connection(), "k", "changed"));
    changed.set_value();
    const auto read = reading.get();
    ASSERT_TRUE(read) << read.error();
    // Both reads see the value as it was when the first ran, though a change was committed between.
    EXPECT_EQ(read->first, "before");
    EXPECT_EQ(read->second, "before");
    EXPECT_EQ(setting(guard->connection(), "k"), "changed");
}

TEST(DatabaseOwnConnections, ALongWriteLetsReadsGoOnAndWritesWaitForIt) {
    LongWrite long_write;
    DatabaseConnection& db = long_write.db;
    std::promise<void>& release = long_write.release;
    std::future<Done>& writing = long_write.writing;

    // A read through the lock answers at once and sees nothing of the unfinished write.
    EXPECT_EQ(db.with_lock([](Connection& c) { return setting(c, "k"); }), "before");

    // A write through the lock, reading first as a read-modify-write does, waits for the long
    // write to end instead of failing with "database is locked".
    auto other = std::async(std::launch::async, [&] {
        return db.with_lock([](Connection& c) -> Text {
            auto tx = c.transaction();
            if (!tx) return std::unexpected(tx.error().text());
            auto seen = setting(c, "k");
            if (!seen) return seen;
            if (auto r = put(c, "seen", seen->c_str()); !r) return std::unexpected(r.error());
            if (auto r = tx->commit(); !r) return std::unexpected(r.error().text());
            return seen;
        });
    });
    // Until it waits (or, were it refused, has answered).
    while (db.statements_waiting_for_writer() == 0 &&
           other.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        std::this_thread::yield();
    release.set_value();
    EXPECT_TRUE(writing.get());
    const Text seen_by_other = other.get();
    EXPECT_EQ(seen_by_other, "whole") << (seen_by_other ? "" : seen_by_other.error());

    auto guard = db.lock();
    ASSERT_TRUE(guard);
    EXPECT_EQ(setting(guard->connection(), "seen"), "whole");
    // Once the writer has ended, the shared connection waits for other processes as it did.
    EXPECT_EQ(dbtest::count(guard->connection(), "PRAGMA busy_timeout"), 5000);
}

// Waits until `n` statements wait for the long write, or `body` has answered (it was not held up).
// Bounded only so that a body held up elsewhere fails the test instead of hanging it.
template <class T>
void until_waiting(const DatabaseConnection& db, int n, const std::future<T>& body) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (db.statements_waiting_for_writer() < n && body.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
}

// Writes through the lock that meet a long write of its own (deleting a big import) before they
// have written anything: one that writes first (saving a setting), one that reads first and then
// writes (opening the assistant: its conversation is looked for, then made).
struct WaitingWrite {
    const char* name;
    std::function<Done(DatabaseConnection&)> run;
    const char* k_seen;  // what the write leaves under "seen"
};

Done put_if_absent(DatabaseConnection& db, const char* key, const char* value) {
    return db.with_lock([&](Connection& c) -> Done {
        auto count = c.query_value<std::int64_t>("SELECT COUNT(*) FROM settings WHERE key = ?1", key);
        if (!count) return std::unexpected(count.error().text());
        if (*count) return {};
        return put(c, key, value);
    });
}

void PrintTo(const WaitingWrite& w, std::ostream* os) { *os << w.name; }

class WritesBesideALongWrite : public ::testing::TestWithParam<WaitingWrite> {};

// The write waits for the long one without holding the lock: the reads that come after it still
// answer, and it is answered once the long write has committed.
TEST_P(WritesBesideALongWrite, ReadsAnswerWhileTheWriteWaits) {
    LongWrite long_write;
    DatabaseConnection& db = long_write.db;
    auto waiting_write = std::async(std::launch::async, [&] { return GetParam().run(db); });
    until_waiting(db, 1, waiting_write);

    auto read = std::async(std::launch::async, [&] { return db.with_lock([](Connection& c) { return setting(c, "k"); }); });
    // Bounded only so that a read held up for good fails the test instead of hanging it.
    const bool answered = read.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    const int writes_waiting = db.statements_waiting_for_writer();
    long_write.release.set_value();
    EXPECT_TRUE(answered);
    EXPECT_EQ(writes_waiting, 1);  // the write was still waiting when the read answered
    EXPECT_EQ(read.get(), "before");
    EXPECT_TRUE(long_write.writing.get());
    const Done written = waiting_write.get();
    EXPECT_TRUE(written) << (written ? "" : written.error());
    EXPECT_EQ(db.with_lock([](Connection& c) { return setting(c, "seen"); }), GetParam().k_seen);
    EXPECT_EQ(db.with_lock([](Connection& c) { return setting(c, "k"); }), "whole");
}

INSTANTIATE_TEST_SUITE_P(
    DatabaseOwnConnections, WritesBesideALongWrite,
    ::testing::Values(
        WaitingWrite{"WritesFirst",
                     [](DatabaseConnection& db) { return db.with_lock([](Connection& c) { return put(c, "seen", "set"); }); },
                     "set"},
        WaitingWrite{"ReadsThenWrites", [](DatabaseConnection& db) { return put_if_absent(db, "seen", "made"); }, "made"},
        // Read and copied in one statement: what it read is what the long write left.
        WaitingWrite{"ReadsFirstThenCopiesWhatItReadsAgain",
                     [](DatabaseConnection& db) {
                         return db.with_lock([](Connection& c) -> Done {
                             if (auto before = setting(c, "k"); !before) return std::unexpected(before.error());
                             auto r = c.execute(
                                 "INSERT INTO settings (key, value, updated_at) SELECT 'seen', value, 'now' "
                                 "FROM settings WHERE key = 'k'");
                             if (!r) return std::unexpected(r.error().text());
                             return {};
                         });
                     },
                     "whole"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two bodies that read and then write on what they read, both waiting for the long write: once it
// has ended, the one that gets the lock second runs again, so it sees what the first wrote rather
// than act on what both read before.
TEST(DatabaseOwnConnections, ABodyThatReadStaleRunsAgainAfterAnotherWrote) {
    LongWrite long_write;
    DatabaseConnection& db = long_write.db;
    std::atomic<int> runs = 0;
    const auto add_once = [&] {
        return db.with_lock([&](Connection& c) -> Text {
            ++runs;
            auto count = c.query_value<std::int64_t>("SELECT COUNT(*) FROM settings WHERE key LIKE 'made-%'");
            if (!count) return std::unexpected(count.error().text());
            if (*count) return "found";
            const std::string key = fmt::format("made-{}", runs.load());
            if (auto r = put(c, key.c_str(), "x"); !r) return std::unexpected(r.error());
            return "made";
        });
    };
    auto first = std::async(std::launch::async, add_once);
    until_waiting(db, 1, first);
    auto second = std::async(std::launch::async, add_once);
    until_waiting(db, 2, second);
    EXPECT_EQ(db.statements_waiting_for_writer(), 2);
    long_write.release.set_value();
    EXPECT_TRUE(long_write.writing.get());
    const Text a = first.get(), b = second.get();
    ASSERT_TRUE(a && b);
    std::vector<std::string> answers{*a, *b};
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"found", "made"}));
    EXPECT_EQ(db.with_lock([](Connection& c) -> Result<std::int64_t> {
        return c.query_value<std::int64_t>("SELECT COUNT(*) FROM settings WHERE key LIKE 'made-%'").value_or(-1);
    }),
              1);
    EXPECT_EQ(runs, 3);
}

TEST(DatabaseOwnConnections, AWriteThatDoesNotCommitLeavesNothing) {
    TempDir file_dir;
    // On a file the write has a connection of its own; in memory it runs under the lock. Both
    // stand or fall whole.
    for (const std::filesystem::path& where : {file_dir / "vantrel.db", std::filesystem::path(":memory:")}) {
        auto db = open_ok(where);
        ASSERT_TRUE(db.with_lock([](Connection& c) { return put(c, "k", "before"); }));
        const Done failed = db.with_writer("Failed to write", [](SqlTransaction& tx) -> Done {
            if (auto r = put(tx.connection(), "k", "half"); !r) return r;
            return std::unexpected("stopped half-way");
        });
        EXPECT_EQ(failed.error(), "stopped half-way") << where;
        EXPECT_EQ(db.with_lock([](Connection& c) { return setting(c, "k"); }), "before") << where;

        const auto committed = db.with_writer("Failed to write", [](SqlTransaction& tx) -> Result<int> {
            if (!put(tx.connection(), "k", "after")) return fail(ErrorKind::storage, "put");
            if (!tx.commit()) return fail(ErrorKind::storage, "commit");
            return 1;
        });
        EXPECT_TRUE(committed) << where;
        EXPECT_EQ(db.with_snapshot([](const Connection& c) { return setting(c, "k"); }), "after") << where;
    }
}

TEST(DatabaseOwnConnections, APoisonedLockRefusesThemAsItRefusesEveryBody) {
    TempDir dir;
    auto db = open_ok(dir / "vantrel.db");
    EXPECT_THROW(db.with_lock([](Connection&) -> Done { throw std::runtime_error("fault"); }), std::runtime_error);
    bool ran = false;
    const Text read = db.with_snapshot([&](const Connection&) -> Text {
        ran = true;
        return "read";
    });
    const Result<void> written = db.with_writer("Failed to write", [&](SqlTransaction&) -> Result<void> {
        ran = true;
        return {};
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(read.error(), "Failed to lock database connection: poisoned lock: another task failed inside");
    EXPECT_EQ(written.error().text, read.error());
    EXPECT_EQ(written.error().kind, ErrorKind::storage);
}

// ---------------------------------------------------------------------------------------------
// Kept reads
// ---------------------------------------------------------------------------------------------

// A kept read of setting k that counts how often it went to the database.
struct KeptSetting {
    Text operator()(DatabaseConnection& db) {
        return db.with_lock([&](Connection& c) {
            return db.kept_read(c, "k", [&](const Connection& conn) {
                ++reads;
                return setting(conn, "k");
            });
        });
    }
    int reads = 0;
};

// Every way a write can reach the file.
struct WritePath {
    const char* name;
    std::function<void(DatabaseConnection&, const std::filesystem::path&, const char*)> write;
};
std::vector<WritePath> write_paths() {
    return {
        {"the shared connection",
         [](DatabaseConnection& db, const std::filesystem::path&, const char* v) {
             ASSERT_TRUE(db.with_lock([&](Connection& c) { return put(c, "k", v); }));
         }},
        {"a transaction of the shared connection",
         [](DatabaseConnection& db, const std::filesystem::path&, const char* v) {
             ASSERT_TRUE(db.with_lock([&](Connection& c) -> Done {
                 auto tx = c.transaction();
                 if (!tx) return std::unexpected(tx.error().text());
                 if (auto r = put(c, "k", v); !r) return r;
                 if (auto r = tx->commit(); !r) return std::unexpected(r.error().text());
                 return {};
             }));
         }},
        {"a writer of its own",
         [](DatabaseConnection& db, const std::filesystem::path&, const char* v) {
             ASSERT_TRUE(db.with_writer("Failed to write", [&](SqlTransaction& tx) -> Done {
                 if (auto r = put(tx.connection(), "k", v); !r) return r;
                 if (auto r = tx.commit(); !r) return std::unexpected(r.error().text());
                 return {};
             }));
         }},
        {"another connection to the file",
         [](DatabaseConnection&, const std::filesystem::path& file, const char* v) {
             auto other = open_ok(file);
             ASSERT_TRUE(other.with_lock([&](Connection& c) { return put(c, "k", v); }));
         }},
    };
}

// Each write is seen by the very next read.
TEST(DatabaseKeptReads, AWriteOnAnyConnectionIsSeenByTheNextRead) {
    for (const auto& c : write_paths()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto db = open_ok(dir / "vantrel.db");
        KeptSetting read;
        ASSERT_TRUE(db.with_lock([](Connection& conn) { return put(conn, "k", "first"); }));
        EXPECT_EQ(read(db), "first");
        EXPECT_EQ(read(db), "first");
        EXPECT_EQ(read.reads, 1);  // nothing written between: kept
        c.write(db, dir / "vantrel.db", "second");
        EXPECT_EQ(read(db), "second");
        c.write(db, dir / "vantrel.db", "third");
        EXPECT_EQ(read(db), "third");
        EXPECT_EQ(read(db), "third");
        EXPECT_EQ(read.reads, 3);
    }
}

// Read ahead, the text is what the next read answers; a write while it reads drops it, however
// the write reaches the file, and the next read sees the write.
TEST(DatabaseKeptReads, AReadAheadIsKeptUnlessAWriteComesWhileItReads) {
    for (const auto& c : write_paths()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto db = open_ok(dir / "vantrel.db");
        ASSERT_TRUE(db.with_lock([](Connection& conn) { return put(conn, "k", "first"); }));
        KeptSetting read;
        db.read_ahead(*db.claim_read_ahead("k"), [](const Connection& conn) { return setting(conn, "k"); });
        EXPECT_EQ(read(db), "first");
        EXPECT_EQ(read.reads, 0);

        c.write(db, dir / "vantrel.db", "second");
        db.read_ahead(*db.claim_read_ahead("k"), [&](const Connection& conn) {
            auto text = setting(conn, "k");
            c.write(db, dir / "vantrel.db", "third");
            return text;
        });
        EXPECT_EQ(read(db), "third");
        EXPECT_EQ(read.reads, 1);
    }
}

// A read that comes while the same text is read ahead waits for it instead of reading it again.
TEST(DatabaseKeptReads, AReadWaitsForTheReadAheadOfItsText) {
    TempDir dir;
    auto db = open_ok(dir / "vantrel.db");
    ASSERT_TRUE(db.with_lock([](Connection& conn) { return put(conn, "k", "first"); }));
    std::promise<void> waited;
    // Claimed here, read on a thread that has not begun yet: a read coming meanwhile waits already.
    auto claim = db.claim_read_ahead("k");
    ASSERT_TRUE(claim);
    EXPECT_FALSE(db.claim_read_ahead("k"));  // one at a time
    std::thread ahead([&, claim = std::move(*claim)]() mutable {
        waited.get_future().wait();
        db.read_ahead(std::move(claim), [&](const Connection& conn) { return setting(conn, "k"); });
    });
    KeptSetting read;
    Text answered;
    std::atomic<bool> answered_yet = false;
    std::thread later([&] {
        db.wait_for_read_ahead("k");
        answered = read(db);
        answered_yet = true;
    });
    while (db.waiting_for_read_ahead() == 0 && !answered_yet) std::this_thread::yield();
    waited.set_value();
    ahead.join();
    later.join();
    EXPECT_EQ(answered, "first");
    EXPECT_EQ(read.reads, 0);
}

TEST(DatabaseKeptReads, NothingIsKeptInsideATransactionNorForAFailure) {
    TempDir dir;
    auto db = open_ok(dir / "vantrel.db");
    ASSERT_TRUE(db.with_lock([](Connection& c) { return put(c, "k", "committed"); }));
    KeptSetting read;
    EXPECT_EQ(read(db), "committed");

    // Inside a transaction its own uncommitted write is what the body reads, and it is not kept.
    ASSERT_TRUE(db.with_lock([&](Connection& c) -> Done {
        auto tx = c.transaction();
        if (!tx) return std::unexpected(tx.error().text());
        if (auto r = put(c, "k", "uncommitted"); !r) return r;
        EXPECT_EQ(db.kept_read(c, "k", [](const Connection& conn) { return setting(conn, "k"); }), "uncommitted");
        return {};  // rolled back
    }));
    EXPECT_EQ(read(db), "committed");

    // A failed read is answered as it is, and the next read goes to the database again.
    int failures = 0;
    auto failing = [&] {
        return db.with_lock([&](Connection& c) {
            return db.kept_read(c, "missing", [&](const Connection&) -> Text {
                ++failures;
                return std::unexpected("no such row");
            });
        });
    };
    EXPECT_EQ(failing(), Text(std::unexpected("no such row")));
    EXPECT_EQ(failing(), Text(std::unexpected("no such row")));
    EXPECT_EQ(failures, 2);
}

TEST(DatabaseKeptReads, TheKeptTextsStayWithinTheirBound) {
    TempDir dir;
    auto db = open_ok(dir / "vantrel.db");
    constexpr std::size_t bound = DatabaseConnection::kept_read_bytes;
    std::map<std::string, int> reads;
    auto read = [&](const std::string& key, std::size_t bytes) {
        return db.with_lock([&](Connection& c) {
            return db.kept_read(c, key, [&](const Connection&) -> Text {
                ++reads[key];
                return std::string(bytes, 'x');
            });
        });
    };
    // One text beyond the bound is never kept.
    EXPECT_EQ(read("huge", bound + 1)->size(), bound + 1);
    EXPECT_EQ(read("huge", bound + 1)->size(), bound + 1);
    EXPECT_EQ(reads["huge"], 2);
    // Two that fit together are both kept; a third that would pass the bound makes room for itself.
    read("a", bound / 2);
    read("b", bound / 2);
    read("a", bound / 2);
    read("b", bound / 2);
    EXPECT_EQ(reads["a"], 1);
    EXPECT_EQ(reads["b"], 1);
    read("c", bound / 2);
    read("c", bound / 2);
    EXPECT_EQ(reads["c"], 1);
    read("a", bound / 2);
    read("b", bound / 2);
    EXPECT_GE(reads["a"] + reads["b"], 3);  // not all three were kept
}

}  // namespace
}  // namespace vantrel
