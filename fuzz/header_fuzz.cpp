// Any bytes as a CSV file through the header finder, whole and in small blocks, and every cell it
// hands on through the date and amount readers. Both reads must agree; the table is a rectangle
// with unique column names; a date is a day of the calendar as "%Y-%m-%d"; an amount is finite
// and within the amount limit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/csv_reader.hpp"
#include "import/header_row.hpp"

namespace {

using namespace vantrel::import;

void check_date(const std::optional<std::string>& date) {
    if (!date) return;
    const std::string& d = *date;
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') std::abort();
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (d[i] < '0' || d[i] > '9') std::abort();
    const int month = (d[5] - '0') * 10 + (d[6] - '0'), day = (d[8] - '0') * 10 + (d[9] - '0');
    if (month < 1 || month > 12 || day < 1 || day > 31) std::abort();
}

void check_cell(std::string_view cell) {
    check_date(normalize_date(cell, DateOrder::day_first));
    check_date(normalize_date(cell, DateOrder::month_first));
    check_date(serial_day_date(cell));
    (void)date_order_matters(cell);
    if (const auto amount = parse_amount(cell); amount && (!std::isfinite(*amount) || std::fabs(*amount) > kMaxAmount))
        std::abort();
    if (const auto plain = without_thousands_separators(cell); plain && plain->find(',') != std::string::npos)
        std::abort();
    (void)is_number_like(cell);
    (void)cell_kind(cell);
}

class CheckingSink final : public TableSink {
public:
    bool on_headers(std::span<const std::string_view> headers) override {
        width = headers.size();
        rows = 0;
        // The header finder names every column, and each name once.
        const std::set<std::string_view> names(headers.begin(), headers.end());
        if (names.size() != headers.size() || names.contains("")) std::abort();
        for (auto h : headers) check_cell(h);
        return true;
    }
    bool on_row(std::span<const std::string_view> cells) override {
        if (cells.size() != width) std::abort();
        ++rows;
        // The first rows are read cell by cell; beyond them only their count matters.
        if (rows <= 64)
            for (auto c : cells) check_cell(c);
        return true;
    }
    std::size_t width = 0, rows = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckingSink whole_out, split_out;
    HeaderFinder whole(whole_out), split(split_out);
    const auto a = read_csv_bytes(bytes, whole);
    const auto b = read_csv_bytes(bytes, split, 7);
    if (a.error != b.error || whole_out.rows != split_out.rows || whole_out.width != split_out.width) std::abort();
    if (a.ok() && !whole.finish()) std::abort();  // the reader has ended the table already
    // The whole input as one cell too, the way a quoted field could hold it.
    if (size <= 4096) check_cell(bytes);
    return 0;
}
