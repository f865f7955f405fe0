// Any bytes through the CSV reader, whole and in small blocks: both must agree, and every row the
// reader hands on is as wide as the headers and valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "import/csv_reader.hpp"
#include "import/table_json.hpp"
#include "utf8.hpp"

namespace {

class CheckingSink final : public vantrel::import::TableSink {
public:
    bool on_headers(std::span<const std::string_view> headers) override {
        width = headers.size();
        check(headers);
        return true;
    }
    bool on_row(std::span<const std::string_view> cells) override {
        if (cells.size() != width) std::abort();
        check(cells);
        ++rows;
        return true;
    }
    void check(std::span<const std::string_view> cells) {
        for (auto c : cells)
            if (!vantrel::is_valid_utf8(c)) std::abort();
    }
    std::size_t width = 0, rows = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckingSink whole, split;
    const auto a = vantrel::import::read_csv_bytes(bytes, whole);
    const auto b = vantrel::import::read_csv_bytes(bytes, split, 7);
    if (a.error != b.error || whole.rows != split.rows) std::abort();
    vantrel::import::TableJsonWriter json;
    (void)vantrel::import::read_csv_bytes(bytes, json);
    return 0;
}
