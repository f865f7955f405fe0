#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench_support.hpp"
#include "database/connection.hpp"

namespace {

using vantrel::Connection;
using vantrel::DatabaseConnection;
using vantrel::bench::open_or_throw;
using vantrel::bench::TempFolder;

// Start-up cost on every later launch: open an existing file, then the schema step's
// CREATE IF NOT EXISTS statements, 40 column probes and the seed statements that insert nothing.
void BM_OpenExistingDatabase(benchmark::State& state) {
    TempFolder dir;
    const auto file = dir / "vantrel.db";
    { auto db = open_or_throw(file); }
    for (auto _ : state) {
        auto db = open_or_throw(file);
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(BM_OpenExistingDatabase)->Unit(benchmark::kMillisecond);

// The shape of a sync or an import: many rows written under one lock in one transaction.
void BM_InsertCustomersInOneTransaction(benchmark::State& state) {
    TempFolder dir;
    auto db = open_or_throw(dir / "vantrel.db");
    const auto rows = state.range(0);
    std::int64_t next = 0;
    for (auto _ : state) {
        auto guard = db.lock();
        if (!guard) {
            state.SkipWithError("lock failed");
            return;
        }
        Connection& conn = guard->connection();
        auto tx = conn.transaction();
        auto st = conn.prepare(
            "INSERT INTO customers (id, name, email, lifetime_value, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?5)");
        if (!tx || !st) {
            state.SkipWithError("prepare failed");
            return;
        }
        for (std::int64_t i = 0; i < rows; ++i, ++next) {
            const std::string id = "cust-" + std::to_string(next);
            auto r = st->execute(id, "Customer " + id, id + "@example.com", 12.5 * static_cast<double>(i),
                                 "2024-07-01T09:30:00+00:00");
            if (!r) {
                state.SkipWithError(r.error().text().c_str());
                return;
            }
        }
        if (!tx->commit()) {
            state.SkipWithError("commit failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_InsertCustomersInOneTransaction)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
