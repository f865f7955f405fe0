// Normalising a stored import of 20,000 to 200,000 rows, beside writing what it stored with SQLite
// alone in one transaction (the floor for any way of writing them). The goal is to stay within 1.3
// times that floor at every size.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sqlite3.h>

#include "commands/imports.hpp"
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

// What a run stored, table by table, each row's values as SQLite holds them, in the order they
// were written.
struct Stored {
    struct Table {
        std::string name;
        int columns = 0;
        std::vector<sqlite3_value*> values;  // row after row
    };
    std::vector<Table> tables;

    Stored() = default;
    Stored(const Stored&) = delete;
    Stored& operator=(const Stored&) = delete;
    ~Stored() {
        for (auto& table : tables)
            for (auto* v : table.values) sqlite3_value_free(v);
    }
};

// The tables a run writes to.
constexpr const char* kWrittenTables[] = {"customers", "transactions", "normalized_imports", "column_mappings"};

void take_stored(DatabaseConnection& db, Stored& into) {
    auto guard = db.lock();
    sqlite3* h = (*guard)->handle();
    for (const char* name : kWrittenTables) {
        Stored::Table table{.name = name};
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, fmt::format("SELECT * FROM {} ORDER BY rowid", name).c_str(), -1, &st, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
        table.columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < table.columns; ++c) table.values.push_back(sqlite3_value_dup(sqlite3_column_value(st, c)));
        sqlite3_finalize(st);
        into.tables.push_back(std::move(table));
    }
}

// The floor: exactly what the run stored (its customers with their final figures, its
// transactions with their ids and customers, the import's mark and the saved mapping) written
// with the sqlite3 C API alone, in one transaction, with the page cache the normalisation gives
// itself. SQLite's own work on the tables and their indexes is then the same on both sides; what
// the run spends beyond it is reading the file's rows and deciding what to write.
[[gnu::noinline]] void plain_insert(DatabaseConnection& db, const Stored& stored) {
    auto guard = db.lock();
    sqlite3* h = (*guard)->handle();
    sqlite3_exec(h, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& table : stored.tables) {
        std::string marks;
        for (int c = 0; c < table.columns; ++c) marks += c ? ",?" : "?";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, fmt::format("INSERT INTO {} VALUES ({})", table.name, marks).c_str(), -1, &st,
                               nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
        for (std::size_t at = 0; at < table.values.size(); at += static_cast<std::size_t>(table.columns)) {
            for (int c = 0; c < table.columns; ++c) sqlite3_bind_value(st, c + 1, table.values[at + static_cast<std::size_t>(c)]);
            if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA cache_size = -2000", nullptr, nullptr, nullptr);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

double process_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Normalising beside its floor, in turns within one run so that the machine's load falls on both
// alike: the floor writes what the first run stored with SQLite alone in one transaction, on a
// connection given the same 64 MiB page cache the normalisation runs with. Reported: each one's
// median wall and CPU time and their ratios (normalize_vs_floor, normalize_cpu_vs_floor). The
// commit's sync of the file is on both sides; the CPU ratio leaves it out.
void BM_NormalizeImport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TempFolder dir;
    auto db = open_or_throw(dir / "vantrel.db");
    const auto rows = make_rows(count);
    if (!insert_import(db, "bench", "bench.csv", "2024-01-01T00:00:00+00:00", count,
                       R"(["Date","Client","Service","Amount"])", rows_json(rows)))
        throw std::runtime_error("storing the import failed");
    const ColumnMapping mapping = {{"Date", "date"}, {"Client", "customer"}, {"Service", "service"}, {"Amount", "amount"}};
    struct Side {
        std::vector<double> wall_ms, cpu_ms;
    } normalize, floor;
    auto timed = [](Side& into, auto&& f) {
        const double cpu = process_cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        f();
        into.wall_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        into.cpu_ms.push_back(process_cpu_ms() - cpu);
    };
    Stored stored;
    for (auto _ : state) {
        reset(db);
        timed(normalize, [&] {
            auto result = normalize_import("bench", mapping, db);
            if (!result) throw std::runtime_error(result.error().text);
            benchmark::DoNotOptimize(result->transactions_created);
        });
        if (stored.tables.empty()) take_stored(db, stored);
        reset(db);
        timed(floor, [&] { plain_insert(db, stored); });
    }
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    state.counters["normalize_ms"] = median(normalize.wall_ms);
    state.counters["floor_ms"] = median(floor.wall_ms);
    state.counters["normalize_vs_floor"] = ratio(median(normalize.wall_ms), median(floor.wall_ms));
    state.counters["normalize_cpu_ms"] = median(normalize.cpu_ms);
    state.counters["floor_cpu_ms"] = median(floor.cpu_ms);
    state.counters["normalize_cpu_vs_floor"] = ratio(median(normalize.cpu_ms), median(floor.cpu_ms));
    state.SetItemsProcessed(state.iterations() * count);
}
// More turns for the small sizes, whose times a passing hiccup moves the most.
BENCHMARK(BM_NormalizeImport)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_NormalizeImport)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(5);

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
