// The other commands while a long import step runs: deleting an import of 1,000,000 transactions,
// clearing the imported data of the same size, and detecting the columns of a wide import (2,000 columns by 2,000 rows). The step runs on one
// thread; the page's usual reads (the imports list, the customers, the latest transactions, a
// setting) are called one after another on this one until the step ends, and each call's time is
// taken; once the step has begun (a deletion's write transaction, a detection as it starts), the
// assistant is opened on a third thread: `get_or_create_conversation` reads, finds no conversation
// and writes one, as the chat screen does when it opens. Reported: the step's own time (step_s),
// the slowest of the reads (other_max_ms), how many answered meanwhile (other_calls), and the
// write's time (write_ms; a write waits for a deletion to commit, but the reads after it must not
// wait for the write, though it has read before it writes).
//   range 0: the step runs under the shared lock from its first statement to its last, as every
//            step once did: the other commands wait for all of it.
//   range 1: the step as the command runs it now.
// The goal: no other call slower than a second while either step runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "bench_support.hpp"
#include "commands/conversations.hpp"
#include "commands/customers.hpp"
#include "commands/data.hpp"
#include "commands/imports.hpp"
#include "commands/settings.hpp"
#include "commands/transactions.hpp"
#include "database/connection.hpp"
#include "import/detection.hpp"
#include "records/customer_figures.hpp"

namespace {

using namespace vantrel;
using bench::open_or_throw;
using bench::TempFolder;
using Clock = std::chrono::steady_clock;

constexpr int kTransactions = 1'000'000;
constexpr int kCustomers = 5'000;
constexpr int kWideColumns = 2'000;
constexpr int kWideRows = 2'000;

void exec(DatabaseConnection& db, const std::string& sql) {
    auto guard = db.lock();
    if (auto r = (*guard)->execute_batch(sql); !r) throw std::runtime_error(sql + ": " + r.error().text());
}

// A normalised import as a year of a busy shop leaves it: its stored rows, its customers and its
// transactions (random ids, as the records have).
void store_big_import(DatabaseConnection& db) {
    std::string rows = "[";
    for (int i = 0; i < kTransactions; ++i)
        fmt::format_to(std::back_inserter(rows), R"({}["2024-{:02}-{:02}","Customer {}","Service {}","{}.25"])",
                       i == 0 ? "" : ",", i % 12 + 1, i % 28 + 1, i % kCustomers, i % 17, i % 1000);
    rows += "]";
    if (!insert_import(db, "big", "year.csv", "2024-01-01T00:00:00+00:00", kTransactions,
                       R"(["Date","Client","Service","Amount"])", rows))
        throw std::runtime_error("storing the import failed");
    exec(db, fmt::format(
                 "BEGIN;"
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {0} - 1) "
                 "INSERT INTO customers (id, name, created_at, updated_at, source) "
                 "SELECT 'c' || i, 'Customer ' || i, 't', 't', 'import' FROM n;"
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {1} - 1) "
                 "INSERT INTO transactions (id, date, type, amount, description, customer_id, import_id, created_at) "
                 "SELECT lower(hex(randomblob(16))), printf('2024-%02d-%02d', i % 12 + 1, i % 28 + 1), "
                 "CASE WHEN i % 10 = 9 THEN 'expense' ELSE 'income' END, i % 1000 + 0.25, 'Service ' || (i % 17), "
                 "'c' || (i % {0}), 'big', 't' FROM n;"
                 "INSERT INTO normalized_imports (import_id) VALUES ('big');"
                 "COMMIT;",
                 kCustomers, kTransactions));
    auto guard = db.lock();
    if (!(*guard)->execute(kRecomputeCustomerAggregatesSql)) throw std::runtime_error("customer figures");
    // Start from a log written back into the file, as a database that has sat for a while.
    if (!(*guard)->execute_batch("PRAGMA wal_checkpoint(TRUNCATE)")) throw std::runtime_error("checkpoint");
}

// A wide export: dates, amounts, names and codes side by side.
void store_wide_import(DatabaseConnection& db) {
    std::string columns = "[";
    for (int c = 0; c < kWideColumns; ++c)
        fmt::format_to(std::back_inserter(columns), R"({}"Field {}")", c ? "," : "", c);
    columns += "]";
    std::string rows = "[";
    for (int r = 0; r < kWideRows; ++r) {
        rows += r ? ",[" : "[";
        for (int c = 0; c < kWideColumns; ++c) {
            if (c) rows += ',';
            switch (c % 4) {
            case 0: fmt::format_to(std::back_inserter(rows), R"("{:02}/{:02}/2024")", r % 12 + 1, c % 12 + 1); break;
            case 1: fmt::format_to(std::back_inserter(rows), R"("{}.{:02}")", (r * 7 + c) % 5000, r % 100); break;
            case 2: fmt::format_to(std::back_inserter(rows), R"("Buyer {}")", (r + c) % 300); break;
            default: fmt::format_to(std::back_inserter(rows), R"("X{}")", c % 9); break;
            }
        }
        rows += ']';
    }
    rows += "]";
    if (!insert_import(db, "wide", "wide.csv", "2024-01-01T00:00:00+00:00", kWideRows, columns, rows))
        throw std::runtime_error("storing the import failed");
}

// Calls the other commands one after another until `done`; the slowest call and the count.
std::pair<double, int> other_commands(DatabaseConnection& db, const std::atomic<bool>& done) {
    double slowest = 0;
    int calls = 0;
    auto timed = [&](auto&& call) {
        const auto start = Clock::now();
        if (!call()) throw std::runtime_error("a command failed");
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ++calls;
    };
    while (!done) {
        timed([&] { return get_imports(db).has_value(); });
        timed([&] { return get_customers(db).has_value(); });
        timed([&] { return get_transactions(100, db).has_value(); });
        timed([&] { return get_setting(db, "theme").has_value(); });
    }
    return {slowest, calls};
}

// Bounds a wait for a step to begin, so that a step that never does fails the run instead of
// hanging it.
constexpr auto kBeginBound = std::chrono::minutes(2);

// Set by a step as it begins, where the database cannot tell (a step under the lock, a read).
class Begun {
public:
    void set() {
        std::call_once(once_, [&] { promise_.set_value(); });
    }
    bool wait() const { return future_.wait_for(kBeginBound) == std::future_status::ready; }

private:
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
    std::once_flag once_;
};

// Runs `step` on a thread while the other commands are called here and the write on a third, once
// `begun` (called on that third thread) has returned true.
// Each run opens a worker's conversation for the first time, so that the command writes.
std::atomic<int> opened = 0;

template <class Step, class WaitBegun>
void measure(benchmark::State& state, DatabaseConnection& db, Step step, WaitBegun begun) {
    std::atomic<bool> done = false;
    auto running = std::async(std::launch::async, [&] {
        const auto start = Clock::now();
        const bool ok = step();
        done = true;
        return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1.0;
    });
    auto writing = std::async(std::launch::async, [&] {
        if (!begun()) return -2.0;
        const auto start = Clock::now();
        const bool ok = get_or_create_conversation(fmt::format("kavel-{}", ++opened), db).has_value();
        return ok ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : -1.0;
    });
    const auto [slowest, calls] = other_commands(db, done);
    const double seconds = running.get();
    const double write_ms = writing.get();
    if (seconds < 0) throw std::runtime_error("the step failed");
    if (write_ms == -2.0) throw std::runtime_error("the step did not begin");
    if (write_ms < 0) throw std::runtime_error("the write failed");
    state.counters["write_ms"] = write_ms;
    state.SetIterationTime(seconds);
    state.counters["step_s"] = seconds;
    state.counters["other_max_ms"] = slowest;
    state.counters["other_calls"] = calls;
}

void BM_OthersWhileDeletingABigImport(benchmark::State& state) {
    const bool locked = state.range(0) == 0;
    for (auto _ : state) {
        TempFolder dir;
        auto db = open_or_throw(dir / "vantrel.db");
        store_big_import(db);
        Begun begun;
        const auto wait_begun = [&] { return locked ? begun.wait() : db.wait_until_writing(kBeginBound); };
        measure(state, db, [&] {
            if (!locked) return delete_import("big", db).has_value();
            // The deletion's statements, all under the lock.
            return db.with_lock([&](Connection& conn) -> Result<void> {
                auto tx = conn.transaction();
                begun.set();
                auto customers = conn.query_map(
                    "SELECT DISTINCT customer_id FROM transactions WHERE import_id = 'big' AND customer_id IS NOT NULL",
                    [](Row& r) { return r.get<std::string>(0); });
                if (!tx || !customers || !conn.execute("DELETE FROM transactions WHERE import_id = 'big'") ||
                    !conn.execute("DELETE FROM imports WHERE id = 'big'"))
                    return fail(ErrorKind::storage, "delete");
                auto recount = conn.prepare(kRecomputeOneCustomerSql);
                for (const auto& id : *customers)
                    if (!recount || !recount->execute(id, "now")) return fail(ErrorKind::storage, "recount");
                if (!tx->commit()) return fail(ErrorKind::storage, "commit");
                return {};
            }).has_value();
        }, wait_begun);
        if (get_imports(db)->size() != 0) throw std::runtime_error("the import is still there");
    }
}
BENCHMARK(BM_OthersWhileDeletingABigImport)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Clearing the imported data (Data Sources' "Clear all data") of the same year.
void BM_OthersWhileClearingData(benchmark::State& state) {
    const bool locked = state.range(0) == 0;
    for (auto _ : state) {
        TempFolder dir;
        auto db = open_or_throw(dir / "vantrel.db");
        store_big_import(db);
        Begun begun;
        const auto wait_begun = [&] { return locked ? begun.wait() : db.wait_until_writing(kBeginBound); };
        measure(state, db, [&] {
            if (!locked) return clear_all_data(db).has_value();
            return db.with_lock([&](Connection& conn) -> Result<void> {
                auto tx = conn.transaction();
                begun.set();
                for (const char* sql : {"DELETE FROM transactions", "DELETE FROM customers", "DELETE FROM imports",
                                        "DELETE FROM column_mappings"})
                    if (!tx || !conn.execute(sql)) return fail(ErrorKind::storage, sql);
                if (!tx->commit()) return fail(ErrorKind::storage, "commit");
                return {};
            }).has_value();
        }, wait_begun);
        if (get_imports(db)->size() != 0) throw std::runtime_error("the import is still there");
    }
}
BENCHMARK(BM_OthersWhileClearingData)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_OthersWhileDetectingAWideImport(benchmark::State& state) {
    const bool locked = state.range(0) == 0;
    TempFolder dir;
    auto db = open_or_throw(dir / "vantrel.db");
    store_wide_import(db);
    for (auto _ : state) {
        // A detection on its own connection holds up no write: the write meets it as it begins.
        Begun begun;
        measure(state, db, [&] {
            if (!locked) begun.set();
            auto detected = locked ? db.with_lock([&](Connection& conn) {
                begun.set();
                return import::detect_stored_columns(conn, "wide");
            })
                                   : detect_columns("wide", db);
            return detected && detected->size() == kWideColumns;
        }, [&] { return begun.wait(); });
    }
}
BENCHMARK(BM_OthersWhileDetectingAWideImport)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
