// Normalising a stored import of 20,000 to 200,000 rows, beside inserting the same rows into
// `transactions` with SQLite alone in one transaction (the floor for any way of writing them).
// The goal is to stay within 1.3 times that floor at every size.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sqlite3.h>

#include "commands/imports.hpp"
#include "records/record_queries.hpp"
#include "bench_support.hpp"
#include "database/connection.hpp"

namespace {

using namespace vantrel;
using bench::open_or_throw;
using bench::TempFolder;

constexpr int kRows = 100'000;

struct Row {
    std::string date, client, service, amount;
};

// Mixed rows: 300 customers, dates over a year in two forms, sales and refunds, a few repeats.
std::vector<Row> make_rows(int count = kRows) {
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int day = i % 365, month = day / 31 + 1, dom = day % 28 + 1;
        rows.push_back({
            i % 2 ? fmt::format("2024-{:02}-{:02}", month, dom) : fmt::format("{}/{}/2024", dom, month),
            fmt::format("Customer {}", i % 300),
            fmt::format("Service {}", i % 17),
            i % 10 == 9 ? fmt::format("({}.50)", i % 1000) : fmt::format("${},{:03}.25", i % 7, i % 1000),
        });
    }
    return rows;
}

std::string rows_json(const std::vector<Row>& rows) {
    std::string out = "[";
    for (const auto& r : rows) {
        if (out.size() > 1) out += ',';
        out += fmt::format(R"(["{}","{}","{}","{}"])", r.date, r.client, r.service, r.amount);
    }
    return out + "]";
}

void reset(DatabaseConnection& db) {
    auto guard = db.lock();
    if (auto r = (*guard)->execute_batch("DELETE FROM transactions; DELETE FROM customers; DELETE FROM column_mappings;"
                                          "DELETE FROM normalized_imports");
        !r)
        throw std::runtime_error(r.error().text());
}

// The floor: the rows inserted into `transactions` with the sqlite3 C API alone, in one
// transaction, with the page cache the normalisation gives itself.
void plain_insert(DatabaseConnection& db, const std::vector<Row>& rows, const std::vector<std::string>& ids) {
    auto guard = db.lock();
    sqlite3* h = (*guard)->handle();
    sqlite3_exec(h, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO transactions (id, date, type, category, amount, description, customer_id, "
                       "payment_status, import_id, created_at) VALUES (?1, ?2, 'income', NULL, ?3, ?4, NULL, NULL, "
                       "'bench', '2024-01-01T00:00:00+00:00')",
                       -1, &st, nullptr);
    int n = 0;
    for (const auto& r : rows) {
        const std::string& id = ids[static_cast<std::size_t>(n++)];
        sqlite3_bind_text(st, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, r.date.data(), static_cast<int>(r.date.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 3, 1.0 + n);
        sqlite3_bind_text(st, 4, r.service.data(), static_cast<int>(r.service.size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA cache_size = -2000", nullptr, nullptr, nullptr);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Normalising beside its floor, in turns within one run so that the machine's load falls on both
// alike: the floor inserts the same rows with SQLite alone in one transaction, on a connection
// given the same 64 MiB page cache the normalisation runs with. Reported: each one's median time
// and their ratio (normalize_vs_floor).
void BM_NormalizeImport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TempFolder dir;
    auto db = open_or_throw(dir / "vantrel.db");
    const auto rows = make_rows(count);
    if (!insert_import(db, "bench", "bench.csv", "2024-01-01T00:00:00+00:00", count,
                       R"(["Date","Client","Service","Amount"])", rows_json(rows)))
        throw std::runtime_error("storing the import failed");
    const ColumnMapping mapping = {{"Date", "date"}, {"Client", "customer"}, {"Service", "service"}, {"Amount", "amount"}};
    std::vector<double> normalize_ms, floor_ms;
    auto timed = [](std::vector<double>& into, auto&& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        into.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };
    for (auto _ : state) {
        reset(db);
        timed(normalize_ms, [&] {
            auto result = normalize_import("bench", mapping, db);
            if (!result) throw std::runtime_error(result.error().text);
            benchmark::DoNotOptimize(result->transactions_created);
        });
        reset(db);
        // Random version-4 ids as the records have (sequential ones would only append to the index).
        std::vector<std::string> ids;
        ids.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) ids.push_back(new_record_id());
        timed(floor_ms, [&] { plain_insert(db, rows, ids); });
    }
    const double normalize = median(normalize_ms), floor = median(floor_ms);
    state.counters["normalize_ms"] = normalize;
    state.counters["floor_ms"] = floor;
    state.counters["normalize_vs_floor"] = floor > 0 ? normalize / floor : 0;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NormalizeImport)->Arg(20'000)->Arg(50'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Column detection over the same rows. With range(1) the date column is ambiguous to its end
// (every day and month 12 or less), so its day/month order takes a look at every row.
void BM_DetectColumns(benchmark::State& state) {
    TempFolder dir;
    auto db = open_or_throw(dir / "vantrel.db");
    auto rows = make_rows();
    if (state.range(0) == 1) {
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i].date = fmt::format("{}/{}/2024", i % 12 + 1, i % 7 + 1);
    }
    if (!insert_import(db, "bench", "bench.csv", "2024-01-01T00:00:00+00:00", kRows,
                       R"(["Date","Client","Service","Amount"])", rows_json(rows)))
        throw std::runtime_error("storing the import failed");
    for (auto _ : state) {
        auto detected = detect_columns("bench", db);
        if (!detected) throw std::runtime_error(detected.error().text);
        benchmark::DoNotOptimize(detected->size());
    }
}
BENCHMARK(BM_DetectColumns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
