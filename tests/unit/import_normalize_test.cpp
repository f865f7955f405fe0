// Column roles and normalisation of stored imports: the text rules as tables, detection and
// normalisation through the command router on imports of fixture files, the headless tool over a
// year of bookkeeping, and the list, preview, deletion and clearing of imports.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_test_support.hpp"
#include "commands/imports.hpp"
#include "credential_test_support.hpp"
#include "database_test_support.hpp"
#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/import_words.hpp"
#include "import/mapping_rules.hpp"
#include "import/stored_import.hpp"
#include "import/text_rules.hpp"
#include "records/customer_figures.hpp"

namespace vantrel {
namespace {

using json = nlohmann::json;

std::string fixture(const std::string& name) { return std::string(VANTREL_TEST_FIXTURES) + "/imports/" + name; }

// ---------------------------------------------------------------------------------------------
// Text rules
// ---------------------------------------------------------------------------------------------

TEST(ImportTextRules, ColumnHashIsSipHash13OfTheSortedNames) {
    // Reference values: CPython's SipHash-1-3 with a zero key (PYTHONHASHSEED=0) over the same bytes.
    const std::vector<std::tuple<std::vector<std::string>, std::string>> cases = {
        {{"Date", "Amount"}, "fefa54d12159214d"},
        {{"Amount", "Date"}, "fefa54d12159214d"},
        {{"date", "Amount"}, "d023339666c7a4ca"},
        {{"Date", "Amount", "Client"}, "d8b393308f8eafee"},
        {std::vector<std::string>{}, "30406ea523c53def"},
        {{"naïve", "Zoë"}, "387cbdf0fad26e07"},
    };
    for (const auto& [names, key] : cases) EXPECT_EQ(import::column_hash(names), key) << json(names).dump();
    // Duplicates count: a repeated name is another set.
    EXPECT_NE(import::column_hash({"Date", "Date"}), import::column_hash({"Date"}));
}

TEST(ImportTextRules, LowerCaseAndTrimAreUnicode) {
    const std::vector<std::pair<std::string, std::string>> lower = {
        {"ACME Pty", "acme pty"},
        {"ÉCOLE ÜBER", "école über"},
        {"ΟΔΟΣ", "οδος"},
        {"ΣΑΣ ΑΣ", "σας ας"},
        {"İ", "i\xCC\x87"},
        {"\xFF" "A", "\xFF" "a"},  // a stray byte stays as it is
        {"\xF5\x80\x80" "A", "\xF5\x80\x80" "a"},  // no UTF-8 sequence starts with F5 to FF
        {"\xF8\x88\x80\x80\x80" "B", "\xF8\x88\x80\x80\x80" "b"},
    };
    for (const auto& [in, out] : lower) EXPECT_EQ(import::lower_case(in), out) << in;
    const std::vector<std::pair<std::string, std::string>> trim = {
        {"  Acme \t", "Acme"},
        {"\xC2\xA0" "Acme\xE3\x80\x80", "Acme"},  // no-break space, ideographic space
        {"\xE2\x80\x83 \n", ""},
        {"A B", "A B"},
    };
    for (const auto& [in, out] : trim) EXPECT_EQ(import::trim_unicode(in), out) << in;
}

TEST(ImportCellValues, NormalizeDate) {
    using import::DateOrder;
    using Date = std::optional<std::string>;
    // cell, read day first, read month first
    const std::vector<std::tuple<std::string, Date, Date>> cases = {
        {"2024-03-05T10:15:00Z", "2024-03-05", "2024-03-05"},
        {"  2024-03-05 ", "2024-03-05", "2024-03-05"},
        {"2024/3/5", "2024-03-05", "2024-03-05"},
        {"2024.12.25", "2024-12-25", "2024-12-25"},
        {"2024-1-5", "2024-01-05", "2024-01-05"},  // fewer than ten bytes: split and padded
        {"3/4/2024", "2024-04-03", "2024-03-04"},
        {"02/12/2026", "2026-12-02", "2026-02-12"},
        {"05.03.2024", "2024-03-05", "2024-05-03"},
        {"5-3-2024", "2024-03-05", "2024-05-03"},
        // Impossible in one order, so read in the other whatever the column's order.
        {"15/04/2024", "2024-04-15", "2024-04-15"},
        {"04/15/2024", "2024-04-15", "2024-04-15"},
        {"29/02/2024", "2024-02-29", "2024-02-29"},
        // No day of the calendar in either order, or no date at all.
        {"29/02/2023", std::nullopt, std::nullopt},
        {"31/04/2024", std::nullopt, std::nullopt},
        {"15/13/2024", std::nullopt, std::nullopt},
        {"2024-15-04", std::nullopt, std::nullopt},
        {"2024/123/5", std::nullopt, std::nullopt},
        {"2024-001-05x", std::nullopt, std::nullopt},
        // Text after a date makes it none; a time of day after it, in the forms exports write, does not.
        {"2026-04-10xyz", std::nullopt, std::nullopt},
        {"2026-04-10 extra", std::nullopt, std::nullopt},
        {"2026-04-10T", std::nullopt, std::nullopt},
        {"2026-04-10T10:00:00x", std::nullopt, std::nullopt},
        {"05/03/2024 10:15 xyz", std::nullopt, std::nullopt},
        {"10 Apr 2026 9:05 later", std::nullopt, std::nullopt},
        {"2026-04-10T10:00:00", "2026-04-10", "2026-04-10"},
        {"2026-04-10T10:00", "2026-04-10", "2026-04-10"},
        {"2026-04-10 10:00:00", "2026-04-10", "2026-04-10"},
        {"2026-04-10 9:05 PM", "2026-04-10", "2026-04-10"},
        {"2026-04-10T10:15:00.250+10:00", "2026-04-10", "2026-04-10"},
        {"2026-04-10 10:15:00 +1000", "2026-04-10", "2026-04-10"},
        {"2026-04-10 10:15:00 UTC", "2026-04-10", "2026-04-10"},
        {"10/04/2026 10:15:00 am", "2026-04-10", "2026-10-04"},
        {"2024-03-05 10:15:00 AEDT", "2024-03-05", "2024-03-05"},
        {"2024-03-05 10:15:00 +10:00", "2024-03-05", "2024-03-05"},
        {"2024-03-05 10:15:00 Z", "2024-03-05", "2024-03-05"},
        {"05/03/2024 10:15 UTC", "2024-03-05", "2024-05-03"},
        {"2024-03-05 10:15:00 +10:00 AEDT", "2024-03-05", "2024-03-05"},
        {"2024-03-05 10:15:00 Eastern", std::nullopt, std::nullopt},
        {"2024-03-05 (Tue)", "2024-03-05", "2024-03-05"},
        {"05/03/2024 (Tuesday)", "2024-03-05", "2024-05-03"},
        {"05/03/2024 10:15 (Thurs)", "2024-03-05", "2024-05-03"},
        {"05/03/2024 (later)", std::nullopt, std::nullopt},
        {"29.12.24, 13:56", "2024-12-29", "2024-12-29"},
        {"29/12/24, 13:56", "2024-12-29", "2024-12-29"},
        {"2024-12-29, 13:56", "2024-12-29", "2024-12-29"},
        {"29/12/24,, 13:56", std::nullopt, std::nullopt},
        {"2024-03-0\xC3\xA9", std::nullopt, std::nullopt},
        {"0000-01-01", std::nullopt, std::nullopt},
        // Two-digit years (00 to 69 this century), a time after the date, months in words.
        {"05.03.24", "2024-03-05", "2024-05-03"},
        {"05/03/24", "2024-03-05", "2024-05-03"},
        {"1/1/70", "1970-01-01", "1970-01-01"},
        {"31/12/69", "2069-12-31", "2069-12-31"},
        {"05/03/2024 10:15", "2024-03-05", "2024-05-03"},
        {"05/03/2024 10:15:00 AM", "2024-03-05", "2024-05-03"},
        {"10 Apr 26", "2026-04-10", "2026-04-10"},
        {"10 Apr 2026", "2026-04-10", "2026-04-10"},
        {"10 April 2026", "2026-04-10", "2026-04-10"},
        {"5-Mar-2024", "2024-03-05", "2024-03-05"},
        {"05-MAR-24", "2024-03-05", "2024-03-05"},
        {"March 5 2024", "2024-03-05", "2024-03-05"},
        {"Apr 10, 2026", "2026-04-10", "2026-04-10"},
        {"10 Sept 2026 9:05", "2026-09-10", "2026-09-10"},
        {"31 Apr 2026", std::nullopt, std::nullopt},
        {"10 Aprl 2026", std::nullopt, std::nullopt},
        {"Apr 2026", std::nullopt, std::nullopt},
        {"10 Apr 2026 extra", std::nullopt, std::nullopt},
        {"5/3/2", std::nullopt, std::nullopt},
        {"10:15 05/03/2024", std::nullopt, std::nullopt},
        {"5/2024", std::nullopt, std::nullopt},
        {"1/2/2024/7", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        // Money is no date: the shapes that used to pass for one.
        {"1,234.50", std::nullopt, std::nullopt},
        {"(995.50)", std::nullopt, std::nullopt},
        {"1500.00", std::nullopt, std::nullopt},
        {"1.234.567", std::nullopt, std::nullopt},
        {"-1234.5", std::nullopt, std::nullopt},
    };
    for (const auto& [in, day_first, month_first] : cases) {
        EXPECT_EQ(import::normalize_date(in, DateOrder::day_first), day_first) << in;
        EXPECT_EQ(import::normalize_date(in, DateOrder::month_first), month_first) << in;
    }
}

TEST(ImportCellValues, AColumnIsMonthFirstOnlyWhenItsOwnValuesSaySo) {
    using import::DateOrder;
    // values of one column, the order decided, whether it is settled
    const std::vector<std::tuple<std::vector<std::string>, DateOrder, bool>> cases = {
        {{"02/12/2026", "05/12/2026", "11/12/2026"}, DateOrder::day_first, false},  // ambiguous
        {{"02/12/2026", "13/12/2026"}, DateOrder::day_first, true},
        {{"12/02/2026", "12/13/2026"}, DateOrder::month_first, false},
        {{"12/13/2026", "13/12/2026"}, DateOrder::day_first, true},  // both: the day first stays
        {{"2026-12-13", "2026/12/13", "02/12/2026"}, DateOrder::day_first, false},  // year first says nothing
        {{"12/31/2026", "45/12/2026", "(995.50)", ""}, DateOrder::month_first, false},  // no date says nothing
        {{}, DateOrder::day_first, false},
        // No field passes 12: the field that steps between neighbours while the other stays is the day.
        {{"01/01/2024", "01/01/2024", "01/04/2024", "01/05/2024", "01/06/2024"}, DateOrder::month_first, false},
        {{"01/01/2024", "04/01/2024", "", "05/01/2024", "06/02/2024"}, DateOrder::day_first, false},
        // Steps across a change of year, or both fields changing together, say nothing.
        {{"12/01/2023", "12/02/2024", "03/04/2024", "04/05/2024"}, DateOrder::day_first, false},
    };
    for (const auto& [values, order, settled] : cases) {
        import::DateOrderEvidence evidence;
        for (const auto& v : values) evidence.observe(v);
        EXPECT_EQ(evidence.order(), order) << json(values).dump();
        EXPECT_EQ(evidence.settled(), settled) << json(values).dump();
    }
}

TEST(ImportCellValues, DecimalCommasWithOrWithoutACurrency) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"30,40", true},           {"-17,00", true},     {"1.234,56", true},        {"€30,40", true},
        {"-€17,00", true}, {"€ -17,00", true}, {"30,40 €", true},
        {"£ 1.234,56", true}, {"$12,50", true},      {"30,40 EUR", true},
        {"1,234", false},          {"12.50", false},     {"€12.50", false}, {"1,234.50", false},
        {"Rossi, Mario", false},   {",50", false},       {"", false},
    };
    for (const auto& [cell, comma] : cases) EXPECT_EQ(import::is_decimal_comma(cell), comma) << cell;

    // amount columns, rows, then the column found and its example
    using Rows = std::vector<std::vector<std::string>>;
    const std::vector<std::tuple<std::vector<std::size_t>, Rows, std::optional<std::size_t>, std::string>> files = {
        {{1}, {{"a", "30,40"}, {"b", "12"}}, 1, "30,40"},
        // A decimal point anywhere in the amount says it is read right.
        {{1}, {{"a", "30,40"}, {"b", "12.00"}}, std::nullopt, ""},
        {{0}, {{"30", "1.250,40"}, {"14", "-17,00"}, {"7", ""}}, 1, "1.250,40"},
        {{0}, {{"30.00", "1.250,40"}, {"14.00", "-17,00"}}, std::nullopt, ""},
        // Fewer than half of the other column's figures: a rate, a name with a comma.
        {{0}, {{"30", "1,5"}, {"14", "2"}, {"7", "3"}}, std::nullopt, ""},
        {{0}, {{"30", "Rossi, Mario"}}, std::nullopt, ""},
    };
    for (const auto& [amounts, rows, column, example] : files) {
        import::DecimalCommaEvidence evidence(amounts);
        for (const auto& row : rows) evidence.observe(row);
        const auto found = evidence.found();
        ASSERT_EQ(found.has_value(), column.has_value()) << json(rows).dump();
        if (found) {
            EXPECT_EQ(found->index, *column) << json(rows).dump();
            EXPECT_EQ(found->example, example);
        }
    }
}

TEST(ImportCellValues, ColumnDateReadsSerialDaysOnlyInWorkbooks) {
    EXPECT_EQ(import::column_date("45292", {.order = import::DateOrder::day_first, .serial_days = true}), "2024-01-01");
    EXPECT_EQ(import::column_date("45292", {.order = import::DateOrder::day_first, .serial_days = false}), std::nullopt);
    EXPECT_EQ(import::column_date("3/4/2024", {.order = import::DateOrder::month_first, .serial_days = true}),
              "2024-03-04");
}

// One table of cells drives this and the page's reading of a workbook's date cells
// (frontend/src/lib/calendar.test.ts), so the sheet shows the day normalisation stores.
TEST(ImportCellValues, SerialDayDate) {
    std::ifstream in(fixture("serial_days.json"));
    ASSERT_TRUE(in);
    const auto table = json::parse(in);
    ASSERT_FALSE(table.empty());
    for (const auto& row : table) {
        const auto cell = row["cell"].get<std::string>();
        const auto date = row["date"].is_null() ? std::optional<std::string>() : row["date"].get<std::string>();
        EXPECT_EQ(import::serial_day_date(cell), date) << cell;
    }
}

TEST(ImportCellValues, ParseAmount) {
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"$1,234.50", 1234.5},
        {"(250.00)", -250.0},
        {"-75", -75.0},
        {" 75 ", 75.0},
        // A comma reads only between groups of three digits of the whole part.
        {"\xE2\x82\xAC" "1.234,56", std::nullopt},
        {"1.000,50", std::nullopt},
        {"1,2,3", std::nullopt},
        {"12,34", std::nullopt},
        {"1234,567", std::nullopt},
        {",123", std::nullopt},
        {"1,234.5,6", std::nullopt},
        {"1,234e1,0", std::nullopt},
        {"+1,234.56", 1234.56},
        {"-1,234,567.89", -1234567.89},
        {"12,345", 12345.0},
        // Brackets stand around the whole amount, or it is none.
        {"5)", std::nullopt},
        {"(5", std::nullopt},
        {"((5))", std::nullopt},
        {"(5)(6)", std::nullopt},
        {"1(2)3", std::nullopt},
        {"(-5)", std::nullopt},
        {"$(1,250.00)", -1250.0},
        {"( 250 )", -250.0},
        // Nothing beyond a trillion in size, so that no total becomes infinite.
        {"1e12", 1e12},
        {"-1000000000000", -1e12},
        {"1000000000000.01", std::nullopt},
        {"-1e13", std::nullopt},
        {"1e308", std::nullopt},
        {"\xC2\xA3" "12", 12.0},
        {"$ 12", 12.0},
        {"+5", 5.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1e-999", 0.0},
        // A sign apart from its figure, a bank's DR and CR marks, a currency sign after the figure.
        {"+ \xC2\xA3" "1,100.00", 1100.0},
        {"- 8.00", -8.0},
        {"-$5", -5.0},
        {"$-5", -5.0},
        {"12.50 $", 12.5},
        {"5.00 DR", -5.0},
        {"5.00 CR", 5.0},
        {"$1,250.00dr", -1250.0},
        {"-5.00 CR", std::nullopt},
        {"(5.00) DR", std::nullopt},
        {"DR", std::nullopt},
        // Currency signs and codes before or after the figure read as the same amount.
        {"A$12.50", 12.5},
        {"-A$12.50", -12.5},
        {"AU$ 1,250.00", 1250.0},
        {"AUD 12.50", 12.5},
        {"12.50 AUD", 12.5},
        {"12.50aud", 12.5},
        {"\xC2\xA3" "1,250.00", 1250.0},
        {"12,50 \xE2\x82\xAC", std::nullopt},
        {"12.50 \xE2\x82\xAC", 12.5},
        {"AUDIT 5", std::nullopt},
        // Digits grouped by blanks (a tax file number) are no amount.
        {"123 456 789", std::nullopt},
        // A currency sign inside the figure would get round the thousands rule.
        {"1$2", std::nullopt},
        {"1,2$34", std::nullopt},
        {"$5$", std::nullopt},
        {"- -5", std::nullopt},
        {"N/A", std::nullopt},
        {"", std::nullopt},
        {"12abc", std::nullopt},
        {"1e", std::nullopt},
        {"0x10", std::nullopt},
        // Not finite: no amount, rather than infinity or not-a-number in every total.
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
        {"NaN", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(import::parse_amount(in), out) << in;
}

// Which mark says an amount's direction: normalisation reads a column's figures by them (charges
// unsigned beside credits marked with a plus or a CR are money out).
TEST(ImportCellValues, AnAmountsMarkSaysItsDirection) {
    using import::AmountMark;
    const std::vector<std::pair<std::string, AmountMark>> cases = {
        {"8.99", AmountMark::none},          {"\xC2\xA3" "8.99", AmountMark::none},
        {"-8.99", AmountMark::minus},        {"(8.99)", AmountMark::minus},
        {"- $8.99", AmountMark::minus},      {"+8.99", AmountMark::plus},
        {"+ \xC2\xA3" "1,100.00", AmountMark::plus}, {"1,100.00 CR", AmountMark::credit},
        {"$5cr", AmountMark::credit},        {"5.00 DR", AmountMark::debit},
        {"5.00 Dr", AmountMark::debit},
    };
    for (const auto& [in, mark] : cases) {
        const auto cell = import::read_amount_cell(in);
        ASSERT_TRUE(cell) << in;
        EXPECT_EQ(cell->mark, mark) << in;
        EXPECT_EQ(cell->value, import::parse_amount(in)) << in;
    }
    // The marks are the vocabulary's, in a cell and alone in a column of their own.
    for (const auto& w : import::kAmountMarks) {
        EXPECT_EQ(import::balance_impact(w.word), w.impact);
        EXPECT_EQ(import::amount_mark(w.word), w.impact);
    }
    EXPECT_EQ(import::amount_mark("xr"), std::nullopt);
}

// One table of headers drives this and the page's mapping check (frontend/src/dataSources/
// mappingCheck.test.ts): detection, the mapping rules and the page split a header into the same words.
TEST(ImportWords, HeadersSplitIntoWordsByOneSplitter) {
    std::ifstream in(fixture("header_words.json"));
    ASSERT_TRUE(in);
    const auto table = json::parse(in);
    ASSERT_FALSE(table.empty());
    for (const auto& row : table) {
        const auto header = row["header"].get<std::string>();
        EXPECT_EQ(import::header_words(header), row["words"].get<std::vector<std::string>>()) << header;
        const auto direction = row["direction"].is_null() ? import::MoneyDirection::none
                               : row["direction"] == "out" ? import::MoneyDirection::out
                                                           : import::MoneyDirection::in;
        EXPECT_EQ(import::money_direction(header), direction) << header;
    }
    // Every word a mapping rule names is one the splitter knows, so a header joining two of them
    // ("moneyout", "debitamount") reads as the two.
    for (const auto* words : {&import::kMoneyOutWords, &import::kMoneyInWords}) {
        for (const auto word : words->words) EXPECT_TRUE(import::is_header_word(word)) << word;
        for (const auto& [first, second] : words->pairs)
            EXPECT_TRUE(import::is_header_word(first) && import::is_header_word(second)) << first << " " << second;
    }
}

TEST(ImportWords, ANoteIsNoName) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"To get contact details, please visit the marketplace's order page.", true},
        {"to get contact details please visit https://example.com/orders", true},
        {"contact the buyer through the order page\xE2\x80\xA6", true},
        {"House of the Rising Sun Cafe and Bar", false},
        {"Friends of the Earth Australia Inc.", false},
        {"the little coffee shop co", false},
        {"Smith, J & Sons", false},
        {"Bondi Dental", false},
        {"", false},
    };
    for (const auto& [cell, sentence] : cases) EXPECT_EQ(import::is_sentence_cell(cell), sentence) << cell;
}

TEST(ImportWords, AccountClassesAreNamedByTheLastWord) {
    using import::AccountClass;
    const std::vector<std::pair<std::string, std::optional<AccountClass>>> cases = {
        {"Asset", AccountClass::balance_sheet},
        {" LIABILITY ", AccountClass::balance_sheet},
        {"Current Liabilities", AccountClass::balance_sheet},
        {"Equity", AccountClass::balance_sheet},
        {"Income", AccountClass::income_or_expense},
        {"Operating Expense", AccountClass::income_or_expense},
        {"Revenue", AccountClass::income_or_expense},
        {"Cash and Bank", std::nullopt},
        {"Accounts Receivable", std::nullopt},
        {"Liability - GST", std::nullopt},
        {"Sales Tax on Sales and Purchases Expense", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [in, cls] : cases) EXPECT_EQ(import::account_class(in), cls) << in;
}

TEST(ImportColumnRoles, SampleShapes) {
    const std::vector<std::tuple<std::string, bool, bool>> cases = {
        // sample, date-like, number-like
        {"2024-01-01", true, false},
        {"13/03/2024", true, false},
        {"1500.00", false, true},
        {"99.95", false, true},
        {"12/3", false, false},
        {"$1,200.50", false, true},
        {"1,234.50", false, true},
        {"(995.50)", false, false},
        {"2024-15-04", false, false},
        {"\xC2\xA3" "300", false, true},
        {"-45", false, true},
        {"(20)", false, false},
        {"$ 12", false, false},
        {"-$5", false, false},
        {"--$5", false, false},
        {"$$-5", false, true},
        {"nan", false, true},
        {"a-1234-b-0123456789-012345", false, false},
        // As normalisation reads amounts: commas between thousands only, nothing beyond a trillion.
        {"1,2,3", false, false},
        {"1.000,50", false, false},
        {"4111111111111111", false, false},
        {"2026-04-10xyz", false, false},
        {"1,000,000", false, true},
    };
    for (const auto& [s, date, number] : cases) {
        EXPECT_EQ(import::is_date_like(s), date) << s;
        EXPECT_EQ(import::is_number_like(s), number) << s;
    }
    EXPECT_EQ(import::count_payment_status_values({"PAID", "Unpaid", "x", "Part paid", "Refunded in part"}), 4u);
}

TEST(ImportColumnRoles, HeaderAndSampleCases) {
    using Samples = std::vector<std::string>;
    const Samples money = {"1,234.50", "(995.50)", "2,000.00", "(1,250.00)", "310.25"};
    const Samples words = {"Bondi Dental", "Smith Plumbing", "Harbour Realty", "Bondi Dental"};
    const Samples dates = {"10/04/2026", "11/04/2026", "14/04/2026"};
    const Samples flags = {"true", "false", "true", "true"}, yes_no = {"Yes", "No", "No", "Yes"};
    const Samples states = {"NSW", "VIC", "QLD", "NSW"}, zeros = {"0.00", "0", "0.00"};
    // header, samples, role, confidence
    const std::vector<std::tuple<std::string, Samples, std::string, double>> cases = {
        // Money is money: the header's keyword decides, the samples no longer pass for dates.
        {"Amount", money, "amount", 0.9},
        {"Amount", {"1500.00", "230.50", "1200.75"}, "amount", 0.9},
        {"Figures", {"1500.00", "230.50", "1200.75"}, "amount", 0.6},
        {"Debit", {"1,234.50", "2,000.00", "310.25", "45.00"}, "amount", 0.9},
        // Dates without a date word in the header are still found by their values.
        {"Booked", {"02/12/2026", "05/12/2026", "08/12/2026", "11/12/2026"}, "date", 0.8},
        {"Ref", {"12/03/2024", "13/03/2024", "14/03/2024", "n/a"}, "date", 0.8},
        {"Ref", {"12/03/2024", "32/03/2024", "14/13/2024", "n/a"}, "ignore", 0.3},
        // A header's date word is no date when its values are money ("Amount Due"), nor words.
        {"Invoice Date", money, "amount", 0.6},
        {"Amount Due", money, "amount", 0.9},
        // What is owed is money, never a date; a date word beside a money word is when.
        {"Total Due", {"577.5", "1210", "440"}, "amount", 0.9},
        {"Balance Due", {"577.5", "1210", "440"}, "amount", 0.9},
        {"Date Paid", dates, "date", 0.8},
        {"Receipts", money, "amount", 0.9},
        {"Due", {"x", "y"}, "ignore", 0.3},
        {"Description", {"2024-01-05 Acme", "Rent 2024-02"}, "service", 0.8},
        // Words, not substrings: the last word is the head, the words before it modify it.
        {"Holiday Pay", money, "amount", 0.6},
        {"Internet Plan", {"Basic", "Plus", "Max", "Max"}, "ignore", 0.3},
        {"LastUpdated", dates, "date", 0.9},
        {"DocumentDate", dates, "date", 0.9},
        {"TotalAmount", money, "amount", 0.9},
        {"Created at", {"2026-04-10 09:12:44"}, "date", 0.9},
        {"Merchant Category", {"Groceries", "Fuel", "Groceries", "Fuel"}, "category", 0.85},
        {"Payee Type", {"Business", "Person", "Business", "Business"}, "category", 0.85},
        {"Memo Status", {"Cleared", "Cleared", "Uncleared", "Cleared"}, "ignore", 0.3},
        {"Customer ID", {"Bondi", "Smith", "Harbour"}, "ignore", 0.3},
        {"Customer Email", {"jo@example.com", "sam@example.com"}, "ignore", 0.3},
        {"Lineitem name", {"Linen Apron", "Tea Towel", "Linen Apron"}, "service", 0.8},
        {"Item Title", {"Linen Apron", "Tea Towel"}, "service", 0.8},
        {"Narration", words, "service", 0.8},
        {"Particulars", words, "service", 0.8},
        {"Merchant Reference", {"Order 1001 Jo", "Order 1002 Sam"}, "service", 0.6},
        {"Product Name", {"Tea", "Cake"}, "service", 0.8},
        {"Device Name", {"Counter iPad", "Counter iPad"}, "ignore", 0.3},
        {"Customer Name", words, "customer", 0.85},
        {"Billing Name", words, "customer", 0.8},
        {"Contact", words, "customer", 0.6},
        {"Order Total (inc GST)", money, "amount", 0.9},
        // The values over the header: flags are no amount and no status, state codes no status,
        // ids and phone numbers no customer, a column of zeros no amount by its shape alone.
        {"Lineitem requires shipping", flags, "ignore", 0.3},
        {"Taxable", flags, "ignore", 0.3},
        {"Paid", yes_no, "ignore", 0.3},
        {"Ship State", states, "ignore", 0.3},
        {"Synced", flags, "ignore", 0.3},
        {"Buyer", {"jocitizen82", "samlee_77", "harbour2"}, "ignore", 0.3},
        {"Contact", {"0412 345 678", "(02) 9876 5432", "0400 111 222"}, "ignore", 0.3},
        {"Customer", {"", ""}, "ignore", 0.3},
        {"Figures", zeros, "ignore", 0.3},
        {"Discount", zeros, "amount", 0.9},
        // A status only where most values are payment words.
        {"Status", {"Paid", "Overdue", "Draft", "Voided"}, "payment_status", 0.85},
        {"Financial Status", {"paid", "refunded", "pending"}, "payment_status", 0.85},
        {"Status", {"Shipped", "Shipped", "Pending", "Delivered"}, "ignore", 0.3},
        // An invoice's statuses, deleted ones too; a card's approved and declined payments.
        {"Status", {"DELETED", "DELETED", "PAID", "DRAFT"}, "payment_status", 0.85},
        {"Status", {"Approved", "Approved", "Declined", "Approved"}, "payment_status", 0.85},
        {"Stage", {"completed", "Refunded", "completed"}, "payment_status", 0.8},
        // A category repeats a few values, and is not one placeholder.
        {"Category", {"None", "None", "None", "None"}, "ignore", 0.3},
        {"Category", {"Catering", "Fuel", "Rent", "Wages", "Stock"}, "ignore", 0.3},
        {"Category", {"Catering", "Fuel", "Catering", "Catering", "Fuel"}, "category", 0.85},
        {"Qty", {"1", "2", "1"}, "ignore", 0.3},
        // Marks of which way the money went sort nothing and describe nothing: normalisation reads
        // them as the direction.
        {"Transaction Type", {"DEBIT", "CREDIT", "DEBIT", "DEBIT"}, "ignore", 0.3},
        {"Description", {"CR", "DR", "DR"}, "ignore", 0.3},
    };
    for (const auto& [header, samples, role, confidence] : cases) {
        const auto guess = import::detect_column_role(header, samples);
        EXPECT_EQ(guess.role, role) << header << " " << json(samples).dump();
        EXPECT_EQ(guess.confidence, confidence) << header << " " << json(samples).dump();
    }
    // Header words: camelCase, joined words, punctuation and the head last.
    const std::vector<std::tuple<std::string, std::vector<std::string>>> splits = {
        {"TotalAmount", {"total", "amount"}},          {"LastUpdated", {"last", "updated"}},
        {"ShipAmount", {"ship", "amount"}},            {"Lineitem name", {"lineitem", "name"}},
        {"POAddressLine1", {"po", "address", "line", "1"}}, {"*InvoiceDate", {"invoice", "date"}},
        {"Memo/Description", {"memo", "description"}}, {"amazon-order-id", {"amazon", "order", "id"}},
    };
    for (const auto& [header, words] : splits) EXPECT_EQ(import::header_words(header), words) << header;
}

// ---------------------------------------------------------------------------------------------
// Commands through the router
// ---------------------------------------------------------------------------------------------

struct ImportsFixture : ::testing::Test {
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>()};

    std::string import(const std::string& name) {
        auto reply = h.call("import_file", json{{"filePath", fixture(name)}}.dump());
        if (!reply) throw std::runtime_error(reply.error());
        return json::parse(*reply)["id"];
    }
    json call(std::string_view name, const json& args) {
        auto reply = h.call(name, args.dump());
        if (!reply) throw std::runtime_error(std::string(name) + ": " + reply.error());
        return json::parse(*reply);
    }
    // The reply's text as the page receives it (key order included).
    std::string raw(std::string_view name, const json& args) {
        auto reply = h.call(name, args.dump());
        if (!reply) throw std::runtime_error(std::string(name) + ": " + reply.error());
        return *reply;
    }
    std::string error(std::string_view name, const json& args) {
        auto reply = h.call(name, args.dump());
        return reply ? "" : reply.error();
    }
    json normalize(const std::string& id, const json& mapping) {
        return call("normalize_import", {{"importId", id}, {"mapping", mapping}});
    }
    // Every row of every table, each value quoted: equal dumps are equal databases.
    std::string dump() {
        auto guard = h.db->lock();
        auto tables = (*guard)->query_map(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
            [](Row& r) { return r.get<std::string>(0); });
        std::string out;
        for (const auto& table : *tables) {
            auto columns = (*guard)->query_map("SELECT name FROM pragma_table_info(?1)",
                                               [](Row& r) { return r.get<std::string>(0); }, table);
            std::string select;
            for (const auto& c : *columns) select += fmt::format("{}quote(\"{}\")", select.empty() ? "" : " || '|' || ", c);
            auto rows = (*guard)->query_map(fmt::format("SELECT {} FROM \"{}\" ORDER BY 1", select, table),
                                            [](Row& r) { return r.get<std::string>(0); });
            out += table + "\n";
            for (const auto& row : *rows) out += "  " + row + "\n";
        }
        return out;
    }
};

std::map<std::string, std::pair<std::string, double>> roles_of(const json& detections) {
    std::map<std::string, std::pair<std::string, double>> out;
    for (const auto& d : detections) out[d["column_name"]] = {d["detected_role"], d["confidence"]};
    return out;
}

TEST_F(ImportsFixture, DetectionByHeaderThenByShape) {
    const std::string reply = raw("detect_columns", {{"importId", import("roles.csv")}});
    const json detections = json::parse(reply);
    // One entry a column, in the file's order, keys in the record's order.
    ASSERT_EQ(detections.size(), 16u);
    EXPECT_EQ(reply.substr(1, reply.find('}')),
              R"({"column_name":"Invoice Date","detected_role":"date","confidence":0.9,)"
              R"("sample_values":["2024-01-02","2024-01-03","2024-01-04","2024-01-05"],)"
              R"("sample_dates":["2024-01-02","2024-01-03","2024-01-04","2024-01-05"],"remembered":false})");
    // Each role is then kept on one column (the header's own guesses are the table of
    // HeaderAndSampleCases), by what the headers name and then by the values, not by position.
    const std::map<std::string, std::pair<std::string, double>> expected = {
        {"Invoice Date", {"date", 0.9}},
        {"Due", {"ignore", 0.3}},               // a date word, but x is no date
        {"Holiday Pay", {"ignore", 0.3}},       // no word of a role, and x is nothing
        {"Payment Status", {"payment_status", 0.85}},  // a payment status over a stage of paid words
        {"Product Name", {"ignore", 0.3}},      // an item's name, but Description names the description
        {"Description", {"service", 0.8}},
        {"Internet Plan", {"ignore", 0.3}},     // "net" inside a word is no word
        {"Ref", {"ignore", 0.3}},               // 3 of 4 date-like, but Invoice Date names the date
        {"Figures", {"ignore", 0.3}},           // amounts by their shape, but Money names money
        {"Figures Short", {"ignore", 0.3}},
        {"Money", {"amount", 0.9}},
        {"Notes", {"ignore", 0.3}},             // no samples
        {"Stage", {"ignore", 0.3}},
        {"Type", {"category", 0.85}},
        {"Client", {"customer", 0.85}},
        {"Qty", {"ignore", 0.3}},
    };
    EXPECT_EQ(roles_of(detections), expected);
    EXPECT_EQ(detections[11]["sample_values"], json::array());
    EXPECT_EQ(detections[8]["sample_values"].size(), 3u);  // the empty cell is no sample
}

// The shares are taken over more rows than the ten shown: in the first ten each column is just
// short of its share, and the eleventh row tips it over. Two date columns go to the one whose
// values read as dates more often.
TEST_F(ImportsFixture, DetectionSharesAreTakenOverMoreRowsThanTheSamples) {
    const json detections = call("detect_columns", {{"importId", import("thresholds.csv")}});
    const std::map<std::string, std::pair<std::string, double>> expected = {
        {"A", {"ignore", 0.3}}, {"B", {"amount", 0.6}}, {"C", {"payment_status", 0.8}}, {"D", {"date", 0.8}}};
    EXPECT_EQ(roles_of(detections), expected);
    for (const auto& d : detections) EXPECT_EQ(d["sample_values"].size(), 10u);  // only ten are shown
}

TEST_F(ImportsFixture, DetectionOfShortRowsBrokenJsonAndMissingImports) {
    ASSERT_TRUE(insert_import(*h.db, "short", "s.csv", "2024-01-01T00:00:00+00:00", 2, R"(["Client","Total"])",
                              R"([["Acme"],["Birch","12"]])"));
    const json d = call("detect_columns", {{"importId", "short"}});
    EXPECT_EQ(d[0]["sample_values"], json::parse(R"(["Acme","Birch"])"));
    EXPECT_EQ(d[1]["sample_values"], json::parse(R"(["12"])"));

    ASSERT_TRUE(insert_import(*h.db, "broken", "b.csv", "2024-01-01T00:00:00+00:00", 1, R"({"a":1})", "[[1]]"));
    EXPECT_EQ(call("detect_columns", {{"importId", "broken"}}), json::array());

    EXPECT_EQ(error("detect_columns", {{"importId", "nope"}}), "Import not found: Query returned no rows");
    EXPECT_EQ(error("normalize_import", {{"importId", "nope"}, {"mapping", json::object()}}),
              "Import not found: Query returned no rows");
}

TEST_F(ImportsFixture, ConfirmedRolesAreProposedForTheSameColumnSet) {
    const std::string first = import("ledger_2024.csv");
    // A partial mapping: the columns it leaves out go back to the heuristic.
    normalize(first, {{"Date", "date"}, {"Amount", "amount"}, {"Client", "ignore"}, {"Status", "notes"}});
    const json again = call("detect_columns", {{"importId", import("ledger_2024.csv")}});
    const std::map<std::string, std::pair<std::string, double>> expected = {
        {"Date", {"date", 1.0}},        {"Amount", {"amount", 1.0}},  {"Client", {"ignore", 1.0}},
        {"Status", {"notes", 1.0}},     {"Service", {"service", 0.8}}, {"Category", {"category", 0.85}},
    };
    EXPECT_EQ(roles_of(again), expected);
    EXPECT_EQ(again[0]["confidence"].dump(), "1.0");
    // The page says a remembered role is remembered, Ignore included; a guess is no memory.
    for (const auto& d : again) EXPECT_EQ(d["remembered"], d["confidence"] == 1.0) << d["column_name"];
    // The stored row: keyed by the column set, columns in file order, timestamps of the run.
    auto guard = h.db->lock();
    auto key = (*guard)->query_value<std::string>("SELECT column_hash FROM column_mappings");
    EXPECT_EQ(*key, import::column_hash({"Status", "Amount", "Category", "Service", "Client", "Date"}));
    auto names = (*guard)->query_value<std::string>("SELECT column_names FROM column_mappings");
    EXPECT_EQ(*names, R"(["Date","Client","Service","Category","Amount","Status"])");
}

// A column holding one value on every filled row (an account's name, a terminal's device) would
// make every sale one customer's: it is not proposed, however it is written; a second value,
// even past the rows sampled, makes it a customer column. A header saying customer, client or
// buyer is the customer even of one value: a sole trader with one client.
TEST_F(ImportsFixture, ACustomerColumnOfOneValueIsNotProposed) {
    const std::vector<std::string> acme(12, "Acme");
    auto with = [&](std::vector<std::string> cells, std::vector<std::string> more) {
        cells.insert(cells.end(), more.begin(), more.end());
        return cells;
    };
    std::vector<std::string> far(2'500, "Acme");
    far.push_back("Birch");
    // the middle column's header and cells, the role proposed for it
    const std::vector<std::tuple<std::string, std::vector<std::string>, std::string>> cases = {
        {"Name", with(acme, {"Birch"}), "customer"},
        {"Name", far, "customer"},  // the second value comes past the rows of evidence
        {"Account Name", with(acme, {" ACME ", "acme"}), "ignore"},
        {"Company", {"Acme", "", "Acme"}, "ignore"},
        {"Name", {"Acme", "", ""}, "customer"},  // one filled cell says nothing yet
        {"Contact", {"Acme", "Birch", "Acme"}, "customer"},
        {"Client", with(acme, {" ACME ", "acme"}), "customer"},
        {"Customer Name", {"Acme", "Acme"}, "customer"},
    };
    int n = 0;
    for (const auto& [header, cells, role] : cases) {
        const std::string id = "one" + std::to_string(n++);
        json rows = json::array();
        for (std::size_t r = 0; r < cells.size(); ++r)
            rows.push_back({fmt::format("{:02}/04/2026", r % 28 + 1), cells[r], "5"});
        ASSERT_TRUE(insert_import(*h.db, id, id + ".csv", "2026-01-01T00:00:00+00:00",
                                  static_cast<std::int32_t>(cells.size()), json({"Date", header, "Amount"}).dump(),
                                  rows.dump()));
        EXPECT_EQ(call("detect_columns", {{"importId", id}})[1]["detected_role"], role) << header << " " << cells.size();
    }
}

// Every file without a header row of one width has the same numbered columns: what was chosen
// for one bank's layout says nothing of another's, so it is not proposed again.
TEST_F(ImportsFixture, RememberedRolesAreProposedOnlyForAFileWithAHeaderRow) {
    const std::string numbered = R"(["Column 1","Column 2","Column 3"])";
    ASSERT_TRUE(insert_import(*h.db, "a", "a.csv", "2026-01-01T00:00:00+00:00", 2, numbered,
                              R"([["01/04/2026","-12.50","WOOLWORTHS 1234"],["02/04/2026","+2500.00","ACME PTY LTD"]])"));
    normalize("a", {{"Column 1", "date"}, {"Column 2", "amount"}, {"Column 3", "service"}});
    // Another bank: the description first, then the date and the amount.
    ASSERT_TRUE(insert_import(*h.db, "b", "b.csv", "2026-01-01T00:00:00+00:00", 2, numbered,
                              R"([["TELSTRA BPAY","03/04/2026","-89.95"],["BUNNINGS 8812","04/04/2026","-86.40"]])"));
    const std::map<std::string, std::pair<std::string, double>> guessed = {
        {"Column 1", {"service", 0.6}}, {"Column 2", {"date", 0.8}}, {"Column 3", {"amount", 0.6}}};
    EXPECT_EQ(roles_of(call("detect_columns", {{"importId", "b"}})), guessed);
    // Names that are not exactly Column 1 to N are a header row, remembered as any other.
    const std::string named = R"(["Column 1","Column 2","Notes"])";
    const std::string rows = R"([["01/04/2026","-12.50","x"]])";
    ASSERT_TRUE(insert_import(*h.db, "c", "c.csv", "2026-01-01T00:00:00+00:00", 1, named, rows));
    normalize("c", {{"Column 1", "date"}, {"Column 2", "amount"}, {"Notes", "service"}});
    ASSERT_TRUE(insert_import(*h.db, "d", "d.csv", "2026-01-01T00:00:00+00:00", 1, named, rows));
    const std::map<std::string, std::pair<std::string, double>> remembered = {
        {"Column 1", {"date", 1.0}}, {"Column 2", {"amount", 1.0}}, {"Notes", {"service", 1.0}}};
    EXPECT_EQ(roles_of(call("detect_columns", {{"importId", "d"}})), remembered);
}

// Imports stored before column names were made unique kept a repeated or blank header as it was,
// and a mapping keyed by name could not tell those columns apart. They read as a new import of
// the same file does: every command names the columns alike, the proposals accepted normalise,
// and the mapping is remembered under those names for the next import of the file.
TEST_F(ImportsFixture, AnImportStoredWithRepeatedNamesReadsAsANewImportOfItsFile) {
    ASSERT_TRUE(insert_import(*h.db, "old", "old.csv", "2026-01-01T00:00:00+00:00", 2, R"(["Date","Amount","Date",""])",
                              R"([["01/04/2026","12.50","02/04/2026","x"],["03/04/2026","-4.00","04/04/2026","y"]])"));
    const json names = {"Date", "Amount", "Date (2)", "Column 4"};
    EXPECT_EQ(call("get_imports", json::object())[0]["column_names"], names);
    EXPECT_EQ(call("get_import_preview", {{"importId", "old"}})["column_names"], names);
    const json detected = call("detect_columns", {{"importId", "old"}});
    json mapping = json::object();
    for (const auto& d : detected) mapping[d["column_name"].get<std::string>()] = d["detected_role"];
    // No header names a description: the text column that varies is proposed as one.
    EXPECT_EQ(mapping, json({{"Date", "date"}, {"Amount", "amount"}, {"Date (2)", "ignore"}, {"Column 4", "service"}}));
    EXPECT_EQ(normalize("old", mapping)["transactions_created"], 2);
    {
        auto guard = h.db->lock();
        auto dates = (*guard)->query_map("SELECT date FROM transactions ORDER BY date",
                                         [](Row& r) { return r.get<std::string>(0); });
        EXPECT_EQ(*dates, (std::vector<std::string>{"2026-04-01", "2026-04-03"}));
        EXPECT_EQ(*(*guard)->query_value<std::string>("SELECT column_names FROM column_mappings"), names.dump());
    }
    // A new import of the file: the same names, so the roles just confirmed come back.
    const std::string fresh = import("repeated_names.csv");
    EXPECT_EQ(call("get_import_preview", {{"importId", fresh}})["column_names"], names);
    const std::map<std::string, std::pair<std::string, double>> remembered = {
        {"Date", {"date", 1.0}}, {"Amount", {"amount", 1.0}}, {"Date (2)", {"ignore", 1.0}},
        {"Column 4", {"service", 1.0}}};
    EXPECT_EQ(roles_of(call("detect_columns", {{"importId", fresh}})), remembered);
    // Names already unique read as stored.
    EXPECT_EQ(import::parse_column_names(R"j(["Amount","Amount (2)","Column 1"])j"),
              (std::vector<std::string>{"Amount", "Amount (2)", "Column 1"}));
}

TEST_F(ImportsFixture, NormalizingTwiceIsRefusedAndChangesNothing) {
    const std::string id = import("cells.csv");
    normalize(id, {{"Date", "date"}, {"Amount", "amount"}, {"Service", "service"}});
    const std::string before = dump();
    EXPECT_EQ(error("normalize_import", {{"importId", id}, {"mapping", {{"Date", "date"}}}}),
              "This import has already been normalized");
    EXPECT_EQ(dump(), before);
}

TEST_F(ImportsFixture, AFailureAtAnyRowLeavesTheDatabaseAsItWas) {
    h.exec("INSERT INTO customers (id, name, created_at, updated_at) VALUES ('c0', 'Birch & Co', 't', 't')");
    const std::string id = import("ledger_2024.csv");
    const json mapping = {{"Date", "date"}, {"Client", "customer"}, {"Service", "service"},
                          {"Category", "category"}, {"Amount", "amount"}, {"Status", "payment_status"}};
    const std::string before = dump();
    // Row 1 fails on its first statement; row 20 after customers, transactions and totals were written.
    for (int failing_row : {1, 20}) {
        h.exec(fmt::format("CREATE TEMP TRIGGER fail_at BEFORE INSERT ON transactions "
                           "WHEN (SELECT COUNT(*) FROM transactions WHERE import_id IS NOT NULL) >= {} "
                           "BEGIN SELECT RAISE(ABORT, 'forced failure'); END",
                           failing_row - 1));
        EXPECT_EQ(error("normalize_import", {{"importId", id}, {"mapping", mapping}}),
                  "Failed to create transaction: forced failure");
        h.exec("DROP TRIGGER fail_at");
        EXPECT_EQ(dump(), before) << "row " << failing_row;
    }
    // The import is still unmarked, so the run can be made again.
    EXPECT_EQ(normalize(id, mapping)["transactions_created"], 39);
}

TEST_F(ImportsFixture, AMappingIsSavedAsItCame) {
    const std::string id = import("roles.csv");
    normalize(id, {{"Invoice Date", "date"}, {"Client", "ignore"}, {"Figures", "amount"}, {"Elsewhere", "amount"}});
    auto guard = h.db->lock();
    // The mapping is saved as it came, the column this import lacks included.
    auto saved = (*guard)->query_value<std::string>("SELECT mapping_json FROM column_mappings");
    EXPECT_EQ(json::parse(*saved),
              json({{"Invoice Date", "date"}, {"Client", "ignore"}, {"Figures", "amount"}, {"Elsewhere", "amount"}}));
}

TEST_F(ImportsFixture, EmptyImportIsMarkedAndItsMappingSaved) {
    ASSERT_TRUE(insert_import(*h.db, "e", "e.csv", "2024-01-01T00:00:00+00:00", 0, R"(["a","b"])", "[]"));
    EXPECT_EQ(normalize("e", {{"a", "date"}, {"b", "amount"}})["transactions_created"], 0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM normalized_imports WHERE import_id = 'e'"), 1);
    EXPECT_EQ(json::parse(raw("get_import_preview", {{"importId", "e"}}))["normalized"], true);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM column_mappings"), 1);
    // The import's own row is never rewritten to mark it; deleting the import takes the mark.
    EXPECT_EQ(h.count("SELECT normalized FROM imports"), 0);
    raw("delete_import", {{"importId", "e"}});
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM normalized_imports"), 0);
}

TEST_F(ImportsFixture, AnImportMarkedInAFileWrittenBeforeStaysNormalized) {
    ASSERT_TRUE(insert_import(*h.db, "old", "old.csv", "2024-01-01T00:00:00+00:00", 0, R"(["a"])", "[]"));
    h.exec("UPDATE imports SET normalized = 1 WHERE id = 'old'");
    EXPECT_EQ(json::parse(raw("get_import_preview", {{"importId", "old"}}))["normalized"], true);
    EXPECT_EQ(error("normalize_import", {{"importId", "old"}, {"mapping", {{"a", "date"}}}}),
              "This import has already been normalized");
}

// A customer's figures are those the accounting syncs give it: its income as its lifetime value,
// and the count and first and last dates of all its transactions, stored before or now; a
// customer the import does not touch keeps its figures.
TEST_F(ImportsFixture, CustomersMatchByUnicodeLowerCaseAndTotalsAreRecountedAsTheSyncsDo) {
    h.exec("INSERT INTO customers (id, name, first_transaction_date, last_transaction_date, lifetime_value, "
           "transaction_count, created_at, updated_at) VALUES ('c1', 'ÉCOLE Zoë', '2024-03-01', '2024-05-01', 999, 7, 't', 't'), "
           "('c2', 'Untouched', '2023-01-01', '2023-02-01', 42, 2, 't', 't')");
    h.exec("INSERT INTO transactions (id, date, type, amount, customer_id, created_at) VALUES "
           "('t1', '2024-03-01', 'income', 10, 'c1', 't'), ('t2', '2024-05-01', 'expense', 3, 'c1', 't')");
    ASSERT_TRUE(insert_import(*h.db, "u", "u.csv", "2024-01-01T00:00:00+00:00", 6, R"(["d","who","amt","what","amt2"])",
                              R"([["2024-04-01","école zoë\u00a0","-50","a","7"],)"
                              R"(["2024-04-02"," ","5","b","8"],)"
                              R"(["2024-04-03","New One","5","c","9"],)"
                              R"(["2024-04-04","NEW ONE","5","d"],)"
                              R"(["2099-01-01","École Zoë","5","e","1"],)"
                              R"(["2024-04-02","new one","5","f","2"]])"));
    const auto cache = h.count("PRAGMA cache_size");
    const json result = normalize("u", {{"d", "date"}, {"who", "customer"}, {"amt", "amount"}, {"what", "service"},
                                        {"amt2", "ignore"}});
    EXPECT_EQ(result["transactions_created"], 6);
    EXPECT_EQ(result["customers_created"], 1);
    EXPECT_EQ(h.count("PRAGMA cache_size"), cache);  // the run's larger cache is given back
    auto guard = h.db->lock();
    auto customers = (*guard)->query_map(
        "SELECT name, lifetime_value, transaction_count, first_transaction_date, last_transaction_date FROM customers ORDER BY name",
        [](Row& r) {
            return fmt::format("{}|{}|{}|{}|{}", r.get<std::string>(0), r.get<double>(1), r.get<std::int64_t>(2),
                               r.get<std::string>(3), r.get<std::string>(4));
        });
    // The expense of -50 adds nothing to ÉCOLE Zoë's 10 + 5 of income; the dates compare as text.
    EXPECT_EQ(*customers, (std::vector<std::string>{"New One|15|3|2024-04-02|2024-04-04",
                                                    "Untouched|42|2|2023-01-01|2023-02-01",
                                                    "ÉCOLE Zoë|15|4|2024-03-01|2099-01-01"}));
}

// The figures an import stores, counted as it writes, are those SQLite's own recount of every
// row gives: for customers with earlier rows, one of them dated by a blob rather than text
// (which SQLite orders apart), and one the import creates.
TEST_F(ImportsFixture, CustomerFiguresCountedAsRowsAreWrittenMatchARecount) {
    h.exec("INSERT INTO customers (id, name, created_at, updated_at) VALUES ('c1', 'Acme', 't', 't'), "
           "('c2', 'Numbered', 't', 't')");
    h.exec("INSERT INTO transactions (id, date, type, amount, customer_id, created_at) VALUES "
           "('t1', '2024-06-01', 'income', 0.1, 'c1', 't'), ('t2', '2023-01-05', 'expense', 4, 'c1', 't'), "
           "('t3', '2024-02-02', 'income', 0.7, 'c1', 't'), ('t4', CAST('2020-01-01' AS BLOB), 'income', 3, 'c2', 't')");
    std::string rows = "[";
    for (int i = 0; i < 300; ++i) {
        const char* who = i % 3 == 0 ? "ACME" : i % 3 == 1 ? "numbered" : "Newcomer";
        rows += fmt::format(R"({}["2024-{:02}-{:02}","{}","{}{}.{}"])", i ? "," : "", i % 12 + 1, i % 28 + 1, who,
                            i % 4 == 0 ? "-" : "", i + 1, i % 10);
    }
    rows += "]";
    ASSERT_TRUE(insert_import(*h.db, "f", "f.csv", "2024-01-01T00:00:00+00:00", 300, R"(["d","who","amt"])", rows));
    EXPECT_EQ(normalize("f", {{"d", "date"}, {"who", "customer"}, {"amt", "amount"}})["transactions_created"], 300);
    struct Figures {
        std::string name, first, last;
        std::int64_t count;
        double income;
    };
    auto figures = [&] {
        auto guard = h.db->lock();
        auto all = (*guard)->query_map(
            "SELECT name, COALESCE(CAST(first_transaction_date AS TEXT), '-'), "
            "COALESCE(CAST(last_transaction_date AS TEXT), '-'), transaction_count, lifetime_value "
            "FROM customers ORDER BY name",
            [](Row& r) {
                return Figures{r.get<std::string>(0), r.get<std::string>(1), r.get<std::string>(2),
                               r.get<std::int64_t>(3), r.get<double>(4)};
            });
        EXPECT_TRUE(all);
        return all ? *all : std::vector<Figures>{};
    };
    const auto stored = figures();
    h.exec(std::string(kRecomputeCustomerAggregatesSql));
    const auto recounted = figures();
    ASSERT_EQ(stored.size(), 3u);
    ASSERT_EQ(recounted.size(), 3u);
    for (std::size_t k = 0; k < stored.size(); ++k) {
        SCOPED_TRACE(stored[k].name);
        EXPECT_EQ(stored[k].count, recounted[k].count);
        EXPECT_EQ(stored[k].first, recounted[k].first);
        EXPECT_EQ(stored[k].last, recounted[k].last);
        EXPECT_DOUBLE_EQ(stored[k].income, recounted[k].income);
    }
    EXPECT_EQ(stored[0].count, 103);  // Acme: its three earlier rows and a hundred new ones
    EXPECT_EQ(stored[0].first, "2023-01-05");
    EXPECT_EQ(stored[2].last, "2020-01-01");  // Numbered's: a blob sorts after any text
}

// A stored import of one text column "When" and an amount a row (1, 2, 3, ...).
std::string store_dates(cmdtest::Harness& h, const std::string& id, const std::vector<std::string>& dates) {
    json rows = json::array();
    for (std::size_t i = 0; i < dates.size(); ++i) rows.push_back({dates[i], std::to_string(i + 1)});
    if (!insert_import(*h.db, id, id + ".csv", "2026-01-01T00:00:00+00:00", static_cast<std::int32_t>(dates.size()),
                       R"(["When","Amount"])", rows.dump()))
        throw std::runtime_error("storing failed");
    return id;
}

TEST_F(ImportsFixture, EachDateColumnIsReadInItsOwnDayMonthOrder) {
    // Twelve ambiguous dates, then the one value that decides, past the rows detection samples.
    std::vector<std::string> month_first(12, "12/02/2026");
    for (int i = 0; i < 12; ++i) month_first[i] = fmt::format("12/{:02}/2026", i + 1);
    month_first.push_back("12/13/2026");
    std::vector<std::string> day_first(12);
    for (int i = 0; i < 12; ++i) day_first[i] = fmt::format("{:02}/12/2026", i + 1);
    day_first.push_back("13/12/2026");
    // column, its values, the first five dates stored, the reading the owner is told of (only
    // where no part passes 12, so the order came from the dates' own sequence)
    const std::vector<std::tuple<std::string, std::vector<std::string>, std::vector<std::string>, json>> cases = {
        {"day", day_first, {"2026-12-01", "2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05"}, nullptr},
        {"month", month_first, {"2026-12-01", "2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05"}, nullptr},
        // Nothing says month first: Australian files write the day first.
        {"ambiguous", {"02/12/2026", "05/12/2026", "08/12/2026", "11/12/2026", "2026-12-20"},
         {"2026-12-02", "2026-12-05", "2026-12-08", "2026-12-11", "2026-12-20"}, "day_first"},
        // The second part steps between neighbours while the first stays: it is the day.
        {"sequence", {"04/01/2026", "04/02/2026", "04/03/2026", "04/06/2026", "04/09/2026"},
         {"2026-04-01", "2026-04-02", "2026-04-03", "2026-04-06", "2026-04-09"}, "month_first"},
        // Dates that read the same either way leave nothing to tell.
        {"same", {"05/05/2026", "06/06/2026", "2026-12-20", "07/07/2026", "08/08/2026"},
         {"2026-05-05", "2026-06-06", "2026-12-20", "2026-07-07", "2026-08-08"}, nullptr},
        // Values of both kinds: day first, and the one impossible that way read the other way round.
        {"mixed", {"12/02/2026", "12/13/2026", "13/12/2026", "02/12/2026", "12/12/2026"},
         {"2026-02-12", "2026-12-13", "2026-12-13", "2026-12-02", "2026-12-12"}, nullptr},
    };
    for (const auto& [id, values, stored, told] : cases) {
        store_dates(h, id, values);
        // The mapping step's preview shows each date as normalisation then stores it.
        const json detected = call("detect_columns", {{"importId", id}});
        EXPECT_EQ(detected[0]["sample_dates"], json(stored)) << id;
        EXPECT_EQ(detected[1]["sample_dates"], json(std::vector<std::nullptr_t>(5, nullptr))) << id;
        const json result = normalize(id, {{"When", "date"}, {"Amount", "amount"}});
        EXPECT_EQ(result["transactions_created"], values.size()) << id;
        EXPECT_EQ(result["date_order"], told) << id;
        auto guard = h.db->lock();
        auto dates = (*guard)->query_map(
            "SELECT date FROM transactions WHERE import_id = ?1 ORDER BY amount LIMIT 5",
            [](Row& r) { return r.get<std::string>(0); }, id);
        EXPECT_EQ(*dates, stored) << id;
    }
    auto guard = h.db->lock();
    EXPECT_EQ(*(*guard)->query_value<std::string>("SELECT date FROM transactions WHERE import_id = 'month' AND amount = 13"),
              "2026-12-13");
    EXPECT_EQ(*(*guard)->query_value<std::string>("SELECT date FROM transactions WHERE import_id = 'day' AND amount = 13"),
              "2026-12-13");
}

TEST_F(ImportsFixture, RowsWithoutADateAreLeftOutAndCounted) {
    ASSERT_TRUE(insert_import(*h.db, "u", "u.csv", "2026-01-01T00:00:00+00:00", 7, R"(["Date","Client","Amount","What"])",
                              R"([["02/12/2026","Acme","100","Plumbing"],)"
                              R"j(["(995.50)","Birch","200","Parts"],)j"
                              R"(["","Birch","300","Parts"],)"
                              R"(["31/02/2026","Birch","400","Parts"],)"
                              R"j(["  (995.50) ","Birch","500","Parts"],)j"
                              R"(["02/12/2026","Acme","100","Plumbing"],)"
                              R"(["03/12/2026","Acme","-100","Plumbing"]])"));
    const json result =
        normalize("u", {{"Date", "date"}, {"Client", "customer"}, {"Amount", "amount"}, {"What", "service"}});
    EXPECT_EQ(result, json({{"transactions_created", 3}, {"customers_created", 1}, {"import_id", "u"},
                            {"undated_rows", 4}, {"duplicate_rows", 0},
                            {"undated_examples", {"(995.50)", "", "31/02/2026"}}, {"no_amount_rows", 0},
                            {"no_amount_examples", json::array()}, {"multiple_amount_rows", 0},
                            // The first three of the four, with every cell.
                            {"undated_example_rows",
                             {{"(995.50)", "Birch", "200", "Parts"}, {"", "Birch", "300", "Parts"},
                              {"31/02/2026", "Birch", "400", "Parts"}}},
                            {"no_amount_example_rows", json::array()},
                            {"multiple_amount_example_rows", json::array()}, {"zero_amount_columns", json::array()},
                            {"failed_payment_rows", 0}, {"failed_payment_example_rows", json::array()},
                            {"zero_amount_rows", 0}, {"zero_amount_example_rows", json::array()},
                            {"document_line_rows", 0}, {"document_line_example_rows", json::array()},
                            {"document_column", nullptr}, {"figure_column", nullptr}, {"figure_rows", 0},
                            {"no_money_rows", 0}, {"no_money_example_rows", json::array()},
                            {"no_money_column", nullptr}, {"refunded_rows", 0},
                            {"refunded_example_rows", json::array()}, {"refund_column", nullptr},
                            // No date passes 12: 02/12/2026 read day first, as the owner is told.
                            {"date_order", "day_first"}}));
    auto guard = h.db->lock();
    auto stored = (*guard)->query_map("SELECT date || ' ' || type || ' ' || amount FROM transactions ORDER BY date",
                                      [](Row& r) { return r.get<std::string>(0); });
    EXPECT_EQ(*stored, (std::vector<std::string>{"2026-12-02 income 100.0", "2026-12-02 income 100.0",
                                                 "2026-12-03 expense 100.0"}));
    // Birch appears only in rows left out: no customer for it.
    EXPECT_EQ(*(*guard)->query_value<std::string>("SELECT group_concat(name) FROM customers"), "Acme");
}

TEST_F(ImportsFixture, ADateColumnWithoutASingleDateIsRefusedAndWritesNothing) {
    ASSERT_TRUE(insert_import(*h.db, "m", "m.csv", "2026-01-01T00:00:00+00:00", 2, R"(["Date","Amount","Client"])",
                              R"j([["02/12/2026","1,234.50","Acme"],["05/12/2026","(995.50)","Birch"]])j"));
    const std::string before = dump();
    EXPECT_EQ(error("normalize_import", {{"importId", "m"}, {"mapping", {{"Date", "amount"}, {"Amount", "date"},
                                                                           {"Client", "customer"}}}}),
              "None of the rows has a date in the column mapped as Date (\"Amount\"; it holds \"1,234.50\"), so "
              "nothing was imported. Map the column that holds the dates.");
    EXPECT_EQ(dump(), before);
    // Still not normalised: the owner maps again.
    EXPECT_EQ(normalize("m", {{"Date", "date"}, {"Amount", "amount"}, {"Client", "customer"}})["transactions_created"], 2);
}

// A bank export as Australian banks write it: day-first dates, thousands separators, debits in
// brackets. Detection's proposals, taken as they are, store it as written.
TEST_F(ImportsFixture, ABankExportIsProposedAndStoredAsWritten) {
    ASSERT_TRUE(insert_import(*h.db, "bank", "bank.csv", "2026-01-01T00:00:00+00:00", 4,
                              R"(["Date","Narrative","Amount","Balance"])",
                              R"([["02/12/2026","Invoice 1041 Harbour Cafe","1,234.50","10,234.50"],)"
                              R"j(["05/12/2026","Plumbing supplies","(995.50)","9,239.00"],)j"
                              R"(["08/12/2026","Invoice 1042 Bondi Dental","2,000.00","11,239.00"],)"
                              R"j(["11/12/2026","Van lease","(1,250.00)","9,989.00"]])j"));
    const json detected = call("detect_columns", {{"importId", "bank"}});
    const std::map<std::string, std::pair<std::string, double>> expected = {
        {"Date", {"date", 0.9}}, {"Narrative", {"service", 0.8}}, {"Amount", {"amount", 0.9}},
        {"Balance", {"ignore", 0.3}}};  // a running balance is the amount only when nothing else is
    EXPECT_EQ(roles_of(detected), expected);
    json mapping = json::object();
    for (const auto& d : detected) mapping[d["column_name"].get<std::string>()] = d["detected_role"];
    EXPECT_EQ(normalize("bank", mapping)["transactions_created"], 4);
    auto guard = h.db->lock();
    auto stored = (*guard)->query_map(
        "SELECT date || ' ' || type || ' ' || amount || ' ' || description FROM transactions ORDER BY date",
        [](Row& r) { return r.get<std::string>(0); });
    EXPECT_EQ(*stored, (std::vector<std::string>{"2026-12-02 income 1234.5 Invoice 1041 Harbour Cafe",
                                                 "2026-12-05 expense 995.5 Plumbing supplies",
                                                 "2026-12-08 income 2000.0 Invoice 1042 Bondi Dental",
                                                 "2026-12-11 expense 1250.0 Van lease"}));
}

TEST_F(ImportsFixture, ListPreviewDeleteAndClear) {
    EXPECT_EQ(call("get_imports", json::object()), json::array());
    const std::string older = import("many_rows.csv");
    const std::string newer = import("ledger_2024.csv");
    // Stored a second apart by their creation times.
    h.exec(fmt::format("UPDATE imports SET created_at = '2024-01-01T00:00:01+00:00' WHERE id = '{}';"
                       "UPDATE imports SET created_at = '2024-01-01T00:00:00+00:00' WHERE id = '{}'", newer, older));
    ASSERT_TRUE(insert_import(*h.db, "odd", "odd.csv", "2023-01-01T00:00:00+00:00", 7, "[1,2]", "not json"));
    h.exec("UPDATE imports SET created_at = '2000-01-01' WHERE id = 'odd'");
    const std::string listed = raw("get_imports", json::object());
    const json list = json::parse(listed);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["id"], newer);
    EXPECT_EQ(list[1]["id"], older);
    EXPECT_TRUE(listed.ends_with(
              R"({"id":"odd","filename":"odd.csv","upload_date":"2023-01-01T00:00:00+00:00","row_count":7,"column_names":[]}])")) << listed;

    const json odd = call("get_import_preview", {{"importId", "odd"}});
    EXPECT_EQ(odd["column_names"], json::array());
    EXPECT_EQ(odd["sample_rows"], json::array());
    EXPECT_EQ(odd["row_count"], 7);
    EXPECT_EQ(call("get_import_preview", {{"importId", older}})["sample_rows"].size(), 5u);
    EXPECT_EQ(call("get_import_preview", {{"importId", import("quoted.csv")}})["sample_rows"].size(), 2u);
    EXPECT_EQ(error("get_import_preview", {{"importId", "nope"}}), "Import not found: Query returned no rows");
    h.exec("UPDATE imports SET normalized = 'yes' WHERE id = 'odd'");
    EXPECT_EQ(call("get_import_preview", {{"importId", "odd"}})["normalized"], false);

    // Deleting a normalised import takes exactly its own transactions, and its customers are
    // recounted over what is left: one kept by a transaction of its own, the others back to none.
    normalize(newer, {{"Date", "date"}, {"Client", "customer"}, {"Amount", "amount"}, {"Service", "service"}});
    const std::string other = import("cells.csv");
    normalize(other, {{"Date", "date"}, {"Amount", "amount"}, {"Service", "service"}});
    h.exec("INSERT INTO transactions (id, date, type, amount, customer_id, created_at) SELECT 'hand', '2023-06-01', "
           "'income', 5, id, 't' FROM customers ORDER BY name LIMIT 1");
    h.exec("INSERT INTO transactions (id, date, type, amount, customer_id, created_at) SELECT 'paid out', '2023-07-01', "
           "'expense', 7, id, 't' FROM customers ORDER BY name LIMIT 1");
    h.exec("INSERT INTO vendors (id, vendor_name) VALUES ('v', 'Vendor')");
    ASSERT_GT(h.count("SELECT COUNT(*) FROM customers"), 1);
    const auto others = h.count("SELECT COUNT(*) FROM transactions") - 39;
    EXPECT_EQ(call("delete_import", {{"importId", newer}}), nullptr);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM transactions"), others);
    EXPECT_EQ(h.count(fmt::format("SELECT COUNT(*) FROM transactions WHERE import_id = '{}'", other)), others - 2);
    {
        auto guard = h.db->lock();
        auto figures = (*guard)->query_map(
            "SELECT transaction_count || ' ' || lifetime_value || ' ' || COALESCE(first_transaction_date, '-') || ' ' "
            "|| COALESCE(last_transaction_date, '-') FROM customers ORDER BY name",
            [](Row& r) { return r.get<std::string>(0); });
        ASSERT_TRUE(figures);
        EXPECT_EQ(figures->front(), "2 5.0 2023-06-01 2023-07-01");
        for (std::size_t i = 1; i < figures->size(); ++i) EXPECT_EQ((*figures)[i], "0 0.0 - -");
    }
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM column_mappings"), 2);
    const std::string before = dump();
    EXPECT_EQ(call("delete_import", {{"importId", "nope"}}), nullptr);
    EXPECT_EQ(dump(), before);

    EXPECT_EQ(call("clear_all_data", json::object()), nullptr);
    for (const char* table : {"transactions", "customers", "imports", "column_mappings"})
        EXPECT_EQ(h.count(fmt::format("SELECT COUNT(*) FROM {}", table)), 0) << table;
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM vendors"), 1);
}

// On a database file, deletion and detection run on connections of their own beside the shared
// one, so that no other command waits for them.
struct ImportsOnAFile : ImportsFixture {
    ImportsOnAFile() {
        h = cmdtest::Harness(std::make_shared<credtest::MemoryCredentialStore>(),
                             std::make_shared<ipc::NullEventSink>(), cmdtest::Storage::file);
    }
};

TEST_F(ImportsOnAFile, DetectionAnswersAsItDoesInMemory) {
    cmdtest::Harness memory{std::make_shared<credtest::MemoryCredentialStore>()};
    for (const char* name : {"ledger_2024.csv", "roles.csv", "cells.csv"}) {
        auto in_memory = memory.call("import_file", json{{"filePath", fixture(name)}}.dump());
        ASSERT_TRUE(in_memory) << in_memory.error();
        const std::string memory_id = json::parse(*in_memory)["id"];
        EXPECT_EQ(raw("detect_columns", {{"importId", import(name)}}),
                  *memory.call("detect_columns", json{{"importId", memory_id}}.dump()))
            << name;
    }
    EXPECT_EQ(error("detect_columns", {{"importId", "nope"}}), "Import not found: Query returned no rows");
}

TEST_F(ImportsOnAFile, ADeletionThatFailsAtAnyStepLeavesEverythingAsItWas) {
    const std::string id = import("ledger_2024.csv");
    normalize(id, {{"Date", "date"}, {"Client", "customer"}, {"Service", "service"}, {"Category", "category"},
                   {"Amount", "amount"}, {"Status", "payment_status"}});
    const std::string before = dump();
    // A trigger of the file (a temporary one would belong to the shared connection alone).
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"BEFORE DELETE ON transactions", "Failed to delete transactions: forced failure"},
        {"BEFORE DELETE ON imports", "Failed to delete import: forced failure"},
        {"BEFORE UPDATE ON customers", "Failed to update customer: forced failure"},
    };
    for (const auto& [when, text] : failures) {
        h.exec(fmt::format("CREATE TRIGGER fail_at {} BEGIN SELECT RAISE(ABORT, 'forced failure'); END", when));
        EXPECT_EQ(error("delete_import", {{"importId", id}}), text);
        h.exec("DROP TRIGGER fail_at");
        EXPECT_EQ(dump(), before) << when;
    }
    EXPECT_EQ(call("delete_import", {{"importId", id}}), nullptr);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM transactions"), 0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM imports"), 0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM normalized_imports"), 0);
    EXPECT_GT(h.count("SELECT COUNT(*) FROM customers"), 0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM customers WHERE transaction_count <> 0 OR lifetime_value <> 0 "
                      "OR first_transaction_date IS NOT NULL OR last_transaction_date IS NOT NULL"),
              0);
}

// ---------------------------------------------------------------------------------------------
// The headless tool over a database file
// ---------------------------------------------------------------------------------------------

struct Invoke {
    dbtest::TempDir dir;

    std::vector<json> run(const std::vector<json>& requests) {
        const auto input = dir / "requests.jsonl";
        const auto output = dir / "replies.jsonl";
        {
            std::ofstream f(input);
            for (const auto& r : requests) f << r.dump() << "\n";
        }
        const std::string command =
            fmt::format("env HOME='{0}' XDG_DATA_HOME='{0}/data' '{1}' < '{2}' > '{3}' 2>/dev/null",
                        dir.path().string(), VANTREL_BINARY_DIR "/vantrel-invoke", input.string(), output.string());
        if (std::system(command.c_str()) != 0) throw std::runtime_error("vantrel-invoke failed");
        std::vector<json> replies;
        std::ifstream f(output);
        for (std::string line; std::getline(f, line);) replies.push_back(json::parse(line));
        return replies;
    }
    // Imports the file, then proposes roles, takes them as the mapping and normalises.
    std::pair<std::string, json> import_and_normalize(const std::string& name) {
        auto imported = run({{{"cmd", "import_file"}, {"args", {{"filePath", fixture(name)}}}}});
        const std::string id = imported.at(0).at("value").at("id");
        auto detected = run({{{"cmd", "detect_columns"}, {"args", {{"importId", id}}}}});
        json mapping = json::object();
        for (const auto& d : detected.at(0).at("value")) mapping[d["column_name"].get<std::string>()] = d["detected_role"];
        auto normalized = run({{{"cmd", "normalize_import"}, {"args", {{"importId", id}, {"mapping", mapping}}}}});
        return {id, normalized.at(0)};
    }
    DatabaseConnection database() {
        auto db = open_database_connection(dir / "data/com.morvelin.vantrel-app/vantrel.db");
        if (!db) throw std::runtime_error(db.error().chain());
        return std::move(*db);
    }
};

TEST(ImportsInvoke, DateAndAmountCellsAsStored) {
    Invoke tool;
    const auto [id, reply] = tool.import_and_normalize("cells.csv");
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    // A date cell of blanks or with text after the date holds no date, and twelve amount cells no
    // amount (a decimal comma, commas between no thousands, a bracket alone, beyond a trillion):
    // those rows are left out and named in the summary.
    EXPECT_EQ(reply["value"]["transactions_created"], 12);
    EXPECT_EQ(reply["value"]["undated_rows"], 2);
    EXPECT_EQ(reply["value"]["undated_examples"], json({"", "2026-04-10xyz"}));
    EXPECT_EQ(reply["value"]["no_amount_rows"], 12);
    EXPECT_EQ(reply["value"]["no_amount_examples"], json({"\xE2\x82\xAC" "1.234,56", "N/A", "inf"}));
    const std::map<std::string, std::tuple<std::string, std::string, double>> expected = {
        {"iso-time", {"2024-03-05", "income", 1}},
        {"year-first", {"2024-03-05", "income", 2}},
        {"either-order", {"2024-04-03", "income", 3}},  // the column writes 15/04/2024: day first
        {"day-first", {"2024-04-15", "income", 4}},
        {"short-year", {"2024-03-05", "income", 5}},
        {"words", {"2024-03-05", "income", 6}},
        {"dollars", {"2024-01-01", "income", 1234.5}},
        {"brackets", {"2024-01-01", "expense", 250}},
        {"minus", {"2024-01-01", "expense", 75}},
        {"plain", {"2024-01-01", "income", 75}},
        {"date-time", {"2026-04-10", "income", 9}},
        {"thousands", {"2024-01-01", "income", 1234567.89}},
    };
    auto db = tool.database();
    auto guard = db.lock();
    auto rows = (*guard)->query_map("SELECT description, date, type, amount FROM transactions", [](Row& r) {
        return std::pair(r.get<std::string>(0), std::tuple(r.get<std::string>(1), r.get<std::string>(2), r.get<double>(3)));
    });
    ASSERT_TRUE(rows) << rows.error().text();
    EXPECT_EQ(std::map(rows->begin(), rows->end()), expected);
}

TEST(ImportsInvoke, WorkbookSerialDatesBecomeDates) {
    Invoke tool;
    const auto [id, reply] = tool.import_and_normalize("serial_date_cells.xlsx");
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    auto preview = tool.run({{{"cmd", "get_import_preview"}, {"args", {{"importId", id}}}}});
    // The stored import keeps the cells' text.
    EXPECT_EQ(preview[0]["value"]["sample_rows"][1][0], "45292.5");
    EXPECT_EQ(preview[0]["value"]["normalized"], true);
    auto db = tool.database();
    auto guard = db.lock();
    auto rows = (*guard)->query_map("SELECT description, date FROM transactions ORDER BY description",
                                    [](Row& r) { return r.get<std::string>(0) + " " + r.get<std::string>(1); });
    EXPECT_EQ(*rows, (std::vector<std::string>{"fraction 2024-01-01", "text 2024-04-15", "whole 2024-01-01"}));
}

// A year of a small firm's books: two customers billed monthly, rent, a refund of a sale on the
// day of the sale, a partial refund and two equal sales on one day (each its own transaction, as
// every row of a file is). Every figure is worked out by hand.
TEST(ImportsInvoke, AYearOfBookkeeping) {
    Invoke tool;
    const auto [id, reply] = tool.import_and_normalize("ledger_2024.csv");
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    // 39 rows, each its own transaction.
    EXPECT_EQ(reply["value"], json({{"transactions_created", 39}, {"customers_created", 2}, {"import_id", id},
                                    {"undated_rows", 0}, {"duplicate_rows", 0}, {"undated_examples", json::array()},
                                    {"no_amount_rows", 0}, {"no_amount_examples", json::array()},
                                    {"multiple_amount_rows", 0}, {"undated_example_rows", json::array()},
                                    {"no_amount_example_rows", json::array()},
                                    {"multiple_amount_example_rows", json::array()}, {"zero_amount_columns", json::array()},
                                    {"failed_payment_rows", 0}, {"failed_payment_example_rows", json::array()},
                                    {"zero_amount_rows", 0}, {"zero_amount_example_rows", json::array()},
                                    {"document_line_rows", 0}, {"document_line_example_rows", json::array()},
                                    {"document_column", nullptr}, {"figure_column", nullptr}, {"figure_rows", 0},
                            {"no_money_rows", 0}, {"no_money_example_rows", json::array()},
                            {"no_money_column", nullptr}, {"refunded_rows", 0},
                            {"refunded_example_rows", json::array()}, {"refund_column", nullptr}, {"date_order", nullptr}}));

    auto db = tool.database();
    auto guard = db.lock();
    auto totals = (*guard)->query_map(
        "SELECT type, COUNT(*), SUM(amount) FROM transactions GROUP BY type ORDER BY type",
        [](Row& r) { return fmt::format("{} {} {}", r.get<std::string>(0), r.get<std::int64_t>(1), r.get<double>(2)); });
    EXPECT_EQ(*totals, (std::vector<std::string>{"expense 14 7400", "income 25 25200"}));
    auto customers = (*guard)->query_map(
        "SELECT name, lifetime_value, transaction_count, first_transaction_date, last_transaction_date "
        "FROM customers ORDER BY name",
        [](Row& r) {
            return fmt::format("{}|{}|{}|{}|{}", r.get<std::string>(0), r.get<double>(1), r.get<std::int64_t>(2),
                               r.get<std::string>(3), r.get<std::string>(4));
        });
    // A customer's lifetime value is its income: the refunds count as transactions, not as money in.
    EXPECT_EQ(*customers, (std::vector<std::string>{"Acme Pty Ltd|15600|14|2024-01-05|2024-12-05",
                                                    "Birch & Co|9600|13|2024-01-15|2024-12-15"}));
    auto march = (*guard)->query_map(
        "SELECT date, type, amount, description, category, payment_status FROM transactions "
        "WHERE date LIKE '2024-03-%' ORDER BY date, type",
        [](Row& r) {
            return fmt::format("{} {} {} {} {} {}", r.get<std::string>(0), r.get<std::string>(1), r.get<double>(2),
                               r.get<std::string>(3), r.get<std::string>(4), r.get<std::string>(5));
        });
    EXPECT_EQ(*march, (std::vector<std::string>{
                          "2024-03-05 expense 1200 Consulting Services Refunded",
                          "2024-03-05 income 1200 Consulting Services Paid",
                          "2024-03-15 income 800 Design Services Pending",
                          "2024-03-20 expense 500 Rent Overheads Paid",
                      }));
}

}  // namespace
}  // namespace vantrel
