// Files as Australian banks, card terminals, accounting tools and owners really write them, each
// imported through the commands with the proposed roles accepted as they are: what is stored is
// what the file means. Beside them, the rules those files need, as tables.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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
#include "import/column_roles.hpp"
#include "import/csv_reader.hpp"
#include "import/header_row.hpp"
#include "import/table_json.hpp"

namespace vantrel {
namespace {

using json = nlohmann::json;

std::string fixture(const std::string& name) { return std::string(VANTREL_TEST_FIXTURES) + "/imports/" + name; }

struct RealFiles : ::testing::Test {
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>()};

    json call(std::string_view name, const json& args) {
        auto reply = h.call(name, args.dump());
        if (!reply) throw std::runtime_error(std::string(name) + ": " + reply.error());
        return json::parse(*reply);
    }
    std::string error(std::string_view name, const json& args) {
        auto reply = h.call(name, args.dump());
        return reply ? "" : reply.error();
    }
    // Stored transactions in row order, as "date signed-amount".
    std::vector<std::string> stored(const std::string& id) {
        auto guard = h.db->lock();
        auto rows = (*guard)->query_map(
            "SELECT date, CASE type WHEN 'expense' THEN -amount ELSE amount END FROM transactions "
            "WHERE import_id = ?1 ORDER BY rowid",
            [](Row& r) { return fmt::format("{} {:.2f}", r.get<std::string>(0), r.get<double>(1)); }, id);
        return *rows;
    }
    std::string insert(const std::string& id, const std::vector<std::string>& columns, const json& rows) {
        if (auto r = insert_import(*h.db, id, id + ".csv", "2026-01-01T00:00:00+00:00",
                                   static_cast<std::int32_t>(rows.size()), json(columns).dump(), rows.dump());
            !r)
            throw std::runtime_error(r.error());
        return id;
    }
};

struct RealFile {
    std::string file;
    std::vector<std::string> columns;
    // Column name to the role detection must propose, for the columns that matter.
    std::map<std::string, std::string> roles;
    std::vector<std::string> transactions;
    int undated_rows;
    std::vector<std::string> undated_examples;
};

TEST_F(RealFiles, EachLayoutIsStoredAsTheFileMeans) {
    const std::vector<std::string> bank_april = {"2026-04-10 -12.50", "2026-04-10 -12.50", "2026-04-11 2500.00",
                                                 "2026-04-14 -89.95", "2026-04-15 12.50"};
    const std::vector<RealFile> files = {
        // The largest banks: no header, the first line is already a transaction.
        {"banks/headerless_balance.csv",
         {"Column 1", "Column 2", "Column 3", "Column 4"},
         {{"Column 1", "date"}, {"Column 2", "amount"}, {"Column 4", "ignore"}},
         bank_april, 0, {}},
        {"banks/headerless_no_balance.csv",
         {"Column 1", "Column 2", "Column 3"},
         {{"Column 1", "date"}, {"Column 2", "amount"}},
         {"2026-03-03 -45.00", "2026-03-03 -45.00", "2026-03-05 1200.00", "2026-03-09 -1850.00"}, 0, {}},
        // Money out and money in in two columns, a running balance beside them.
        {"banks/debit_credit_balance.csv",
         {"Bank Account", "Date", "Narrative", "Debit Amount", "Credit Amount", "Balance", "Categories", "Serial"},
         {{"Date", "date"}, {"Debit Amount", "amount"}, {"Credit Amount", "amount"}, {"Balance", "ignore"}},
         bank_april, 0, {}},
        // Months in words with two-digit years, and a column without a name.
        {"banks/day_month_name.csv",
         {"Date", "Amount", "Account Number", "Column 4", "Transaction Type", "Transaction Details", "Balance",
          "Category", "Merchant Name"},
         {{"Date", "date"}, {"Amount", "amount"}, {"Balance", "ignore"}},
         {"2026-04-10 -12.50", "2026-04-10 -12.50", "2026-04-11 2500.00", "2026-05-02 -89.95"}, 0, {}},
        // A card terminal's item sales: a line per item sold, many alike, and a refund.
        {"business/item_sales.csv",
         {"Date", "Time", "Time Zone", "Category", "Item", "Qty", "Price Point Name", "SKU", "Modifiers Applied",
          "Gross Sales", "Discounts", "Net Sales", "Tax", "Transaction ID", "Payment ID", "Device Name", "Notes",
          "Details", "Event Type", "Location", "Dining Option", "Customer ID", "Customer Name",
          "Customer Reference ID", "Unit", "Count", "Itemization Type"},
         {{"Date", "date"}, {"Time", "ignore"}, {"Time Zone", "ignore"}, {"Item", "service"}, {"Qty", "ignore"},
          {"Gross Sales", "amount"}, {"Net Sales", "ignore"}, {"Tax", "ignore"}, {"Payment ID", "ignore"},
          {"Count", "ignore"}},
         {"2026-04-10 4.50", "2026-04-10 4.50", "2026-04-10 4.50", "2026-04-10 4.50", "2026-04-10 4.50",
          "2026-04-10 4.50", "2026-04-10 6.00", "2026-04-10 5.00", "2026-04-10 -4.50"},
         0, {}},
        // Kept by hand: a title and a note above the table, a TOTAL line below it.
        {"business/hand_kept_sheet.csv",
         {"Date", "Customer", "Job", "Column 4", "Amount"},
         {{"Date", "date"}, {"Customer", "customer"}, {"Job", "service"}, {"Amount", "amount"}},
         {"2026-04-01 450.00", "2026-04-01 450.00", "2026-04-15 1230.00", "2026-04-20 -80.00"}, 1, {"TOTAL"}},
        // An accounting tool's invoice list: invoice and due dates, totals beside tax and amounts paid.
        {"business/invoice_list.csv",
         {"Invoice Number", "Contact", "Invoice Date", "Due Date", "Reference", "Total", "Tax", "Amount Paid",
          "Amount Due", "Status"},
         {{"Contact", "customer"}, {"Invoice Date", "date"}, {"Due Date", "ignore"}, {"Total", "amount"},
          {"Tax", "ignore"}, {"Amount Paid", "ignore"}, {"Amount Due", "ignore"}, {"Status", "payment_status"}},
         {"2026-04-10 1100.00", "2026-04-10 550.00", "2026-04-12 -110.00", "2026-05-01 880.00"}, 0, {}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const json preview = call("import_file", {{"filePath", fixture(f.file)}});
        EXPECT_EQ(preview["column_names"], json(f.columns));
        EXPECT_EQ(preview["row_count"], f.transactions.size() + f.undated_rows);
        const std::string id = preview["id"];
        const json detected = call("detect_columns", {{"importId", id}});
        json mapping = json::object();
        std::map<std::string, int> columns_per_role;
        for (const auto& d : detected) {
            mapping[d["column_name"].get<std::string>()] = d["detected_role"];
            if (d["detected_role"] != "ignore") ++columns_per_role[d["detected_role"]];
        }
        for (const auto& [column, role] : f.roles) EXPECT_EQ(mapping[column], role) << column;
        for (const auto& [role, n] : columns_per_role) {
            if (role != "amount") {
                EXPECT_EQ(n, 1) << role;
            }
        }
        const json result = call("normalize_import", {{"importId", id}, {"mapping", mapping}});
        EXPECT_EQ(stored(id), f.transactions);
        EXPECT_EQ(result["transactions_created"], f.transactions.size());
        EXPECT_EQ(result["undated_rows"], f.undated_rows);
        EXPECT_EQ(result["undated_examples"], json(f.undated_examples));
        EXPECT_EQ(result["duplicate_rows"], 0);
        EXPECT_EQ(result["no_amount_rows"], 0);
        EXPECT_EQ(result["multiple_amount_rows"], 0);
    }
}

TEST(ImportHeaderRow, ColumnNamesAreMadeUnique) {
    const std::vector<std::tuple<std::vector<std::string_view>, std::vector<std::string>>> cases = {
        {{"Date", "Amount"}, {"Date", "Amount"}},
        {{"Date", "", " ", "Amount"}, {"Date", "Column 2", "Column 3", "Amount"}},
        {{"Amount", "Amount", "Amount"}, {"Amount", "Amount (2)", "Amount (3)"}},
        {{"Amount", "Amount", "Amount (2)"}, {"Amount", "Amount (3)", "Amount (2)"}},
        {{"", "Column 1"}, {"Column 1 (2)", "Column 1"}},
        {{"", ""}, {"Column 1", "Column 2"}},
    };
    for (const auto& [headers, names] : cases) EXPECT_EQ(import::unique_column_names(headers), names);
}

// The table the readers hand on, through the header finder.
import::ImportTable shaped(std::string_view csv) {
    import::TableCollector table;
    import::HeaderFinder finder(table);
    const auto status = import::read_csv_bytes(csv, finder, 7);
    if (!status.ok()) throw std::runtime_error(status.error);
    if (!finder.finish()) throw std::runtime_error("finish");
    return table.table;
}

TEST(ImportHeaderRow, TheHeaderIsTheFirstRowOfTheTable) {
    using Rows = std::vector<std::vector<std::string>>;
    const std::vector<std::tuple<std::string, std::vector<std::string>, Rows>> cases = {
        {"Date,Amount\n01/02/2026,5\n", {"Date", "Amount"}, {{"01/02/2026", "5"}}},
        // A first line that reads as a transaction is data.
        {"01/02/2026,-5,Fuel\n02/02/2026,7,Sale\n", {"Column 1", "Column 2", "Column 3"},
         {{"01/02/2026", "-5", "Fuel"}, {"02/02/2026", "7", "Sale"}}},
        {"10 Apr 26,\"+1,234.56\"\n11 Apr 26,-5\n", {"Column 1", "Column 2"},
         {{"10 Apr 26", "+1,234.56"}, {"11 Apr 26", "-5"}}},
        // Title lines, of the table's width or of their own, are no part of it.
        {"Sales 2026,,\n,,\nDate,Item,Amount\n01/02/2026,Tea,5\n", {"Date", "Item", "Amount"},
         {{"01/02/2026", "Tea", "5"}}},
        {"Sales 2026\nPrepared by Jo\nDate,Item,Amount\n01/02/2026,Tea,5\n", {"Date", "Item", "Amount"},
         {{"01/02/2026", "Tea", "5"}}},
        {"Sales 2026\nDate,Item,\n01/02/2026,Tea,5\n", {"Date", "Item", "Column 3"}, {{"01/02/2026", "Tea", "5"}}},
        // A one-column table has only single cells: its first row is its header.
        {"Amount\n5\n7\n", {"Amount"}, {{"5"}, {"7"}}},
        // A column nearly always empty: after ten single cells the first row is the header after all.
        {"Amount,Note\n1,\n2,\n3,\n4,\n5,\n6,\n7,\n8,\n9,\n10,\n11,x\n", {"Amount", "Note"},
         {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}, {"7", ""}, {"8", ""}, {"9", ""},
          {"10", ""}, {"11", "x"}}},
        {"Amount,Note\n1,\n2,\n", {"Amount", "Note"}, {{"1", ""}, {"2", ""}}},
    };
    for (const auto& [csv, headers, rows] : cases) {
        const auto table = shaped(csv);
        EXPECT_EQ(table.headers, headers) << csv;
        EXPECT_EQ(table.rows, rows) << csv;
    }
}

TEST_F(RealFiles, TitleLinesWithNothingBelowThemAreNoData) {
    const auto path = std::filesystem::temp_directory_path() / fmt::format("titles-{}.csv", ::getpid());
    { std::ofstream(path) << "Sales 2026\nDate,Item,Amount\n"; }
    EXPECT_EQ(error("import_file", {{"filePath", path.string()}}), "CSV file has no data rows");
    std::filesystem::remove(path);
}

TEST_F(RealFiles, AFileBeyondTheStoredTextLimitIsRefusedBeforeItIsRead) {
    // Sparse: nothing of it is ever written to disk.
    const auto path = std::filesystem::temp_directory_path() / fmt::format("huge-{}.csv", ::getpid());
    { std::ofstream(path) << "Date,Amount\n"; }
    std::filesystem::resize_file(path, import::kMaxStoredText + 1);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(error("import_file", {{"filePath", path.string()}}),
              "File is too large to import: an import holds at most 1000000000 bytes of text");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    std::filesystem::remove(path);
}

TEST(ImportColumnRoles, EachRoleIsProposedForOneColumn) {
    using P = import::ColumnProposal;
    auto proposal = [](std::string header, std::vector<std::string> samples) {
        auto guess = import::detect_column_role(header, samples);
        return P{.header = header, .samples = samples, .role = guess.role, .confidence = guess.confidence};
    };
    const std::vector<std::string> money = {"12.50", "-4.00"}, words = {"Sydney", "Melbourne"},
                                   dates = {"10/04/2026", "11/04/2026"};
    // columns, then the role each one is left with
    const std::vector<std::tuple<std::vector<P>, std::vector<std::string>>> cases = {
        // A running balance is the amount only when nothing else is.
        {{proposal("Balance", money), proposal("Amount", money)}, {"ignore", "amount"}},
        {{proposal("Balance", money), proposal("Narrative", words)}, {"amount", "ignore"}},
        // Samples that read as the role come first, then confidence, then the leftmost.
        {{proposal("Time Zone", words), proposal("Date", dates)}, {"ignore", "date"}},
        {{proposal("Qty", {"1", "2"}), proposal("Gross Sales", money), proposal("Net Sales", money)},
         {"ignore", "amount", "ignore"}},
        {{proposal("Invoice Date", dates), proposal("Due Date", dates)}, {"date", "ignore"}},
        // Money out and money in are the amount together, whatever else would be.
        {{proposal("Debit", {}), proposal("Credit", money), proposal("Balance", money)},
         {"amount", "amount", "ignore"}},
        {{proposal("Withdrawals", money), proposal("Deposits", money), proposal("Amount", money)},
         {"amount", "amount", "ignore"}},
        {{proposal("Paid Out", money), proposal("Paid In", money)}, {"amount", "amount"}},
        {{proposal("Money out", money), proposal("Money in", money)}, {"amount", "amount"}},
        // Only one of the pair: no pair.
        {{proposal("Debit Amount", money), proposal("Amount", money)}, {"amount", "ignore"}},
        {{proposal("Customer", words), proposal("Customer Name", words)}, {"customer", "ignore"}},
    };
    for (auto [proposals, roles] : cases) {
        import::keep_one_column_per_role(proposals, false);
        std::vector<std::string> got;
        for (const auto& p : proposals) got.push_back(p.role);
        EXPECT_EQ(got, roles) << proposals.front().header;
    }
    // A remembered role stays, and holds its role against guesses.
    std::vector<P> remembered = {P{.header = "Balance", .role = "amount", .confidence = 1.0, .remembered = true},
                                 proposal("Amount", money), proposal("Total", money)};
    import::keep_one_column_per_role(remembered, false);
    EXPECT_EQ(remembered[0].role, "amount");
    EXPECT_EQ(remembered[1].role, "ignore");
    EXPECT_EQ(remembered[2].role, "ignore");
}

TEST_F(RealFiles, RowsWithoutAnAmountOrWithTwoAreLeftOutAndCounted) {
    insert("a", {"Date", "Debit", "Credit", "What"},
           {{"01/04/2026", "12.50", "", "fuel"},
            {"02/04/2026", "", "", "nothing"},
            {"03/04/2026", "n/a", "", "unreadable"},
            {"04/04/2026", "5.00", "7.00", "both"},
            {"05/04/2026", "0.00", "7.00", "zero beside an amount"},
            {"06/04/2026", "-3.00", "", "out whatever its sign"},
            {"07/04/2026", "", "-3.00", "in as it says"},
            {"08/04/2026", "", "0", "nothing but a zero"}});
    const json result = call("normalize_import", {{"importId", "a"},
                                                  {"mapping", {{"Date", "date"}, {"Debit", "amount"},
                                                               {"Credit", "amount"}, {"What", "service"}}}});
    EXPECT_EQ(stored("a"), (std::vector<std::string>{"2026-04-01 -12.50", "2026-04-05 7.00", "2026-04-06 -3.00",
                                                     "2026-04-07 -3.00", "2026-04-08 0.00"}));
    EXPECT_EQ(result["no_amount_rows"], 2);
    EXPECT_EQ(result["no_amount_examples"], json({"n/a"}));
    EXPECT_EQ(result["multiple_amount_rows"], 1);
    EXPECT_EQ(result["transactions_created"], 5);
}

TEST_F(RealFiles, EveryRowOfAFileIsItsOwnTransaction) {
    insert("d", {"Date", "Amount", "What"},
           {{"01/04/2026", "100", "Sale"}, {"01/04/2026", "-100", "Sale"}, {"01/04/2026", "100", "Sale"},
            {"01/04/2026", "100", "Sale"}});
    const json result =
        call("normalize_import", {{"importId", "d"}, {"mapping", {{"Date", "date"}, {"Amount", "amount"}, {"What", "service"}}}});
    EXPECT_EQ(result["transactions_created"], 4);
    EXPECT_EQ(result["duplicate_rows"], 0);
    EXPECT_EQ(stored("d"), (std::vector<std::string>{"2026-04-01 100.00", "2026-04-01 -100.00", "2026-04-01 100.00",
                                                     "2026-04-01 100.00"}));
}

TEST_F(RealFiles, MappingsThatCannotBeUsedAreRefusedAndWriteNothing) {
    insert("m", {"Date", "Time Zone", "Amount", "Client", "Customer"},
           {{"01/04/2026", "Australia/Sydney", "5", "Acme", "Acme"}, {"02/04/2026", "Australia/Sydney", "", "", ""}});
    const std::vector<std::tuple<json, std::string>> cases = {
        {{{"Date", "date"}, {"Time Zone", "date"}, {"Amount", "amount"}},
         "Date is mapped to several columns (\"Date\", \"Time Zone\"). Map it to one of them and set the others to "
         "Ignore."},
        {{{"Date", "date"}, {"Amount", "amount"}, {"Client", "customer"}, {"Customer", "customer"}},
         "Customer is mapped to several columns (\"Client\", \"Customer\"). Map it to one of them and set the others "
         "to Ignore."},
        {{{"Amount", "amount"}},
         "No column is mapped as Date, so nothing was imported. Map the column that holds the dates."},
        {{{"Date", "date"}, {"Amount", "ignore"}},
         "No column is mapped as Amount, so nothing was imported. Map the column that holds the amounts."},
        {{{"Date", "amount"}, {"Time Zone", "date"}},
         "None of the rows has a date in the column mapped as Date (\"Time Zone\"; it holds \"Australia/Sydney\"), "
         "so nothing was imported. Map the column that holds the dates."},
        {{{"Date", "date"}, {"Client", "amount"}},
         "None of the rows has an amount in the columns mapped as Amount (\"Client\"; it holds \"Acme\"), so "
         "nothing was imported. Map the column that holds the amounts."},
    };
    for (const auto& [mapping, text] : cases) {
        EXPECT_EQ(error("normalize_import", {{"importId", "m"}, {"mapping", mapping}}), text);
        EXPECT_EQ(h.count("SELECT COUNT(*) FROM transactions") + h.count("SELECT COUNT(*) FROM customers") +
                      h.count("SELECT COUNT(*) FROM normalized_imports") + h.count("SELECT COUNT(*) FROM column_mappings"),
                  0);
    }
}

}  // namespace
}  // namespace vantrel
