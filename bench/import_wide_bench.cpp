// Small files shaped to make an import slow or huge (bench/make_wide_import_files.py writes them;
// bench/import_wide.sh makes them and runs this). Each is read as an import reads it: the reader,
// the header finder and the stored table's JSON text. The files' folder comes from
// VANTREL_BENCH_DATA. Each benchmark reports its time and its peak memory above what the process
// held when it began (the kernel's high-water mark is reset first).
// Goal: every file read, or refused, within one second and 100 MB.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "import/csv_reader.hpp"
#include "import/header_row.hpp"
#include "import/table_json.hpp"
#include "import/workbook_reader.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vantrel::import;

std::size_t status_bytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::stoull(line.substr(std::string(field).size())) * 1024;
    return 0;
}

// `refusal`: the start of the error the file must be refused with; empty when it must read.
void read_file(benchmark::State& state, const char* name, std::string_view refusal = {}) {
    const char* dir = std::getenv("VANTREL_BENCH_DATA");
    const std::string path = dir ? (fs::path(dir) / name).string() : std::string();
    if (path.empty() || !fs::exists(path)) {
        state.SkipWithError("set VANTREL_BENCH_DATA to the folder bench/import_wide.sh fills");
        return;
    }
    const bool workbook = path.ends_with(".xlsx");
    double peak = 0;
    std::int64_t columns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double base = static_cast<double>(status_bytes("VmRSS:"));
        state.ResumeTiming();
        TableJsonWriter table;
        HeaderFinder header(table);
        const ReadStatus status = workbook ? read_excel_file(path, header) : read_csv_file(path, header);
        state.PauseTiming();
        peak = std::max(peak, static_cast<double>(status_bytes("VmHWM:")) - base);
        if (refusal.empty() ? !status.ok() : !status.error.starts_with(refusal)) {
            state.SkipWithError(("unexpected answer: " + status.error).c_str());
            return;
        }
        columns = static_cast<std::int64_t>(table.headers().size());
        state.ResumeTiming();
    }
    state.counters["peak_above_base_MB"] = peak / 1e6;
    state.counters["columns"] = static_cast<double>(columns);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

void wide_dates_csv(benchmark::State& state) { read_file(state, "wide_dates.csv"); }
void wide_padded_csv(benchmark::State& state) { read_file(state, "wide_padded.csv"); }
void wide_names_csv(benchmark::State& state) { read_file(state, "wide_names.csv"); }
void wide_dates_xlsx(benchmark::State& state) { read_file(state, "wide_dates.xlsx"); }
void sheet_list_xlsx(benchmark::State& state) {
    read_file(state, "sheet_list.xlsx", "Failed to open Excel file: the workbook lists more than");
}
void relationships_xlsx(benchmark::State& state) {
    read_file(state, "relationships.xlsx", "Failed to open Excel file: the workbook lists more than");
}
void styles_formats_xlsx(benchmark::State& state) { read_file(state, "styles_formats.xlsx"); }
void styles_list_xlsx(benchmark::State& state) {
    read_file(state, "styles_list.xlsx", "Failed to read sheet 'Sheet1': the workbook lists more than");
}

void format_code_xlsx(benchmark::State& state) {
    read_file(state, "format_code.xlsx", "Failed to read sheet 'Sheet1': the workbook lists a number format longer");
}
void format_codes_xlsx(benchmark::State& state) {
    read_file(state, "format_codes.xlsx", "Failed to read sheet 'Sheet1': the workbook lists a number format longer");
}
void format_codes_at_limit_xlsx(benchmark::State& state) { read_file(state, "format_codes_at_limit.xlsx"); }

}  // namespace

BENCHMARK(wide_dates_csv)->Unit(benchmark::kMillisecond);
BENCHMARK(wide_padded_csv)->Unit(benchmark::kMillisecond);
BENCHMARK(wide_names_csv)->Unit(benchmark::kMillisecond);
BENCHMARK(wide_dates_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(sheet_list_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(relationships_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(styles_formats_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(styles_list_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(format_code_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(format_codes_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(format_codes_at_limit_xlsx)->Unit(benchmark::kMillisecond);
