// Replays the fuzzing corpus (fuzz/corpus) through both readers: every input either reads into a
// rectangular table or fails with a text, in whatever blocks its bytes arrive.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "database_test_support.hpp"
#include "import/csv_reader.hpp"
#include "import/header_row.hpp"
#include "import/workbook_reader.hpp"

namespace vantrel::import {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(VANTREL_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus";

class RectangleSink final : public TableSink {
public:
    bool on_headers(std::span<const std::string_view> headers) override {
        width = headers.size();
        rows = 0;
        return true;
    }
    bool on_row(std::span<const std::string_view> cells) override {
        EXPECT_EQ(cells.size(), width);
        ++rows;
        return true;
    }
    std::size_t width = 0, rows = 0;
};

std::string read_all(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(FuzzCorpus, CsvInputsReadOrFailCleanly) {
    std::size_t inputs = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus / "csv")) {
        const std::string bytes = read_all(entry.path());
        RectangleSink whole, split;
        const auto a = read_csv_bytes(bytes, whole);
        const auto b = read_csv_bytes(bytes, split, 3);
        EXPECT_EQ(a.error, b.error) << entry.path();
        EXPECT_EQ(whole.rows, split.rows) << entry.path();
        if (a.ok()) {
            EXPECT_GT(whole.width, 0u) << entry.path();
        }
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}

// Through the header finder as an import reads them: the same answer in any blocks, a rectangle
// whose column names are all different.
TEST(FuzzCorpus, HeaderInputsReadOrFailCleanly) {
    std::size_t inputs = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus / "header")) {
        const std::string bytes = read_all(entry.path());
        TableCollector whole_out, split_out;
        HeaderFinder whole(whole_out), split(split_out);
        const auto a = read_csv_bytes(bytes, whole);
        const auto b = read_csv_bytes(bytes, split, 3);
        EXPECT_EQ(a.error, b.error) << entry.path();
        EXPECT_EQ(whole_out.table.headers, split_out.table.headers) << entry.path();
        EXPECT_EQ(whole_out.table.rows, split_out.table.rows) << entry.path();
        if (a.ok()) {
            const auto& headers = whole_out.table.headers;
            EXPECT_EQ(std::set<std::string>(headers.begin(), headers.end()).size(), headers.size()) << entry.path();
            for (const auto& row : whole_out.table.rows) EXPECT_EQ(row.size(), headers.size()) << entry.path();
        }
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}

TEST(FuzzCorpus, WorkbookInputsReadOrFailCleanly) {
    dbtest::TempDir dir;
    WorkbookLimits limits;
    limits.max_member_bytes = 8u << 20;
    limits.max_sheet_bytes = 8u << 20;
    std::size_t inputs = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus / "workbook")) {
        // Without an extension the reader tries both formats on every input.
        const fs::path copy = dir / ("input" + std::to_string(inputs));
        fs::copy_file(entry.path(), copy);
        RectangleSink sink;
        const auto status = read_excel_file(copy.string(), sink, limits);
        if (status.ok()) {
            EXPECT_GT(sink.width, 0u) << entry.path();
        } else {
            EXPECT_FALSE(status.error.empty());
        }
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}

}  // namespace
}  // namespace vantrel::import
