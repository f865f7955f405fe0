// The import readers on large generated files (bench/import_compare.sh makes them and runs this
// beside Python's csv module and openpyxl). The files' folder comes from VANTREL_BENCH_DATA.
//   *_reader: the reader alone into a sink that only counts cells.
//   *_import: the whole import_file command into a database file (JSON text and the INSERT).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/imports.hpp"
#include "database/open.hpp"
#include "import/csv_reader.hpp"
#include "import/workbook_reader.hpp"

namespace {

namespace fs = std::filesystem;

// Returns an empty string when the variable is unset, which both runners treat like a missing
// file: the benchmark is skipped with a message instead of failing.
std::string data_file(const char* name) {
    const char* dir = std::getenv("VANTREL_BENCH_DATA");
    return dir ? (fs::path(dir) / name).string() : std::string();
}

class CountingSink final : public vantrel::import::TableSink {
public:
    bool on_headers(std::span<const std::string_view> headers) override {
        // Assigns where on_row adds, so the count restarts at the header row. Header cells count
        // as cells but their text is left out of bytes: 3 headers and 2 rows of 3 give 9 cells.
        cells = headers.size();
        bytes = 0;
        return true;
    }
    bool on_row(std::span<const std::string_view> row) override {
        cells += row.size();
        for (auto c : row) bytes += c.size();
        return true;
    }
    std::size_t cells = 0, bytes = 0;
};

// `read` takes the path and a sink and returns a status with ok() and error. The checks before the
// loop and the rates after it are outside the timed part.
template <class Read>
void run_reader(benchmark::State& state, const std::string& path, Read read) {
    if (path.empty() || !fs::exists(path)) {
        state.SkipWithError("set VANTREL_BENCH_DATA to the folder bench/import_compare.sh fills");
        return;
    }
    std::size_t cells = 0;
    for (auto _ : state) {
        // A new sink for each pass, so `cells` ends as the count of one pass and can be multiplied
        // by the iterations below.
        CountingSink sink;
        const auto status = read(path, sink);
        if (!status.ok()) {
            state.SkipWithError(status.error.c_str());
            return;
        }
        cells = sink.cells;
        benchmark::DoNotOptimize(sink.bytes);
    }
    // The rate is over the file's size on disk. An xlsx is a compressed zip, so its bytes per
    // second do not compare directly with the CSV's.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cells));
}

void csv_reader(benchmark::State& state) {
    run_reader(state, data_file("large.csv"),
               [](const std::string& p, CountingSink& s) { return vantrel::import::read_csv_file(p, s); });
}
void xlsx_reader(benchmark::State& state) {
    run_reader(state, data_file("large.xlsx"),
               [](const std::string& p, CountingSink& s) { return vantrel::import::read_excel_file(p, s); });
}

void run_import(benchmark::State& state, const std::string& path) {
    if (path.empty() || !fs::exists(path)) {
        state.SkipWithError("set VANTREL_BENCH_DATA to the folder bench/import_compare.sh fills");
        return;
    }
    // getenv cannot return null here: without the variable `path` is empty and the function has
    // already returned.
    const fs::path db_path = fs::path(std::getenv("VANTREL_BENCH_DATA")) / "bench.db";
    // Both import benchmarks use this one path, so the second would otherwise open the first's
    // database. Removing a file that does not exist is no error.
    fs::remove(db_path);
    auto opened = vantrel::open_database_connection(db_path);
    if (!opened) {
        state.SkipWithError("cannot open the database");
        return;
    }
    auto db = std::make_shared<vantrel::DatabaseConnection>(std::move(*opened));
    for (auto _ : state) {
        auto preview = vantrel::import_file(path, *db);
        if (!preview) {
            state.SkipWithError(preview.error().text.c_str());
            return;
        }
        benchmark::DoNotOptimize(preview->row_count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

void csv_import(benchmark::State& state) { run_import(state, data_file("large.csv")); }
void xlsx_import(benchmark::State& state) { run_import(state, data_file("large.xlsx")); }

}  // namespace

BENCHMARK(csv_reader)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(xlsx_reader)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// One iteration, because the database is made before the loop: further passes would import into a
// file that already holds the earlier ones.
BENCHMARK(csv_import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(xlsx_import)->Unit(benchmark::kMillisecond)->Iterations(1);
