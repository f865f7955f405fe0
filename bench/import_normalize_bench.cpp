// Normalising a stored import of 100,000 rows, beside inserting the same rows into `transactions`
// with SQLite alone in one transaction (the floor for any way of writing them). The goal is to
// stay within three times that floor.

#include <benchmark/benchmark.h>

#include <stdlib.h>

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
std::vector<Row> make_rows() {
    std::vector<Row> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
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

void BM_NormalizeImport(benchmark::State& state) {
    TempFolder dir;
    auto db = open_or_throw(dir / "vantrel.db");
    const auto rows = make_rows();
    if (!insert_import(db, "bench", "bench.csv", "2024-01-01T00:00:00+00:00", kRows,
                       R"(["Date","Client","Service","Amount"])", rows_json(rows)))
        throw std::runtime_error("storing the import failed");
    const ColumnMapping mapping = {{"Date", "date"}, {"Client", "customer"}, {"Service", "service"}, {"Amount", "amount"}};
    for (auto _ : state) {
        state.PauseTiming();
        reset(db);
        state.ResumeTiming();
        auto result = normalize_import("bench", mapping, db);
        if (!result) throw std::runtime_error(result.error().text);
        benchmark::DoNotOptimize(result->transactions_created);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_NormalizeImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainSqliteInsert(benchmark::State& state) {
    TempFolder dir;
    auto db = open_or_throw(dir / "vantrel.db");
    const auto rows = make_rows();
    for (auto _ : state) {
        state.PauseTiming();
        reset(db);
        // Random version-4 ids as the records have (sequential ones would only append to the index).
        std::vector<std::string> ids;
        ids.reserve(kRows);
        for (int i = 0; i < kRows; ++i) ids.push_back(new_record_id());
        state.ResumeTiming();
        auto guard = db.lock();
        sqlite3* h = (*guard)->handle();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO transactions (id, date, type, category, amount, description, customer_id, "
                           "payment_status, import_id, created_at) VALUES (?1, ?2, 'income', NULL, ?3, ?4, NULL, NULL, "
                           "'bench', '2024-01-01T00:00:00+00:00')",
                           -1, &st, nullptr);
        int n = 0;
        for (const auto& r : rows) {
            const std::string& id = ids[n++];
            sqlite3_bind_text(st, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, r.date.data(), static_cast<int>(r.date.size()), SQLITE_STATIC);
            sqlite3_bind_double(st, 3, 1.0 + n);
            sqlite3_bind_text(st, 4, r.service.data(), static_cast<int>(r.service.size()), SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainSqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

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
