// The CSV and workbook readers over the small files in tests/fixtures/imports (written by
// make_fixtures.py there): each file shows one rule or one fault, and each case states the whole
// table or the exact error text.

#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "import/cell_text.hpp"
#include "import/csv_reader.hpp"
#include "import/header_row.hpp"
#include "import/import_formats.hpp"
#include "import/table_json.hpp"
#include "import/text_rules.hpp"
#include "import/workbook_reader.hpp"

namespace vantrel::import {
namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string fixture(const std::string& name) { return std::string(VANTREL_TEST_FIXTURES) + "/imports/" + name; }

struct Case {
    std::string file;
    std::vector<std::string> headers;
    Rows rows;
    std::string error;  // when not empty, the reader fails with exactly this text
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file; }

constexpr std::string_view kSeparatorUnclear =
    "Failed to read CSV headers: the separator between the columns could not be told: neither commas, semicolons "
    "nor tabs split the header and the first lines into the same number of fields. Open the file in your "
    "spreadsheet, save it as \"CSV UTF-8\", and import the new file.";

void expect_case(const Case& c, const ReadStatus& status, const ImportTable& table) {
    if (!c.error.empty()) {
        EXPECT_EQ(status.error, c.error);
        return;
    }
    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(table.headers, c.headers);
    EXPECT_EQ(table.rows, c.rows);
}

class CsvReader : public ::testing::TestWithParam<Case> {};

TEST_P(CsvReader, ReadsTheFileAsStated) {
    TableCollector sink;
    const auto status = read_csv_file(fixture(GetParam().file), sink);
    expect_case(GetParam(), status, sink.table);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CsvReader,
    ::testing::Values(
        Case{"basic.csv", {"name", "amount"}, {{"Acme", "10"}, {"Beta", "20.5"}}, ""},
        Case{"crlf_cr_mixed.csv", {"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}, ""},
        Case{"bom.csv", {"Date", "Total"}, {{"2024-01-01", "5"}}, ""},
        Case{"quoted.csv", {"name", "note"}, {{"Smith, J", "said \"hi\"\nthen left"}, {"", "plain"}}, ""},
        Case{"blank_lines.csv", {"a", "b"}, {{"1", "2"}, {"3", "4"}}, ""},
        Case{"only_commas.csv", {"a", "b", "c"}, {{"", "", ""}, {"1", "2", "3"}}, ""},
        Case{"untrimmed.csv", {" a ", " b"}, {{" 1 ", "2 "}}, ""},
        Case{"unicode.csv", {"client", "note"}, {{"Zoë", "naïve ☕"}}, ""},
        Case{"control_chars.csv", {"a", "b"}, {{"tab\there", "bell\x07"}}, ""},
        Case{"header_only.csv", {}, {}, "CSV file has no data rows"},
        Case{"empty.csv", {}, {}, "CSV file has no columns"},
        Case{"bom_and_blank_lines.csv", {}, {}, "CSV file has no columns"},
        Case{"ragged_more.csv", {}, {},
             "Line 3 has 3 columns where the header has 2, so the file cannot be read as one table. Open the "
             "file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file."},
        Case{"ragged_less.csv", {}, {},
             "Line 3 has 1 column where the header has 2, so the file cannot be read as one table. Open the "
             "file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file."},
        Case{"latin1.csv", {}, {},
             "This file is saved in an older character set (such as Windows-1252, which plain \"CSV\" in Excel "
             "uses), not UTF-8: line 2 is the first that does not read as UTF-8. Open it in your spreadsheet, choose "
             "File > Save As (or Download), pick \"CSV UTF-8\" as the file type, and import the new file."},
        Case{"latin1_header.csv", {}, {},
             "This file is saved in an older character set (such as Windows-1252, which plain \"CSV\" in Excel "
             "uses), not UTF-8: line 1 is the first that does not read as UTF-8. Open it in your spreadsheet, choose "
             "File > Save As (or Download), pick \"CSV UTF-8\" as the file type, and import the new file."},
        Case{"no_such_file.csv", {}, {}, "Failed to read CSV file: No such file or directory"},
        // Semicolons and tabs: the separator that splits the header and the first lines evenly. A
        // decimal comma stays in its cell as written.
        Case{"business/semicolon_sales.csv",
             {"Date", "Customer", "Job", "Amount"},
             {{"05/03/2026", "Bondi Dental", "Morning tea", "450.00"},
              {"12/03/2026", "Smith Plumbing", "Staff lunch; 12 people", "1230.00"},
              {"20/03/2026", "Harbour Realty", "Platter", "1.234,56"},
              {"27/03/2026", "Bondi Dental", "Platter", "780.00"}},
             ""},
        Case{"banks/tab_separated.csv",
             {"Date", "Description", "Amount", "Balance"},
             {{"01/04/2026", "EFTPOS WOOLWORTHS 1234 SYDNEY", "-12.50", "1987.50"},
              {"02/04/2026", "TRANSFER FROM ACME PTY LTD", "2500.00", "4487.50"},
              {"03/04/2026", "REFUND, WOOLWORTHS 1234", "12.50", "4500.00"}},
             ""},
        Case{"separator_unclear.csv", {}, {}, std::string(kSeparatorUnclear)},
        // A quote never closed would take the rest of the file into one field.
        Case{"unclosed_quote.csv", {}, {},
             "A quote (\") opens a field on line 3 and is never closed, so the lines after it cannot be read. "
             "Open the file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the "
             "new file."}));

// How the separator is chosen, over texts read whole and a byte at a time: the one of comma,
// semicolon and tab that splits the header and the lines under it into the same number of fields.
TEST(CsvReaderSeparators, TheSeparatorThatSplitsTheLinesEvenly) {
    const std::vector<Case> cases = {
        // The shape that was refused as "found record with 2 fields, but the previous record has 1".
        {"Date;Item;Amount\n01/05/2026;Coffee;4,50\n02/05/2026;Tea;3,20\n",
         {"Date", "Item", "Amount"}, {{"01/05/2026", "Coffee", "4,50"}, {"02/05/2026", "Tea", "3,20"}}, ""},
        {"Date\tItem\tAmount\n01/05/2026\tCoffee, large\t4.50\n", {"Date", "Item", "Amount"},
         {{"01/05/2026", "Coffee, large", "4.50"}}, ""},
        // Commas split evenly: semicolons in the text are text.
        {"Date,Item,Amount\n01/05/2026,Coffee; large,4.50\n", {"Date", "Item", "Amount"},
         {{"01/05/2026", "Coffee; large", "4.50"}}, ""},
        // Quoted fields hold the separator and line breaks.
        {"\"Date\";\"Note\"\r\n\"01/05/2026\";\"a;b\r\nc\"\r\n", {"Date", "Note"}, {{"01/05/2026", "a;b\r\nc"}}, ""},
        // A title line no separator splits does not count (the header finder takes it out; here it
        // is the header, so the table under it is ragged at semicolons); a byte-order mark is no
        // part of it.
        {"\xEF\xBB\xBFSales May 2026\nDate;Amount\n01/05/2026;12.50\n", {}, {}, "Line 2 has 2 columns where "
         "the header has 1, so the file cannot be read as one table. Open the file in your spreadsheet, "
         "check that line, save it as \"CSV UTF-8\", and import the new file."},
        // A list of one column, and a header alone.
        {"Customer\nAcme, Pty\nBirch\n", {}, {}, "Line 2 has 2 columns where the header has 1, so the file "
         "cannot be read as one table. Open the file in your spreadsheet, check that line, save it as \"CSV "
         "UTF-8\", and import the new file."},
        {"Customer\nAcme\nBirch\n", {"Customer"}, {{"Acme"}, {"Birch"}}, ""},
        {"Date;Amount\n", {}, {}, "CSV file has no data rows"},
        // A semicolon file with a ragged line is ragged at semicolons, not at commas.
        {"Date;Amount\n01/05/2026;4,50\n02/05/2026;3,20;x\n", {}, {}, "Line 3 has 3 columns where the header "
         "has 2, so the file cannot be read as one table. Open the file in your spreadsheet, check that "
         "line, save it as \"CSV UTF-8\", and import the new file."},
        // Two separators that both split evenly, or lines none splits alike: the file does not say.
        // Two separators that each split every line evenly: the file does not say which it is.
        {"a;b\tc\n1;2\t3\n", {}, {},
         "Failed to read CSV headers: the separator between the columns could not be told: both semicolons and tabs "
         "split the header and the first lines alike. Open the file in your spreadsheet, save it as \"CSV UTF-8\", "
         "and import the new file."},
        {"Date;Amount\n01/05/2026,4.50\n", {}, {}, std::string(kSeparatorUnclear)},
    };
    for (const Case& c : cases) {
        for (std::size_t block : {std::size_t{1}, std::size_t{SIZE_MAX}}) {
            SCOPED_TRACE(testing::Message() << c.file << " in blocks of " << block);
            TableCollector sink;
            expect_case(c, read_csv_bytes(c.file, sink, block), sink.table);
        }
    }
    {
        TableCollector sink;
        HeaderFinder finder(sink);
        ASSERT_TRUE(read_csv_bytes("Sales May 2026\nDate;Amount\n01/05/2026;12.50\n", finder).ok());
        EXPECT_EQ(sink.table.headers, (std::vector<std::string>{"Date", "Amount"}));
        EXPECT_EQ(sink.table.rows, (Rows{{"01/05/2026", "12.50"}}));
    }
    // The separator is chosen from the file's first bytes, however they arrive: a file far longer
    // than those reads the same whole and in any blocks, and a ragged line past them is ragged at
    // the separator chosen.
    std::string text = "Date;Item;Amount\n";
    for (int i = 0; i < 5000; ++i) text += "01/05/2026;Coffee, large;4,50\n";
    const std::string ragged = text + "02/05/2026;Tea\n";
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, std::size_t{65537}, text.size()}) {
        TableCollector sink;
        ASSERT_TRUE(read_csv_bytes(text, sink, block).ok()) << block;
        EXPECT_EQ(sink.table.headers, (std::vector<std::string>{"Date", "Item", "Amount"})) << block;
        ASSERT_EQ(sink.table.rows.size(), 5000u) << block;
        EXPECT_EQ(sink.table.rows.back(), (std::vector<std::string>{"01/05/2026", "Coffee, large", "4,50"})) << block;
        TableCollector cut;
        EXPECT_EQ(read_csv_bytes(ragged, cut, block).error,
                  "Line 5002 has 2 columns where the header has 3, so the file cannot be read as one table. "
                  "Open the file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import "
                  "the new file.")
            << block;
    }
}

// A quote that opens a field and never closes is refused with the line it opens on, whether the
// file ends first or the field outgrows a cell; a quote inside a field is text.
TEST(CsvReaderQuotes, AQuoteNeverClosedIsRefusedWithItsLine) {
    const std::string long_tail = [] {
        std::string t;
        for (int i = 0; i < 5000; ++i) t += "03/04/2026,Cups and saucers,22.50\n";
        return t;
    }();
    const std::vector<Case> cases = {
        {"\"Date,Amount\n01/04/2026,5\n", {}, {}, "A quote (\") opens a field on line 1 and is never closed, "
         "so the lines after it cannot be read. Open the file in your spreadsheet, check that line, save it "
         "as \"CSV UTF-8\", and import the new file."},
        {"Date,Note,Amount\n01/04/2026,\"two\nlines\",5\n02/04/2026,x,\"6\n", {}, {}, "A quote (\") opens a "
         "field on line 4 and is never closed, so the lines after it cannot be read. Open the file in your "
         "spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file."},
        {"Date,Note,Amount\n01/04/2026,\"Milk, 12 bottles,18.00\n" + long_tail, {}, {}, "A quote (\") opens a "
         "field on line 2 and is not closed within 131072 bytes, so the lines after it cannot be read. Open "
         "the file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file."},
        {"Item,Size\n12\" pipe,\"3\"\" x 2\"\"\"\n", {"Item", "Size"}, {{"12\" pipe", "3\" x 2\""}}, ""},
    };
    for (const Case& c : cases) {
        for (std::size_t block : {std::size_t{1}, std::size_t{4096}, std::size_t{SIZE_MAX}}) {
            SCOPED_TRACE(testing::Message() << c.file.substr(0, 40) << " in blocks of " << block);
            TableCollector sink;
            expect_case(c, read_csv_bytes(c.file, sink, block), sink.table);
        }
    }
}

// A file that is not UTF-8 text is refused with what it is, by its first bytes, and the way to save
// it, in the owner's words: never the reader's own.
TEST(CsvReaderBlocks, TextThatIsNotUtf8SaysWhatTheFileIs) {
    const std::string save_as = "pick \"CSV UTF-8\" as the file type, and import the new file.";
    // the file, what the refusal says it is, how it ends
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {std::string("\xFF\xFE" "D\0a\0t\0e\0\n\0", 12), "This file is saved as UTF-16 text (\"Unicode Text\")", save_as},
        {std::string("D\0a\0t\0e\0,\0A\0\n\0" "1\0,\0" "2\0\n\0", 22), "This file is saved as UTF-16 text", save_as},
        {std::string("PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0\xE1\x8B\n", 19), "This file is an Excel workbook (.xlsx)",
         "import it under its own .xlsx name."},
        {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\n"), "This file is an older Excel workbook (.xls)",
         "import it under its own .xls name."},
        {"Date,Caf\xE9\n1,2\n", "This file is saved in an older character set", save_as},
        {"Date,Amount\n01/04/2026,5\n02/04/2026,Caf\xE9\n", "not UTF-8: line 3 is the first", save_as},
        // No text at all under a .csv name: an image, a PDF, a database.
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0", 20), "This file is not a text file",
         "or export the data again as CSV."},
        {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n", "This file is not a text file", "or export the data again as CSV."},
        {std::string("SQLite format 3\0\x10\0\x01\x01\0@  ", 24), "This file is not a text file",
         "or export the data again as CSV."},
    };
    for (const auto& [bytes, what, end] : cases) {
        for (std::size_t block : {std::size_t{1}, bytes.size()}) {
            TableCollector sink;
            const auto error = read_csv_bytes(bytes, sink, block).error;
            EXPECT_TRUE(error.starts_with("This file ")) << error;
            EXPECT_NE(error.find(what), error.npos) << error;
            EXPECT_TRUE(error.ends_with(end)) << error;
        }
    }
    // The advice follows what failed, not what the failure's text says.
    struct Refusing final : TableSink {
        bool on_headers(std::span<const std::string_view>) override { return false; }
        bool on_row(std::span<const std::string_view>) override { return false; }
        std::string error() const override { return "refused: invalid utf-8: invalid UTF-8 in a name"; }
    } refusing;
    EXPECT_EQ(read_csv_bytes("a,b\n1,2\n", refusing).error, "refused: invalid utf-8: invalid UTF-8 in a name");
}

// The reader is fed in blocks; every split of a tricky file must read the same as the whole.
TEST(CsvReaderBlocks, AnySplitReadsTheSame) {
    const std::string text = "\xEF\xBB\xBFh1,\"h\"\"2\"\r\n\"a\r\nb\",c\r\r\n,\"\"\n";
    TableCollector whole;
    ASSERT_TRUE(read_csv_bytes(text, whole).ok());
    EXPECT_EQ(whole.table.headers, (std::vector<std::string>{"h1", "h\"2"}));
    EXPECT_EQ(whole.table.rows, (Rows{{"a\r\nb", "c"}, {"", ""}}));
    for (std::size_t block = 1; block < text.size(); ++block) {
        TableCollector split;
        ASSERT_TRUE(read_csv_bytes(text, split, block).ok()) << block;
        EXPECT_EQ(split.table.headers, whole.table.headers) << block;
        EXPECT_EQ(split.table.rows, whole.table.rows) << block;
    }
    // A record error names the same position however the bytes arrive.
    const std::string ragged = "a,b\r\n\"1\r\n2\",3\r\n4\n";
    for (std::size_t block = 1; block <= ragged.size(); ++block) {
        TableCollector sink;
        EXPECT_EQ(read_csv_bytes(ragged, sink, block).error,
                  "Line 4 has 1 column where the header has 2, so the file cannot be read as one table. Open "
                  "the file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the "
                  "new file.")
            << block;
    }
}

// Beside the first sheet's table the reader names that sheet and counts the later sheets that
// store a value, looking into each only up to its first one and into no more than the limit.
TEST(WorkbookSheetsRead, NamesTheSheetAndCountsLaterSheetsWithRows) {
    const std::vector<std::tuple<std::string, std::size_t, std::string, std::size_t>> cases = {
        {"kinds.xlsx", 256, "Data", 0},
        // "Notes" holds only a formatted cell and an empty text; "Refunds" and "Summary" hold rows.
        {"later_sheets.xlsx", 256, "Sales", 2},
        {"later_sheets.xlsx", 2, "Sales", 1},
        {"later_sheets.xlsx", 0, "Sales", 0},
        {"sheet_list.xlsx", 256, "First", 0},
        {"ledger.xls", 256, "Ledger", 1},  // its sheet "Other" holds a text
        {"ledger.xls", 0, "Ledger", 0},
    };
    for (const auto& [file, looked_into, sheet, others] : cases) {
        TableCollector sink;
        WorkbookLimits limits;
        limits.max_other_sheets = looked_into;
        WorkbookSheets said;
        ASSERT_TRUE(read_excel_file(fixture(file), sink, limits, &said).ok()) << file;
        EXPECT_EQ(said.sheet, sheet) << file;
        EXPECT_EQ(said.other_sheets_with_rows, others) << file << " " << looked_into;
    }
    // A sheet that cannot be read says nothing of the others.
    TableCollector sink;
    WorkbookSheets said;
    EXPECT_FALSE(read_excel_file(fixture("first_sheet_empty.xlsx"), sink, {}, &said).ok());
    EXPECT_EQ(said.sheet, "");
    EXPECT_EQ(said.other_sheets_with_rows, 0u);
}

class WorkbookReader : public ::testing::TestWithParam<Case> {};

TEST_P(WorkbookReader, ReadsTheFirstSheetAsStated) {
    TableCollector sink;
    WorkbookLimits limits;
    limits.max_member_bytes = 16u << 20;  // the bomb fixture inflates to 64 MiB
    const auto status = read_excel_file(fixture(GetParam().file), sink, limits);
    expect_case(GetParam(), status, sink.table);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, WorkbookReader,
    ::testing::Values(
        Case{"kinds.xlsx",
             {"name", "amount", "kind", "flag", "err"},
             {{"42", "42", "0.1", "true", "NA"},
              {"-12", "45292", "45292.5", "false", "Div0"},
              {"0.30000000000000004", "0.0000001", "formula text", "2024-01-01T00:00:00", "Ref"}},
             ""},
        Case{"offset.xlsx", {"h1", "h2"}, {{"1", ""}, {"", "2"}}, ""},
        Case{"untrimmed.xlsx", {" a "}, {{" 1 "}}, ""},
        Case{"wider_than_headers.xlsx", {"", "h", ""}, {{"x", "1", ""}, {"", "", "z"}}, ""},
        Case{"Report.XLSX", {"a"}, {{"1"}}, ""},
        Case{"huge_dimension.xlsx", {"a"}, {{"1"}}, ""},
        // The first sheet entry, whose relationship is listed last, is the sheet read.
        Case{"sheet_list.xlsx", {"a"}, {{"1"}}, ""},
        // The reader hands on the range as it stands; the header finder decides what heads it.
        Case{"one_filled_header.xlsx", {"Amount", ""}, {{"5", "note"}}, ""},
        Case{"one_column_list.xlsx", {"Customer", ""}, {{"Acme", ""}, {"Beta", ""}, {"Delta", "Ltd"}, {"Echo", ""}}, ""},
        Case{"ledger.xls", {"date", "amount", "note", "count"}, {{"45292", "42", "first", "7"}, {"45293", "0.1", "", ""}}, ""},
        Case{"Ledger.XLS", {"date", "amount", "note", "count"}, {{"45292", "42", "first", "7"}, {"45293", "0.1", "", ""}}, ""},
        Case{"blank_headers.xlsx", {}, {}, "Excel file has no column headers"},
        Case{"header_only.xlsx", {}, {}, "Excel file has no data rows"},
        Case{"first_sheet_empty.xlsx", {}, {}, "Excel sheet is empty"},
        Case{"no_sheets.xlsx", {}, {}, "Excel file has no sheets"},
        Case{"bad_shared_index.xlsx", {}, {}, "Failed to read sheet 'Sheet1': shared string index '7' out of range"},
        Case{"entities.xlsx", {}, {}, "Failed to read sheet 'Sheet1': document type declarations are not allowed"},
        Case{"out_of_order.xlsx", {}, {}, "Failed to read sheet 'Sheet1': cells out of order"},
        Case{"bad_number.xlsx", {}, {}, "Failed to read sheet 'Sheet1': invalid number '12abc'"},
        // A list that repeats one entry past its limit is refused, not held.
        Case{"many_sheets.xlsx", {}, {}, "Failed to open Excel file: the workbook lists more than 65536 sheets"},
        Case{"many_relationships.xlsx", {}, {},
             "Failed to open Excel file: the workbook lists more than 65536 relationships"},
        // So is a styles part that lists more number formats; many within the limit read.
        Case{"many_formats.xlsx", {}, {},
             "Failed to read sheet 'Sheet1': the workbook lists more than 65536 number formats"},
        // A number format code past any real one's length is refused; one at the limit reads.
        Case{"overlong_format.xlsx", {}, {},
             "Failed to read sheet 'Sheet1': the workbook lists a number format longer than 1024 characters"},
        Case{"long_date_format.xlsx", {"when"}, {{"45292"}}, ""},
        Case{"many_formats_dates.xlsx", {"46027", "EFTPOS HARBOUR CAFE", "-5.5"},
             {{"46028", "SALARY ACME PTY LTD", "2500"}, {"46030", "TELSTRA BPAY", "-89.95"}}, ""},
        Case{"zip_bomb.xlsx", {}, {},
             "Failed to read sheet 'Sheet1': xl/worksheets/sheet1.xml inflates to more than 16777216 bytes"},
        Case{"not_a_workbook.xlsx", {}, {}, "Failed to open Excel file: Not a zip archive"},
        Case{"really_xlsx.xls", {}, {}, "Failed to open Excel file: not a legacy workbook (invalid compound file signature)"},
        Case{"basic.csv", {}, {}, "Failed to open Excel file: Cannot detect file format"}));

// The one table of import formats: the extension in any letter case names the reader; kinds it
// does not list have none, whatever a workbook library could open.
TEST(ImportFormats, ExtensionNamesTheReader) {
    const std::vector<std::pair<std::string, std::optional<ImportReader>>> cases = {
        {"/home/o/Sales.CSV", ImportReader::csv}, {"b.csv", ImportReader::csv},
        {"Report.XlSx", ImportReader::xlsx},      {"l.xls", ImportReader::xls},
        {"L.XLS", ImportReader::xls},             {"book.xlsm", std::nullopt},
        {"book.xlam", std::nullopt},              {"book.xla", std::nullopt},
        {"book.xlsb", std::nullopt},              {"book.ods", std::nullopt},
        {"notes.txt", ImportReader::csv},         {"Export.TXT", ImportReader::csv},
        {"notes.pdf", std::nullopt},              {"data", std::nullopt},
        {"/a/.csv", std::nullopt},                {"archive.csv.gz", std::nullopt},
    };
    for (const auto& [path, reader] : cases) EXPECT_EQ(import_reader_of_path(path), reader) << path;
    for (const auto& format : kImportFormats) {
        EXPECT_EQ(import_reader(format.extension), format.reader);
        EXPECT_EQ(lower_case(format.extension), format.extension) << "listed in lower case";
    }
}

TEST(WorkbookReaderFaults, TruncatedArchiveFailsToOpen) {
    TableCollector sink;
    const auto status = read_excel_file(fixture("truncated.xlsx"), sink);
    EXPECT_TRUE(status.error.starts_with("Failed to open Excel file: ")) << status.error;
    EXPECT_TRUE(sink.table.rows.empty());
}

// This file makes the legacy reader library read out of bounds (what it then answers depends on
// memory it should not touch); it runs in a child process, so the worst case is a refused file.
TEST(WorkbookReaderFaults, HostileLegacyFileIsRefusedNotFatal) {
    TableCollector sink;
    const auto status = read_excel_file(fixture("hostile_legacy.xls"), sink);
    EXPECT_TRUE(status.error.starts_with("Failed to open Excel file: ")) << status.error;
    EXPECT_TRUE(sink.table.headers.empty());
}

TEST(WorkbookReaderFaults, SheetBeyondItsBudgetIsRefused) {
    TableCollector sink;
    WorkbookLimits limits;
    limits.max_sheet_bytes = 64;
    EXPECT_EQ(read_excel_file(fixture("kinds.xlsx"), sink, limits).error,
              "Failed to read sheet 'Data': sheet too large");
}

// A shared-strings table lists its items in a few bytes each, so a small file could list hundreds
// of millions; the reader stops at its limit (here lowered to what the fixture just exceeds).
TEST(WorkbookReaderFaults, SharedStringsBeyondTheirLimitAreRefused) {
    WorkbookLimits limits;
    limits.max_shared_strings = 2;
    TableCollector sink;
    EXPECT_TRUE(read_excel_file(fixture("kinds.xlsx"), sink, limits).ok());
    limits.max_shared_strings = 1;
    EXPECT_EQ(read_excel_file(fixture("kinds.xlsx"), sink, limits).error,
              "Failed to read sheet 'Data': more than 1 shared strings");
}

TEST(CellToText, EachKindOfCell) {
    const std::vector<std::pair<CellValue, std::string>> cases = {
        {std::monostate{}, ""},
        {std::int64_t{-5}, "-5"},
        {42.0, "42"},
        {-12.0, "-12"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "0.0000001"},
        {1e20, "100000000000000000000"},
        {9223372036854775808.0, "9223372036854775808"},  // 2^63: not the saturated 2^63 - 1
        {-9223372036854775808.0, "-9223372036854775808"},
        {std::string_view("as stored "), "as stored "},
        {true, "true"},
        {false, "false"},
        {DateSerial{45292.0}, "45292"},
        {DateSerial{45292.5}, "45292.5"},
        {CellError::Div0, "Div0"},
        {CellError::NA, "NA"},
        {CellError::GettingData, "GettingData"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(cell_to_text(value), text);
}

TEST(CellToText, NumberTextKeptAsItStandsOnlyWhenItIsItsOwnShortestForm) {
    const auto number_of = [](std::string_view text) {
        double value = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    const std::vector<std::pair<std::string, bool>> cases = {
        {"0", true},         {"7", true},          {"-12", true},       {"123456789012345", true},
        {"0.1", true},       {"-0.5", true},       {"1234.56", true},   {"0.000001234", true},
        {"12345678.1234567", true},                {"1234567890123456", false},
        {"0.1234567890123456", false},             {"-0", false},       {"007", false},
        {"1.50", false},     {"1.", false},        {".5", false},       {"+1", false},
        {"1e5", false},      {"1E-7", false},      {"", false},         {"-", false},
        {"0.0", false},      {"12abc", false},     {"100000000000000000000", false},
    };
    for (const auto& [text, kept] : cases) {
        EXPECT_EQ(is_number_text(text), kept) << text;
        if (kept) {
            EXPECT_EQ(number_text(number_of(text)), text);
        }
    }
    // Every decimal of up to 15 significant digits the check accepts reads back as itself.
    std::mt19937_64 random(18);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t digits = random() % 1'000'000'000'000'000ULL;
        std::string text = std::to_string(digits);
        const std::size_t point = random() % (text.size() + 1);
        if (point < text.size()) text.insert(text.size() - point, ".");
        if (text.starts_with('.')) text.insert(0, "0");
        if (random() % 2) text.insert(0, "-");
        if (is_number_text(text)) {
            EXPECT_EQ(number_text(number_of(text)), text);
        }
    }
}

TEST(TableJson, WritesCompactArraysWithTheRecordEscapes) {
    TableJsonWriter writer(kMaxStoredText, 2);
    ASSERT_TRUE(read_csv_bytes("a,\"b \"\"q\"\"\"\n\"x\ny\",\\\n\"\t\x01\",é\n3,4\n", writer).ok());
    EXPECT_EQ(writer.columns_json(), R"(["a","b \"q\""])");
    EXPECT_EQ(writer.rows_json(), R"([["x\ny","\\"],["\t\u0001","é"],["3","4"]])");
    EXPECT_EQ(writer.row_count(), 3);
    EXPECT_EQ(writer.sample().size(), 2u);
}

TEST(TableJson, SheetWiderThanItsHeadersIsWrittenOnce) {
    // The reader starts the table again once it sees the wider rectangle; nothing of the first
    // attempt may remain.
    TableJsonWriter writer;
    ASSERT_TRUE(read_excel_file(fixture("wider_than_headers.xlsx"), writer).ok());
    EXPECT_EQ(writer.columns_json(), R"(["","h",""])");
    EXPECT_EQ(writer.rows_json(), R"([["x","1",""],["","","z"]])");
    EXPECT_EQ(writer.row_count(), 2);
    EXPECT_EQ(writer.sample().size(), 2u);
}

TEST(TableJson, TableLongerThanTheDatabaseStoresIsRefused) {
    TableJsonWriter writer(20);
    EXPECT_EQ(read_csv_bytes("a\n1234567890\n1234567890\n", writer).error,
              "File is too large to import: an import holds at most 1000000000 bytes of text");
}

}  // namespace
}  // namespace vantrel::import
