// One large import through each step the page runs on it: a CSV of 20 million rows (about
// 410 MB, generated here) is imported into a database file, then previewed, its columns
// detected, and normalised. Each step reports its time and its peak memory above what the
// process held when the step began (the kernel's high-water mark is reset before each step).
// Goals: preview and detection within 100 MB and 1 s; normalisation's peak within twice the
// stored text.
//   VANTREL_BENCH_ROWS  rows to generate (default 20,000,000)
// The benchmarks depend on each other and run in the order declared.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "bench_support.hpp"
#include "commands/imports.hpp"
#include "database/connection.hpp"

namespace {

using namespace vantrel;

// Resident and peak resident memory of this process, in bytes.
std::size_t status_bytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::stoull(line.substr(std::string(field).size())) * 1024;
    return 0;
}

// Starts a step: gives freed memory back, resets the high-water mark to what is resident now.
std::size_t begin_step() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return status_bytes("VmRSS:");
}

void end_step(benchmark::State& state, std::size_t base) {
    const double peak = static_cast<double>(status_bytes("VmHWM:"));
    state.counters["base_MB"] = static_cast<double>(base) / 1e6;
    state.counters["peak_above_base_MB"] = (peak - static_cast<double>(base)) / 1e6;
}

struct Setup {
    bench::TempFolder dir;
    std::string csv = (dir / "large.csv").string();
    std::size_t csv_bytes = 0;
    std::size_t rows = 20'000'000;
    std::unique_ptr<DatabaseConnection> db;
    std::string import_id;
    double stored_text = 0;

    Setup() {
        if (const char* n = std::getenv("VANTREL_BENCH_ROWS")) rows = std::stoull(n);
        // A day of ten years, one of ten clients, an amount in cents: rows distinct, as a ledger's
        // are (3652 days and 100,000 amounts repeat together only after 91 million rows).
        std::FILE* f = std::fopen(csv.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write the CSV");
        std::string block = "Date,Client,Amount\n";
        const std::chrono::sys_days first = std::chrono::year{2015} / 1 / 1;
        for (std::size_t i = 0; i < rows; ++i) {
            const std::chrono::year_month_day day{first + std::chrono::days(i % 3652)};
            const std::size_t cents = (i * 7919) % 100'000;
            fmt::format_to(std::back_inserter(block), "{}-{}-{},C{},{}.{:02}\n", static_cast<int>(day.year()),
                           static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()), i % 10, cents / 100,
                           cents % 100);
            if (block.size() > (1u << 20)) {
                std::fwrite(block.data(), 1, block.size(), f);
                csv_bytes += block.size();
                block.clear();
            }
        }
        std::fwrite(block.data(), 1, block.size(), f);
        csv_bytes += block.size();
        std::fclose(f);
        db = std::make_unique<DatabaseConnection>(bench::open_or_throw(dir / "vantrel.db"));
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void import_csv(benchmark::State& state) {
    auto& s = setup();
    const std::size_t base = begin_step();
    for (auto _ : state) {
        auto preview = import_file(s.csv, *s.db);
        if (!preview) {
            state.SkipWithError(preview.error().text.c_str());
            return;
        }
        s.import_id = preview->id;
    }
    end_step(state, base);
    auto guard = s.db->lock();
    s.stored_text = static_cast<double>(
        *(*guard)->query_value<std::int64_t>("SELECT length(CAST(raw_data AS BLOB)) FROM imports WHERE id = ?1", s.import_id));
    state.counters["csv_MB"] = static_cast<double>(s.csv_bytes) / 1e6;
    state.counters["rows"] = static_cast<double>(s.rows);
    state.counters["stored_text_MB"] = s.stored_text / 1e6;
}

template <class Step>
void run_step(benchmark::State& state, Step step) {
    auto& s = setup();
    if (s.import_id.empty()) {
        state.SkipWithError("the import did not run");
        return;
    }
    const std::size_t base = begin_step();
    for (auto _ : state) {
        if (auto error = step(s); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    end_step(state, base);
    state.counters["stored_text_MB"] = s.stored_text / 1e6;
}

void preview(benchmark::State& state) {
    run_step(state, [](Setup& s) {
        auto p = get_import_preview(s.import_id, *s.db);
        return p ? (p->sample_rows.size() == 5 ? "" : "no sample") : p.error().text;
    });
}

void detection(benchmark::State& state) {
    run_step(state, [](Setup& s) {
        auto d = detect_columns(s.import_id, *s.db);
        return d ? (d->size() == 3 ? "" : "no columns") : d.error().text;
    });
}

void normalization(benchmark::State& state) {
    run_step(state, [&state](Setup& s) -> std::string {
        auto r = normalize_import(s.import_id, {{"Date", "date"}, {"Client", "customer"}, {"Amount", "amount"}}, *s.db);
        if (!r) return r.error().text;
        state.counters["transactions"] = r->transactions_created;
        return "";
    });
    state.counters["peak_per_stored_text"] = state.counters["peak_above_base_MB"] * 1e6 / setup().stored_text;
}

}  // namespace

BENCHMARK(import_csv)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(preview)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(detection)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(normalization)->Unit(benchmark::kMillisecond)->Iterations(1);
