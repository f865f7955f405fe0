// `import_file` through the command router (as the page calls it) and through vantrel-invoke:
// the extension rule, the stored row, the preview, and that a failing file stores nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_test_support.hpp"
#include "commands/imports.hpp"
#include "credential_test_support.hpp"
#include "database_test_support.hpp"

namespace vantrel {
namespace {

using json = nlohmann::json;

std::string fixture(const std::string& name) { return std::string(VANTREL_TEST_FIXTURES) + "/imports/" + name; }

std::string path_arg(const std::string& path) { return json{{"filePath", path}}.dump(); }

struct Imports : ::testing::Test {
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>()};

    std::int64_t stored() { return h.count("SELECT COUNT(*) FROM imports"); }
};

TEST_F(Imports, CsvIsStoredWholeAndAnsweredWithItsPreview) {
    const auto reply = h.call("import_file", path_arg(fixture("many_rows.csv")));
    ASSERT_TRUE(reply) << reply.error();
    const json preview = json::parse(*reply);

    // Keys in declaration order, the first five rows, never normalised.
    std::vector<std::string> keys;
    for (auto it = preview.begin(); it != preview.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(reply->substr(0, 7), R"({"id":")");
    EXPECT_TRUE(std::regex_match(preview["id"].get<std::string>(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(preview["filename"], "many_rows.csv");
    EXPECT_EQ(preview["row_count"], 250);
    EXPECT_EQ(preview["column_names"], json::parse(R"(["n","square"])"));
    EXPECT_EQ(preview["sample_rows"], json::parse(R"([["0","0"],["1","1"],["2","4"],["3","9"],["4","16"]])"));
    EXPECT_EQ(preview["normalized"], false);
    const std::string tail = R"(,"row_count":250,"column_names":["n","square"],"sample_rows":[["0","0"],["1","1"],)"
                             R"(["2","4"],["3","9"],["4","16"]],"normalized":false})";
    EXPECT_TRUE(reply->ends_with(tail)) << *reply;

    // The stored row: both JSON columns compact, the same time twice, normalized left at 0.
    auto guard = h.db->lock();
    ASSERT_TRUE(guard);
    const std::string id = preview["id"];
    auto row = (*guard)->query_row(
        "SELECT filename, upload_date, created_at, row_count, column_names, raw_data, normalized FROM imports "
        "WHERE id = ?1",
        [](Row& r) {
            std::vector<std::string> out;
            for (int i : {0, 1, 2, 4, 5}) out.push_back(r.get<std::string>(i));
            out.push_back(std::to_string(r.get<std::int64_t>(3)));
            out.push_back(std::to_string(r.get<std::int64_t>(6)));
            return out;
        },
        id);
    ASSERT_TRUE(row) << row.error().text();
    const auto& v = *row;
    EXPECT_EQ(v[0], "many_rows.csv");
    EXPECT_EQ(v[1], preview["upload_date"]);
    EXPECT_EQ(v[2], v[1]);
    EXPECT_TRUE(std::regex_match(v[1], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00)"))) << v[1];
    EXPECT_EQ(v[3], R"(["n","square"])");
    const json rows = json::parse(v[4]);
    ASSERT_EQ(rows.size(), 250u);
    EXPECT_EQ(rows[249], json::parse(R"(["249","62001"])"));
    EXPECT_EQ(v[4].find(' '), std::string::npos);
    EXPECT_EQ(v[5], "250");
    EXPECT_EQ(v[6], "0");
}

struct ExtensionCase {
    std::string file;     // fixture name, or a path that does not exist
    std::string outcome;  // "ok:<stored filename>" or the exact error text
};

TEST_F(Imports, ExtensionDecidesTheReaderBeforeAnythingIsRead) {
    dbtest::TempDir dir;
    const std::vector<ExtensionCase> cases = {
        {fixture("Sales.CSV"), "ok:Sales.CSV"},
        {fixture("Report.XLSX"), "ok:Report.XLSX"},
        {fixture("Ledger.XLS"), "ok:Ledger.XLS"},
        {fixture("ledger.xls"), "ok:ledger.xls"},
        {(dir / "book.xlsm").string(), "Unsupported file type: .xlsm. Use CSV or Excel files."},
        {(dir / "book.ods").string(), "Unsupported file type: .ods. Use CSV or Excel files."},
        {(dir / "notes.TXT").string(), "Unsupported file type: .txt. Use CSV or Excel files."},
        {(dir / "data").string(), "Unsupported file type: .. Use CSV or Excel files."},
        {fixture(".csv"), "Unsupported file type: .. Use CSV or Excel files."},
        {(dir / "Öffnen.ÄBÇ").string(), "Unsupported file type: .äbç. Use CSV or Excel files."},
        {(dir / "ΣΧΕΔΙΟ.ΦΎΛΛΟ").string(), "Unsupported file type: .φύλλο. Use CSV or Excel files."},
        {(dir / "archive.tar.gz").string(), "Unsupported file type: .gz. Use CSV or Excel files."},
        {(dir / "missing.csv").string(), "Failed to read CSV file: No such file or directory"},
        {fixture("really_xlsx.xls"), "Failed to open Excel file: not a legacy workbook (invalid compound file signature)"},
    };
    std::int64_t expected_rows = 0;
    for (const auto& c : cases) {
        const auto reply = h.call("import_file", path_arg(c.file));
        if (c.outcome.starts_with("ok:")) {
            ASSERT_TRUE(reply) << c.file << ": " << reply.error();
            EXPECT_EQ(json::parse(*reply)["filename"], c.outcome.substr(3)) << c.file;
            ++expected_rows;
        } else {
            ASSERT_FALSE(reply) << c.file;
            EXPECT_EQ(reply.error(), c.outcome) << c.file;
        }
        EXPECT_EQ(stored(), expected_rows) << c.file;
    }
}

TEST_F(Imports, AFailingFileStoresNothing) {
    for (const char* name : {"ragged_more.csv", "latin1.csv", "header_only.csv", "bad_shared_index.xlsx",
                             "entities.xlsx", "truncated.xlsx", "blank_headers.xlsx"}) {
        const auto reply = h.call("import_file", path_arg(fixture(name)));
        EXPECT_FALSE(reply) << name;
    }
    EXPECT_EQ(stored(), 0);
}

TEST_F(Imports, SameFileTwiceMakesTwoImports) {
    const auto first = h.call("import_file", path_arg(fixture("basic.csv")));
    const auto second = h.call("import_file", path_arg(fixture("basic.csv")));
    ASSERT_TRUE(first && second);
    EXPECT_NE(json::parse(*first)["id"], json::parse(*second)["id"]);
    EXPECT_EQ(stored(), 2);
}

TEST_F(Imports, DatabaseRefusalIsReportedWithItsContext) {
    h.exec("CREATE TRIGGER refuse BEFORE INSERT ON imports BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
    const auto reply = h.call("import_file", path_arg(fixture("basic.csv")));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "Failed to store import: disk says no");
}

TEST_F(Imports, MissingArgumentIsRefusedBeforeTheBody) {
    const auto reply = h.call("import_file", "{}");
    ASSERT_FALSE(reply);
    EXPECT_NE(reply.error().find("filePath"), std::string::npos) << reply.error();
}

TEST(ImportPaths, ExtensionAndStoredName) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        // path, lower-cased extension, stored file name
        {"/home/o/Sales.CSV", "csv", "Sales.CSV"},
        {"relative.xlsx", "xlsx", "relative.xlsx"},
        {"/a/archive.tar.GZ", "gz", "archive.tar.GZ"},
        {"/a/.csv", "", ".csv"},
        {"/a/data", "", "data"},
        {"/a.d/file", "", "file"},
        {"/a/trailing.", "", "trailing."},
        {"/a/x.\xff", "", "unknown"},
        {"/a/\xff.csv", "csv", "unknown"},
        {"/", "", "unknown"},
        {"", "", "unknown"},
    };
    for (const auto& [path, extension, name] : cases) {
        EXPECT_EQ(import_extension(path), extension) << path;
        EXPECT_EQ(import_filename(path), name) << path;
    }
}

// The headless tool runs the same commands line by line against a real database file.
TEST(ImportsInvoke, VantrelInvokeImportsAndRefuses) {
    dbtest::TempDir dir;
    const auto input = dir / "requests.jsonl";
    const auto output = dir / "replies.jsonl";
    {
        std::ofstream f(input);
        for (const char* name : {"quoted.csv", "kinds.xlsx", "ragged_less.csv", "offset.xlsx", "notes.txt"})
            f << json{{"cmd", "import_file"}, {"args", {{"filePath", fixture(name)}}}}.dump() << "\n";
    }
    const std::string command =
        fmt::format("env HOME='{0}' XDG_DATA_HOME='{0}/data' '{1}' < '{2}' > '{3}' 2>/dev/null", dir.path().string(),
                    VANTREL_BINARY_DIR "/vantrel-invoke", input.string(), output.string());
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<json> replies;
    {
        std::ifstream f(output);
        for (std::string line; std::getline(f, line);) replies.push_back(json::parse(line));
    }
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0]["value"]["sample_rows"], json::parse(R"([["Smith, J","said \"hi\"\nthen left"],["","plain"]])"));
    EXPECT_EQ(replies[1]["value"]["column_names"], json::parse(R"(["name","amount","kind","flag","err"])"));
    EXPECT_EQ(replies[1]["value"]["sample_rows"][1], json::parse(R"(["-12","45292","45292.5","false","Div0"])"));
    EXPECT_EQ(replies[2]["ok"], false);
    EXPECT_EQ(replies[2]["error"],
              "Failed to read CSV row: CSV error: record 2 (line: 3, byte: 8): found record with 1 fields, but the "
              "previous record has 2 fields");
    EXPECT_EQ(replies[3]["value"]["row_count"], 2);
    EXPECT_EQ(replies[4]["error"], "Unsupported file type: .txt. Use CSV or Excel files.");
}

}  // namespace
}  // namespace vantrel
