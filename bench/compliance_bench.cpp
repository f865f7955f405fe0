// The compliance register at a size a busy business might reach: the start-up refresh and
// figures, the CSV export, storing a 10 MiB scan, and refusing an upload far over the limit.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "command_table.hpp"
#include "commands/wardel.hpp"
#include "compliance/file_store.hpp"
#include "bench_support.hpp"
#include "database/connection.hpp"
#include "database/open.hpp"
#include "ipc/args.hpp"
#include "ipc/router.hpp"
#include "ipc/state.hpp"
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

// Resident or peak resident memory of this process, in bytes.
std::size_t resident_bytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::stoull(line.substr(std::string(field).size())) * 1024;
    return 0;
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

// A 64 MiB upload, six times the limit, through the envelope reader and the router as the page
// sends it: refused with "File size exceeds 10MB limit" after a scan of its bytes, never built
// into a tree. Reports the refusal's peak memory above what the process held before it.
void BM_RefuseOversizedUpload(benchmark::State& state) {
    auto db = std::make_shared<DatabaseConnection>(register_of(0));
    auto states = std::make_shared<ipc::StateRegistry>();
    states->manage(db);
    states->manage<Clock>(std::make_shared<FixedClock>(std::chrono::sys_days{std::chrono::year{2025} / 3 / 1}));
    ipc::Router router(command_table(), states, std::make_shared<ipc::NullEventSink>());
    std::string message = R"({"cmd":"create_compliance_document","args":{"input":{"user_id":"b","name":"Scan",)"
                          R"("category":"staff","file_type":"application/pdf"},"fileData":[)";
    const std::size_t bytes = std::size_t{64} << 20;
    message.reserve(bytes * 4 + 256);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (i) message += ',';
        message += std::to_string((i * 31) % 256);
    }
    message += "]}}";

    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double base = static_cast<double>(resident_bytes("VmRSS:"));
    for (auto _ : state) {
        auto call = ipc::parse_call_envelope(message, /*objects_only=*/true);
        if (!call) throw std::runtime_error("the message did not read");
        auto reply = router.call(call->cmd, std::move(call->args_json));
        if (reply || reply.error() != "File size exceeds 10MB limit")
            throw std::runtime_error(reply ? "stored" : reply.error());
    }
    state.counters["message_MB"] = static_cast<double>(message.size()) / 1e6;
    state.counters["peak_above_base_MB"] = (static_cast<double>(resident_bytes("VmHWM:")) - base) / 1e6;
}
BENCHMARK(BM_RefuseOversizedUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
