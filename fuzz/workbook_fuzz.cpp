// Any bytes as a workbook file. The path has no extension, so the reader tries the legacy format
// and then xlsx: both parsers see every input. Limits are small so that a bomb shows as a refusal
// rather than as the fuzzer's own out-of-memory report.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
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
        // Like the import's own JSON limit: a sparse sheet can widen into far more cells than it
        // stores, and the writer stops it at a size; here a count stands in for that.
        cells_seen += cells.size();
        return cells_seen < 4'000'000;
    }
    std::string error() const override { return "too many cells"; }
    std::size_t width = 0, cells_seen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("workbook", 0);
    if (fd < 0) return 0;
    if (write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    vantrel::import::WorkbookLimits limits;
    limits.max_member_bytes = 8u << 20;
    limits.max_sheet_bytes = 8u << 20;
    CheckingSink sink;
    (void)vantrel::import::read_excel_file(path, sink, limits);
    close(fd);
    return 0;
}
