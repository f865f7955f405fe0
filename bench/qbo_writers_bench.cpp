// The QuickBooks writers on a database file (WAL, synchronous=FULL, as the application opens it):
// a first sync that inserts every record, and a repeat sync that updates every one.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "database/connection.hpp"
#include "quickbooks/writers.hpp"
#include "services/clock.hpp"

namespace {

using vantrel::DatabaseConnection;
using vantrel::bench::TempFolder;

// Opens the file and adds business 'b', the id that every sync call below passes.
DatabaseConnection open_with_business(const std::filesystem::path& file) {
    auto db = vantrel::bench::open_or_throw(file);
    // The guard lasts until the function returns, so the caller receives a connection this
    // function no longer holds locked.
    auto guard = db.lock();
    (void)(*guard)->execute("INSERT INTO business (id, name, created_at, updated_at) VALUES ('b', 'B', 'x', 'x')");
    return db;
}

// Ids run from "1" to n and depend only on the position, so customers(50) yields exactly the ids
// that the invoices below refer to.
std::vector<vantrel::QboCustomer> customers(std::int64_t n) {
    std::vector<vantrel::QboCustomer> list(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        list[i].id = std::to_string(i + 1);
        list[i].display_name = "Customer " + list[i].id;
        list[i].primary_email_addr = vantrel::QboEmailAddr{"c" + list[i].id + "@example.test"};
    }
    return list;
}

std::vector<vantrel::QboInvoice> invoices(std::int64_t n) {
    std::vector<vantrel::QboInvoice> list(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        list[i].id = std::to_string(i + 1);
        list[i].doc_number = "INV-" + list[i].id;
        list[i].txn_date = "2026-01-15";
        list[i].total_amt = 100.0 + static_cast<double>(i);
        // Cycles through customers 1 to 50: i = 0 gives 1, i = 49 gives 50 and i = 50 gives 1
        // again. Raising the 50 here means storing more customers before the invoice sync.
        list[i].customer_ref = vantrel::QboRef{std::to_string(i % 50 + 1), std::nullopt};
    }
    return list;
}

const vantrel::SystemClock kClock;

// A fresh file each round: every record is inserted.
void BM_QboCustomersFirstSync(benchmark::State& state) {
    // Made once outside the loop, so building the records is not timed.
    const auto list = customers(state.range(0));
    for (auto _ : state) {
        // Creating the folder and opening the database stay outside the timing. The database is
        // declared after its folder, so it is destroyed first at the end of the round.
        state.PauseTiming();
        TempFolder dir;
        auto db = open_with_business(dir / "vantrel.db");
        state.ResumeTiming();
        auto r = vantrel::sync_qbo_customers(db, "b", list, kClock);
        if (!r) state.SkipWithError(r.error().c_str());
    }
    // Rounds times records, so the reported rate is records per second, not syncs per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QboCustomersFirstSync)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same list again and again: every record updates its row.
void BM_QboCustomersRepeatSync(benchmark::State& state) {
    TempFolder dir;
    auto db = open_with_business(dir / "vantrel.db");
    const auto list = customers(state.range(0));
    (void)vantrel::sync_qbo_customers(db, "b", list, kClock);
    // The untimed sync above has already inserted these ids, so even the first timed round finds
    // its rows in place.
    for (auto _ : state) {
        auto r = vantrel::sync_qbo_customers(db, "b", list, kClock);
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QboCustomersRepeatSync)->Arg(1000)->Unit(benchmark::kMillisecond);

// Invoices look their customer up as well: three statements a record.
void BM_QboInvoicesRepeatSync(benchmark::State& state) {
    TempFolder dir;
    auto db = open_with_business(dir / "vantrel.db");
    (void)vantrel::sync_qbo_customers(db, "b", customers(50), kClock);
    // The 50 customers go in before the invoices, so that each invoice's customer reference has a
    // stored row to match.
    const auto list = invoices(state.range(0));
    (void)vantrel::sync_qbo_invoices(db, "b", list, kClock);
    for (auto _ : state) {
        auto r = vantrel::sync_qbo_invoices(db, "b", list, kClock);
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QboInvoicesRepeatSync)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which runs the benchmarks registered at start-up by every file linked into the
// program; no other linked file may define main as well.
BENCHMARK_MAIN();
