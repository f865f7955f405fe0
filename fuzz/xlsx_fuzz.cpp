// Any bytes as an .xlsx file: the zip and XML path alone, in process (the legacy path, which runs
// in a child process per file, is slow to fuzz and has its own target).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "import/table.hpp"
#include "import/workbook_reader.hpp"

namespace {

class CheckingSink final : public vantrel::import::TableSink {
public:
    bool on_headers(std::span<const std::string_view> headers) override {
        width = headers.size();
        return width > 0;
    }
    bool on_row(std::span<const std::string_view> cells) override {
        if (cells.size() != width) std::abort();
        cells_seen += cells.size();
        return cells_seen < 4'000'000;  // stands in for the import's JSON size limit
    }
    std::string error() const override { return "too many cells"; }
    std::size_t width = 0, cells_seen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/dev/shm/vantrel-fuzz-" + std::to_string(getpid()) + ".xlsx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    vantrel::import::WorkbookLimits limits;
    limits.max_member_bytes = 8u << 20;
    limits.max_sheet_bytes = 8u << 20;
    CheckingSink sink;
    (void)vantrel::import::read_excel_file(path, sink, limits);
    return 0;
}
