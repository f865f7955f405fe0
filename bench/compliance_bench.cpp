// The compliance register at a size a busy business might reach: the start-up refresh and
// figures, the CSV export, and storing a 10 MiB scan.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "commands/wardel.hpp"
#include "compliance/file_store.hpp"
#include "bench_support.hpp"
#include "database/open.hpp"
#include "services/clock.hpp"

namespace {

using namespace vantrel;

DatabaseConnection register_of(int documents) {
    auto db = open_database_connection(":memory:");
    if (!db) throw std::runtime_error(db.error().chain());
    {
    auto guard = db->lock();
    auto& conn = (*guard).connection();
    (void)conn.execute_batch("INSERT INTO business (id, name, created_at, updated_at) VALUES ('b', 'n', 'x', 'x')");
    for (int i = 0; i < documents; ++i)
        (void)conn.execute(
            "INSERT INTO compliance_documents (id, user_id, name, category, notes, expiry_date, status) "
            "VALUES (?1, 'b', ?2, 'staff', 'scan, \"signed\"', ?3, 'valid')",
            fmt::format("d{}", i), fmt::format("Document {}", i),
            fmt::format("{:04}-{:02}-{:02}", 2024 + i % 3, 1 + i % 12, 1 + i % 28));
    }
    return std::move(*db);
}

const FixedClock kClock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 1});

// What the monitor does at start-up, less its wait: refresh, list, count.
void BM_RefreshAndCount(benchmark::State& state) {
    auto db = register_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(check_expiring_compliance_documents(db, kClock));
        benchmark::DoNotOptimize(get_compliance_dashboard_stats(db));
    }
}
BENCHMARK(BM_RefreshAndCount)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
    auto db = register_of(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(export_compliance_csv(db));
}
BENCHMARK(BM_ExportCsv)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_StoreLargestFile(benchmark::State& state) {
    const bench::TempFolder dir;
    const std::vector<std::uint8_t> bytes(kMaxComplianceFileBytes, 7);
    for (auto _ : state) {
        if (!write_file_atomically(dir / "scan.pdf", bytes)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_StoreLargestFile)->Unit(benchmark::kMillisecond);

}  // namespace
