// `import_file` through the command router (as the page calls it) and through vantrel-invoke:
// the extension rule, the stored row, the preview, and that a failing file stores nothing.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <list>
#include <thread>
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
#include "import/table.hpp"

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
                             R"(["2","4"],["3","9"],["4","16"]],"normalized":false,"date_columns":[],"sheet":null,"other_sheets_with_rows":0})";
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
    // A kind spelt other than in lower case is read by the first kind that opens it, so an xlsx
    // workbook named .XLS reads while one named .xls fails; a workbook kind the
    // import does not list is refused though it holds an xlsx.
    std::filesystem::copy_file(fixture("really_xlsx.xls"), dir / "Really.XLS");
    std::filesystem::copy_file(fixture("kinds.xlsx"), dir / "kinds.XLSM");
    const std::vector<ExtensionCase> cases = {
        {(dir / "Really.XLS").string(), "ok:Really.XLS"},
        {(dir / "kinds.XLSM").string(), "Unsupported file type: .xlsm. Use CSV or Excel files."},
        {fixture("Sales.CSV"), "ok:Sales.CSV"},
        // Delimited text named as accounting packages name it.
        {fixture("business/tabbed_export.txt"), "ok:tabbed_export.txt"},
        {fixture("Report.XLSX"), "ok:Report.XLSX"},
        {fixture("Ledger.XLS"), "ok:Ledger.XLS"},
        {fixture("ledger.xls"), "ok:ledger.xls"},
        {(dir / "book.xlsm").string(), "Unsupported file type: .xlsm. Use CSV or Excel files."},
        {(dir / "book.ods").string(), "Unsupported file type: .ods. Use CSV or Excel files."},
        {(dir / "notes.PDF").string(), "Unsupported file type: .pdf. Use CSV or Excel files."},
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

// A workbook written part by part, holding one sheet and, when given, a shared-strings table.
void write_xlsx(const std::filesystem::path& path, const std::string& sheet_data, const std::string& shared = "") {
    const std::string ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::list<std::string> parts;  // the archive reads them when it is closed
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    auto add = [&](const char* name, std::string text) {
        const std::string& kept = parts.emplace_back(std::move(text));
        zip_source_t* source = zip_source_buffer(zip, kept.data(), kept.size(), 0);
        ASSERT_GE(zip_file_add(zip, name, source, ZIP_FL_OVERWRITE), 0);
    };
    add("xl/workbook.xml", "<workbook " + ns + R"( xmlns:r=")" + rel +
                               R"("><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    add("xl/_rels/workbook.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")" + rel + R"(worksheet" Target="worksheets/sheet1.xml"/>)" +
            (shared.empty() ? "" : R"(<Relationship Id="rId2" Type=")" + rel + R"(sharedStrings" Target="sharedStrings.xml"/>)") +
            "</Relationships>");
    add("xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + sheet_data + "</sheetData></worksheet>");
    if (!shared.empty()) add("xl/sharedStrings.xml", "<sst " + ns + ">" + shared + "</sst>");
    ASSERT_EQ(zip_close(zip), 0);
}

std::string inline_cell(const std::string& ref, const std::string& text) {
    return R"(<c r=")" + ref + R"(" t="inlineStr"><is><t>)" + text + "</t></is></c>";
}

// Each limit: a file just within it is stored, a file just beyond it is refused with its text and
// nothing is stored.
TEST_F(Imports, FilesBeyondTheImportLimitsAreRefused) {
    using import::kMaxCellBytes;
    using import::kMaxColumns;
    using import::kMaxRowBytes;
    dbtest::TempDir dir;
    const std::string cell(kMaxCellBytes, 'x');
    auto columns = [](std::size_t n) {
        std::string line;
        for (std::size_t i = 0; i < n; ++i) line += (i ? ",c" : "c") + std::to_string(i);
        return line + "\n";
    };
    std::string wide_row;  // more text than a row may hold, in cells that each may be stored
    for (std::size_t i = 0; i <= kMaxRowBytes / kMaxCellBytes; ++i) wide_row += (i ? "," : "") + cell;
    std::string wide_header;
    for (std::size_t i = 0; i <= kMaxRowBytes / kMaxCellBytes; ++i) wide_header += (i ? ",h" : "h") + std::to_string(i);

    struct Case {
        std::string name, content, outcome;  // outcome: "ok" or the exact error text
    };
    const std::vector<Case> csv = {
        {"cell_at_limit.csv", "a\n" + cell + "\n", "ok"},
        {"cell_beyond.csv", "a\n" + cell + "y\n",
         "Line 2 holds a cell of more than 131072 bytes, more than an import reads."},
        {"quoted_cell_beyond.csv", "a,b\n1,\"" + cell + "\"\"\"\n",
         "A quote (\") opens a field on line 2 and is not closed within 131072 bytes, so the lines after it "
         "cannot be read. Open the file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and "
         "import the new file."},
        {"header_beyond.csv", cell + "y\n1\n",
         "Line 1 holds a cell of more than 131072 bytes, more than an import reads."},
        {"columns_at_limit.csv", columns(kMaxColumns) + std::string(kMaxColumns - 1, ',') + "\n", "ok"},
        {"columns_beyond.csv", columns(kMaxColumns + 1) + std::string(kMaxColumns, ',') + "\n",
         "Line 1 has more than 16384 columns, more than an import reads."},
        {"row_beyond.csv", wide_header + "\n" + wide_row + "\n",
         "Line 2 holds more than 16777216 bytes, more than an import reads."},
    };
    std::int64_t expected = 0;
    for (const auto& c : csv) {
        std::ofstream(dir / c.name, std::ios::binary) << c.content;
        const auto reply = h.call("import_file", path_arg((dir / c.name).string()));
        if (c.outcome == "ok") {
            EXPECT_TRUE(reply) << c.name << ": " << reply.error();
            ++expected;
        } else {
            EXPECT_EQ(reply ? "stored" : reply.error(), c.outcome) << c.name;
        }
        EXPECT_EQ(stored(), expected) << c.name;
    }

    // Workbooks: an inline cell and a shared string past the cell limit. A shared string is
    // refused as it is read, whether or not a cell uses it.
    write_xlsx(dir / "inline_at_limit.xlsx", "<row r=\"1\">" + inline_cell("A1", "a") + "</row><row r=\"2\">" +
                                               inline_cell("A2", cell) + "</row>");
    write_xlsx(dir / "inline_beyond.xlsx", "<row r=\"1\">" + inline_cell("A1", "a") + "</row><row r=\"2\">" +
                                             inline_cell("B2", cell + "y") + "</row>");
    write_xlsx(dir / "shared_beyond.xlsx",
               R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2"><v>1</v></c></row>)",
               "<si><t>a</t></si><si><t>" + cell + "y</t></si>");
    const std::vector<std::pair<std::string, std::string>> workbooks = {
        {"inline_at_limit.xlsx", "ok"},
        {"inline_beyond.xlsx", "Failed to read sheet 'Sheet1': cell B2 holds more than 131072 bytes"},
        {"shared_beyond.xlsx", "Failed to read sheet 'Sheet1': shared string 1 holds more than 131072 bytes"},
    };
    for (const auto& [name, outcome] : workbooks) {
        const auto reply = h.call("import_file", path_arg((dir / name).string()));
        if (outcome == "ok") {
            EXPECT_TRUE(reply) << name << ": " << reply.error();
            ++expected;
        } else {
            EXPECT_EQ(reply ? "stored" : reply.error(), outcome) << name;
        }
        EXPECT_EQ(stored(), expected) << name;
    }
}

// A named pipe (or a device, or a folder) under an importable name is refused at once: opening
// it must not wait for a writer. The import runs on its own thread so that a regression shows as
// a failure rather than a hung suite; the wait ends on the import's answer.
TEST_F(Imports, AnythingButARegularFileIsRefusedWithoutWaiting) {
    dbtest::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    for (const char* name : {"pipe.xlsx", "pipe.xls", "pipe.XLSX"}) std::filesystem::create_hard_link(dir / "pipe.csv", dir / name);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.csv");
    std::filesystem::create_directory(dir / "folder.xlsx");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pipe.csv", "Failed to read CSV file: not a regular file"},
        {"pipe.xlsx", "Failed to open Excel file: not a regular file"},
        {"pipe.xls", "Failed to open Excel file: not a regular file"},
        {"pipe.XLSX", "Failed to open Excel file: not a regular file"},
        {"zero.csv", "Failed to read CSV file: not a regular file"},
        {"folder.xlsx", "Failed to open Excel file: not a regular file"},
    };
    for (const auto& [name, text] : cases) {
        const std::string path = (dir / name).string();
        std::promise<std::expected<std::string, std::string>> answered;
        auto answer = answered.get_future();
        std::thread importer([&] { answered.set_value(h.call("import_file", path_arg(path))); });
        if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Give a blocked open its writer so that the thread can end, then fail.
            const int fd = ::open((dir / "pipe.csv").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            importer.join();
            FAIL() << name << " was not refused at once";
        }
        importer.join();
        const auto reply = answer.get();
        EXPECT_EQ(reply ? "stored" : reply.error(), text) << name;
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

// A workbook's date cells are kept as their serial day numbers; which columns hold them is kept
// beside the import, answered with its preview and gone with it.
TEST_F(Imports, AWorkbooksDateColumnsAreKeptWithIt) {
    const std::vector<std::pair<std::string, json>> cases = {
        {"hand_kept_months.xlsx", {0}},
        {"headerless_dates.xlsx", {0}},
        {"ledger.xls", {0}},  // a legacy workbook's date cell
        {"serial_dates.xlsx", json::array()},  // no cell formats: no cell is known to be a date
        {"serial_date_cells.xlsx", {0}},
        {"basic.csv", json::array()},
    };
    for (const auto& [file, columns] : cases) {
        const auto reply = h.call("import_file", path_arg(fixture(file)));
        ASSERT_TRUE(reply) << file << ": " << reply.error();
        const json preview = json::parse(*reply);
        EXPECT_EQ(preview["date_columns"], columns) << file;
        const auto again = h.call("get_import_preview", json{{"importId", preview["id"]}}.dump());
        ASSERT_TRUE(again);
        EXPECT_EQ(json::parse(*again)["date_columns"], columns) << file;
        ASSERT_TRUE(h.call("delete_import", json{{"importId", preview["id"]}}.dump()));
    }
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM import_date_columns"), 0);
}

// A workbook import names the sheet its rows came from and how many later sheets hold rows it
// left behind; the preview answers the same, and both go with the import. A CSV file has no sheet.
TEST_F(Imports, AWorkbookSaysWhichSheetWasRead) {
    const std::vector<std::tuple<std::string, json, int>> cases = {
        {"later_sheets.xlsx", "Sales", 2},
        {"ledger.xls", "Ledger", 1},
        {"kinds.xlsx", "Data", 0},
        {"basic.csv", nullptr, 0},
    };
    for (const auto& [file, sheet, others] : cases) {
        const auto reply = h.call("import_file", path_arg(fixture(file)));
        ASSERT_TRUE(reply) << file << ": " << reply.error();
        const json preview = json::parse(*reply);
        EXPECT_EQ(preview["sheet"], sheet) << file;
        EXPECT_EQ(preview["other_sheets_with_rows"], others) << file;
        const auto again = h.call("get_import_preview", json{{"importId", preview["id"]}}.dump());
        ASSERT_TRUE(again);
        EXPECT_EQ(json::parse(*again)["sheet"], sheet) << file;
        EXPECT_EQ(json::parse(*again)["other_sheets_with_rows"], others) << file;
        ASSERT_TRUE(h.call("delete_import", json{{"importId", preview["id"]}}.dump()));
    }
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM import_sheets"), 0);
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
        for (const char* name : {"quoted.csv", "kinds.xlsx", "ragged_less.csv", "offset.xlsx", "notes.pdf"})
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
              "Line 3 has 1 column where the header has 2, so the file cannot be read as one table. Open the "
              "file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file.");
    EXPECT_EQ(replies[3]["value"]["row_count"], 2);
    EXPECT_EQ(replies[4]["error"], "Unsupported file type: .pdf. Use CSV or Excel files.");
}

}  // namespace
}  // namespace vantrel
