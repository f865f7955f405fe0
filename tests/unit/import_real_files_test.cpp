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
#include "import/workbook_reader.hpp"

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
    // Their descriptions in row order, "" for none.
    std::vector<std::string> descriptions(const std::string& id) {
        auto guard = h.db->lock();
        auto rows = (*guard)->query_map(
            "SELECT COALESCE(description, '') FROM transactions WHERE import_id = ?1 ORDER BY rowid",
            [](Row& r) { return r.get<std::string>(0); }, id);
        return *rows;
    }
    // Every customer as "name lifetime-value count", by name.
    std::vector<std::string> customers() {
        auto guard = h.db->lock();
        auto rows = (*guard)->query_map(
            "SELECT name, lifetime_value, transaction_count FROM customers ORDER BY name", [](Row& r) {
                return fmt::format("{} {:.2f} {}", r.get<std::string>(0), r.get<double>(1), r.get<std::int64_t>(2));
            });
        return *rows;
    }
    std::string insert(const std::string& id, const std::vector<std::string>& columns, const json& rows) {
        if (auto r = insert_import(*h.db, id, id + ".csv", "2026-01-01T00:00:00+00:00",
                                   static_cast<std::int32_t>(rows.size()), json(columns).dump(), rows.dump());
            !r)
            throw std::runtime_error(r.error().text);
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
    // The stored transactions' descriptions in row order, and the customers made.
    std::vector<std::string> descriptions;
    std::vector<std::string> customers;
    // Rows whose amount does not read, left out and counted.
    int no_amount_rows = 0;
};

TEST_F(RealFiles, EachLayoutIsStoredAsTheFileMeans) {
    const std::vector<std::string> bank_april = {"2026-04-10 -12.50", "2026-04-10 -12.50", "2026-04-11 2500.00",
                                                 "2026-04-14 -89.95", "2026-04-15 12.50"};
    const std::vector<RealFile> files = {
        // The largest banks: no header, the first line is already a transaction.
        {"banks/headerless_balance.csv",
         {"Column 1", "Column 2", "Column 3", "Column 4"},
         {{"Column 1", "date"}, {"Column 2", "amount"}, {"Column 3", "service"}, {"Column 4", "ignore"}},
         bank_april, 0, {},
         {"WOOLWORTHS 1234 SYDNEY AU", "WOOLWORTHS 1234 SYDNEY AU", "TRANSFER FROM ACME PTY LTD", "TELSTRA BPAY 0291",
          "REFUND WOOLWORTHS 1234"},
         {}},
        {"banks/headerless_no_balance.csv",
         {"Column 1", "Column 2", "Column 3"},
         {{"Column 1", "date"}, {"Column 2", "amount"}, {"Column 3", "service"}},
         {"2026-03-03 -45.00", "2026-03-03 -45.00", "2026-03-05 1200.00", "2026-03-09 -1850.00"}, 0, {},
         {"BP CONNECT PARRAMATTA", "BP CONNECT PARRAMATTA", "SALARY ACME PTY LTD", "RENT 14 GEORGE ST"},
         {}},
        // The first line's amount does not read (a Unicode minus, a DR mark): still a transaction's
        // line by its shape, so it is a row, left out at normalisation and counted, not the header.
        {"banks/headerless_unicode_minus.csv",
         {"Column 1", "Column 2", "Column 3"},
         {{"Column 1", "date"}, {"Column 2", "amount"}, {"Column 3", "service"}},
         {"2026-04-10 -12.50", "2026-04-11 2500.00", "2026-04-14 -89.95", "2026-04-15 12.50", "2026-04-16 -4.50"},
         0, {},
         {"WOOLWORTHS 1234 SYDNEY AU", "TRANSFER FROM ACME PTY LTD", "TELSTRA BPAY 0291", "REFUND WOOLWORTHS 1234",
          "HARBOUR CAFE"},
         {}, 1},
        {"banks/headerless_marked_first.csv",
         {"Column 1", "Column 2", "Column 3"},
         {{"Column 1", "date"}, {"Column 2", "amount"}, {"Column 3", "service"}},
         {"2026-03-03 -45.00", "2026-03-05 1200.00", "2026-03-09 -1850.00", "2026-03-10 -12.00", "2026-03-11 -30.00"},
         0, {},
         {"BP CONNECT PARRAMATTA", "SALARY ACME PTY LTD", "RENT 14 GEORGE ST", "BAKERS DELIGHT", "ALDI STORES"},
         {}, 1},
        // Money out and money in in two columns, a running balance beside them; the account's
        // number on every row is no customer.
        {"banks/debit_credit_balance.csv",
         {"Bank Account", "Date", "Narrative", "Debit Amount", "Credit Amount", "Balance", "Categories", "Serial"},
         {{"Bank Account", "ignore"}, {"Date", "date"}, {"Narrative", "service"}, {"Debit Amount", "amount"},
          {"Credit Amount", "amount"}, {"Balance", "ignore"}},
         bank_april, 0, {},
         {"EFTPOS WOOLWORTHS 1234 SYDNEY", "EFTPOS WOOLWORTHS 1234 SYDNEY", "DEPOSIT ACME PTY LTD", "BPAY TELSTRA",
          "REFUND WOOLWORTHS"},
         {}},
        // One signed column whose header names both ways: each row keeps its sign.
        {"banks/signed_debit_credit.csv",
         {"Date", "Description", "Debit/Credit", "Balance"},
         {{"Date", "date"}, {"Description", "service"}, {"Debit/Credit", "amount"}, {"Balance", "ignore"}},
         {"2026-04-01 -50.00", "2026-04-02 100.00", "2026-04-03 -89.95"}, 0, {},
         {"EFTPOS OFFICEWORKS 0412 SYDNEY", "TRANSFER FROM HARBOUR CAFE", "DIRECT DEBIT TELSTRA"},
         {}},
        {"banks/deposits_withdrawals.csv",
         {"Transaction Date", "Details", "Deposits / Withdrawals", "Balance"},
         {{"Transaction Date", "date"}, {"Details", "service"}, {"Deposits / Withdrawals", "amount"},
          {"Balance", "ignore"}},
         {"2026-04-07 -50.00", "2026-04-08 100.00"}, 0, {},
         {"ATM WITHDRAWAL GEORGE ST", "DEPOSIT BONDI DENTAL INV 1043"},
         {}},
        // A column of D and C markers beside the signed amounts is no amount.
        {"banks/dc_markers.csv",
         {"Date", "Amount", "Debit/Credit", "Particulars"},
         {{"Date", "date"}, {"Amount", "amount"}, {"Debit/Credit", "ignore"}, {"Particulars", "service"}},
         {"2026-04-14 -12.50", "2026-04-15 2500.00", "2026-04-16 -89.95"}, 0, {},
         {"EFTPOS WOOLWORTHS 1234", "ACME PTY LTD INV 1041", "BPAY TELSTRA"},
         {}},
        // The account's name on every row, and the payee money went to: neither is a customer.
        {"banks/account_name.csv",
         {"Account Name", "Date", "Transaction Details", "Payee", "Amount"},
         {{"Account Name", "ignore"}, {"Date", "date"}, {"Transaction Details", "service"}, {"Payee", "ignore"},
          {"Amount", "amount"}},
         {"2026-04-20 -86.40", "2026-04-21 880.50", "2026-04-22 -855.56"}, 0, {},
         {"EFTPOS BUNNINGS 8812 ALEXANDRIA", "TRANSFER FROM BONDI DENTAL", "REECE PLUMBING SUPPLIES"},
         {}},
        // Months in words with two-digit years, and a column without a name.
        {"banks/day_month_name.csv",
         {"Date", "Amount", "Account Number", "Column 4", "Transaction Type", "Transaction Details", "Balance",
          "Category", "Merchant Name"},
         {{"Date", "date"}, {"Amount", "amount"}, {"Account Number", "ignore"}, {"Transaction Details", "service"},
          {"Balance", "ignore"}, {"Merchant Name", "ignore"}},
         {"2026-04-10 -12.50", "2026-04-10 -12.50", "2026-04-11 2500.00", "2026-05-02 -89.95"}, 0, {},
         {"WOOLWORTHS 1234 SYDNEY", "WOOLWORTHS 1234 SYDNEY", "ACME PTY LTD INV 1041", "TELSTRA"},
         {}},
        // A card terminal's item sales: a line per item sold, many alike, and a refund. The device
        // on every row is no customer, nor is a customer's id.
        {"business/item_sales.csv",
         {"Date", "Time", "Time Zone", "Category", "Item", "Qty", "Price Point Name", "SKU", "Modifiers Applied",
          "Gross Sales", "Discounts", "Net Sales", "Tax", "Transaction ID", "Payment ID", "Device Name", "Notes",
          "Details", "Event Type", "Location", "Dining Option", "Customer ID", "Customer Name",
          "Customer Reference ID", "Unit", "Count", "Itemization Type"},
         {{"Date", "date"}, {"Time", "ignore"}, {"Time Zone", "ignore"}, {"Item", "service"}, {"Qty", "ignore"},
          {"Gross Sales", "amount"}, {"Net Sales", "ignore"}, {"Tax", "ignore"}, {"Payment ID", "ignore"},
          {"Count", "ignore"}, {"Device Name", "ignore"}, {"Customer ID", "ignore"}, {"Customer Name", "customer"}},
         {"2026-04-10 4.50", "2026-04-10 4.50", "2026-04-10 4.50", "2026-04-10 4.50", "2026-04-10 4.50",
          "2026-04-10 4.50", "2026-04-10 6.00", "2026-04-10 5.00", "2026-04-10 -4.50"},
         0, {},
         {"Flat White", "Flat White", "Flat White", "Flat White", "Flat White", "Flat White", "Banana Bread",
          "Flat White", "Flat White"},
         {"Jo Citizen 5.00 1"}},
        // Kept by hand: a title and a note above the table, a TOTAL line below it.
        {"business/hand_kept_sheet.csv",
         {"Date", "Customer", "Job", "Column 4", "Amount"},
         {{"Date", "date"}, {"Customer", "customer"}, {"Job", "service"}, {"Amount", "amount"}},
         {"2026-04-01 450.00", "2026-04-01 450.00", "2026-04-15 1230.00", "2026-04-20 -80.00"}, 1, {"TOTAL"},
         {"Staff lunch", "Staff lunch", "Morning tea", "Refund (cancelled platter)"},
         // A refund takes nothing off the customer's income, and adds nothing to it.
         {"Bondi Dental 1230.00 2", "Smith Plumbing 900.00 2"}},
        // An accounting tool's invoice list: invoice and due dates, totals beside tax and amounts paid.
        {"business/invoice_list.csv",
         {"Invoice Number", "Contact", "Invoice Date", "Due Date", "Reference", "Total", "Tax", "Amount Paid",
          "Amount Due", "Status"},
         {{"Contact", "customer"}, {"Invoice Date", "date"}, {"Due Date", "ignore"}, {"Total", "amount"},
          {"Tax", "ignore"}, {"Amount Paid", "ignore"}, {"Amount Due", "ignore"}, {"Status", "payment_status"}},
         {"2026-04-10 1100.00", "2026-04-10 550.00", "2026-04-12 -110.00", "2026-05-01 880.00"}, 0, {},
         {"", "", "", ""},
         {"Bondi Dental 550.00 2", "Harbour Realty 880.00 1", "Smith Plumbing 1100.00 1"}},
        // A payment service's charges: the customer's id names no one; its description does.
        {"business/payments.csv",
         {"id", "Description", "Created (UTC)", "Amount", "Amount Refunded", "Currency", "Status", "Customer ID",
          "Customer Description", "Customer Email"},
         {{"Description", "service"}, {"Created (UTC)", "date"}, {"Amount", "amount"}, {"Amount Refunded", "ignore"},
          {"Status", "payment_status"}, {"Customer ID", "ignore"}, {"Customer Description", "customer"},
          {"Customer Email", "ignore"}},
         {"2026-04-10 450.00", "2026-04-11 230.00", "2026-04-12 450.00"}, 0, {},
         {"Catering deposit", "Morning tea", "Catering deposit"},
         {"Bondi Dental 230.00 1", "Smith Plumbing 900.00 2"}},
        // An online store's orders: the order's "Name" is its number; the buyer is the billing name.
        {"business/store_orders.csv",
         {"Name", "Email", "Financial Status", "Total", "Created at", "Billing Name"},
         {{"Name", "ignore"}, {"Financial Status", "payment_status"}, {"Total", "amount"}, {"Created at", "date"},
          {"Billing Name", "customer"}},
         {"2026-04-10 48.50", "2026-04-10 32.00", "2026-04-11 -48.50"}, 0, {},
         {"", "", ""},
         {"Jo Citizen 48.50 2", "Sam Lee 32.00 1"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        call("clear_all_data", json::object());
        const json preview = call("import_file", {{"filePath", fixture(f.file)}});
        EXPECT_EQ(preview["column_names"], json(f.columns));
        EXPECT_EQ(preview["row_count"], f.transactions.size() + f.undated_rows + f.no_amount_rows);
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
        EXPECT_EQ(descriptions(id), f.descriptions);
        EXPECT_EQ(customers(), f.customers);
        EXPECT_EQ(result["transactions_created"], f.transactions.size());
        EXPECT_EQ(result["undated_rows"], f.undated_rows);
        EXPECT_EQ(result["undated_examples"], json(f.undated_examples));
        EXPECT_EQ(result["duplicate_rows"], 0);
        EXPECT_EQ(result["no_amount_rows"], f.no_amount_rows);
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
        {{"A", "A", "A (2)", "A", "A (4)", "A"}, {"A", "A (3)", "A (2)", "A (5)", "A (4)", "A (6)"}},
        {{"", "", "Column 2", "Column 2"}, {"Column 1", "Column 2 (2)", "Column 2", "Column 2 (3)"}},
        {{"Amount (2)", "Amount", "Amount"}, {"Amount (2)", "Amount", "Amount (3)"}},
    };
    for (const auto& [headers, names] : cases) EXPECT_EQ(import::unique_column_names(headers), names);
    // A row as wide as a sheet of one name repeated: each repeat numbered once, in order.
    const std::vector<std::string_view> repeated(import::kMaxColumns, "Amount");
    const auto names = import::unique_column_names(repeated);
    ASSERT_EQ(names.size(), import::kMaxColumns);
    EXPECT_EQ(names[1], "Amount (2)");
    EXPECT_EQ(names.back(), fmt::format("Amount ({})", import::kMaxColumns));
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
        // A first line whose amount does not read is data all the same when it has the shape of the
        // line under it: a date where it has one, a figure where it has one.
        {"10/04/2026,\xE2\x88\x92" "5.00,Coffee\n11/04/2026,2500.00,Salary\n", {"Column 1", "Column 2", "Column 3"},
         {{"10/04/2026", "\xE2\x88\x92" "5.00", "Coffee"}, {"11/04/2026", "2500.00", "Salary"}}},
        {"10/04/2026,5.00 DR,Coffee\n11/04/2026,,Salary\n", {"Column 1", "Column 2", "Column 3"},
         {{"10/04/2026", "5.00 DR", "Coffee"}, {"11/04/2026", "", "Salary"}}},
        {"10/04/2026,12.50,\n11/04/2026,,2500.00\n", {"Column 1", "Column 2", "Column 3"},
         {{"10/04/2026", "12.50", ""}, {"11/04/2026", "", "2500.00"}}},
        // A name where the line under it has a date or a figure: a header.
        {"Date,5.00 DR\n11/04/2026,2500.00\n", {"Date", "5.00 DR"}, {{"11/04/2026", "2500.00"}}},
        {"10/04/2026,Amount\n11/04/2026,2500.00\n", {"10/04/2026", "Amount"}, {{"11/04/2026", "2500.00"}}},
        {"Acme,5\nBirch,6\n", {"Acme", "5"}, {{"Birch", "6"}}},
        // A header with one name is no title: its rows are all read.
        {",Amount\nAcme,5\nBirch,6\n", {"Column 1", "Amount"}, {{"Acme", "5"}, {"Birch", "6"}}},
        {",Amount\n01/02/2026,5\n", {"Column 1", "Amount"}, {{"01/02/2026", "5"}}},
        {"Amount,\n100,\n200,\n300,\n400,x\n", {"Amount", "Column 2"},
         {{"100", ""}, {"200", ""}, {"300", ""}, {"400", "x"}}},
        {"Date,\n01/02/2026,\n02/02/2026,\n03/02/2026,5\n04/02/2026,6\n", {"Date", "Column 2"},
         {{"01/02/2026", ""}, {"02/02/2026", ""}, {"03/02/2026", "5"}, {"04/02/2026", "6"}}},
        {"Customer,\nAcme,\nBirch,\nDelta,Ltd\nEcho,\n", {"Customer", "Column 2"},
         {{"Acme", ""}, {"Birch", ""}, {"Delta", "Ltd"}, {"Echo", ""}}},
        {"Customer,\nAcme,\nDelta,Ltd\nEcho,Pty\n", {"Customer", "Column 2"},
         {{"Acme", ""}, {"Delta", "Ltd"}, {"Echo", "Pty"}}},
        {"Amount,\n5,note\n", {"Amount", "Column 2"}, {{"5", "note"}}},
        {"Sales 2026,,\nDate,Item,Amount\n", {"Sales 2026", "Column 2", "Column 3"}, {{"Date", "Item", "Amount"}}},
        // Titles above a table of names and figures, or of data without a header, whatever they say.
        {"Sales report,,\n10/04/2026,,\nDate,Item,Amount\n01/02/2026,Tea,5\n", {"Date", "Item", "Amount"},
         {{"01/02/2026", "Tea", "5"}}},
        {"Statement,,\n10/04/2026,Coffee,-5\n11/04/2026,Tea,-4\n", {"Column 1", "Column 2", "Column 3"},
         {{"10/04/2026", "Coffee", "-5"}, {"11/04/2026", "Tea", "-4"}}},
        {"Sales 2026\nPrepared by Jo,,\nDate,Item,Amount\n,,\n01/02/2026,Tea,5\n", {"Date", "Item", "Amount"},
         {{"", "", ""}, {"01/02/2026", "Tea", "5"}}},
        // A one-column list of dates has no header.
        {"01/02/2026\n02/02/2026\n", {"Column 1"}, {{"01/02/2026"}, {"02/02/2026"}}},
    };
    for (const auto& [csv, headers, rows] : cases) {
        const auto table = shaped(csv);
        EXPECT_EQ(table.headers, headers) << csv;
        EXPECT_EQ(table.rows, rows) << csv;
    }
}

// Lines of one cell above a wider line are titles only when a table follows them; otherwise the
// first line is the header and the wider one a ragged row, as the reader would have it.
TEST(ImportHeaderRow, AWiderLineUnderLinesThatAreNoTitlesIsRagged) {
    const std::vector<std::tuple<std::string, std::string>> cases = {
        {"Customer\nAcme\nBirch\nDelta,Ltd\nEcho,Pty\n",
         "Failed to read CSV row: CSV error: record 3 (line: 4, byte: 20): found record with 2 fields, but the "
         "previous record has 1 fields"},
        {"Customer\nAcme\nDelta,Ltd\n",
         "Failed to read CSV row: CSV error: record 2 (line: 3, byte: 14): found record with 2 fields, but the "
         "previous record has 1 fields"},
        {"Amount\n100\n200\n400,x\n500,y\n",
         "Failed to read CSV row: CSV error: record 3 (line: 4, byte: 15): found record with 2 fields, but the "
         "previous record has 1 fields"},
        // Under the wider line the table goes back to one field: that line is the ragged one, and so
        // is the next.
        {"Customer\nAcme\nDelta,Ltd\nEcho\n",
         "Failed to read CSV row: CSV error: record 3 (line: 4, byte: 24): found record with 1 fields, but the "
         "previous record has 2 fields"},
        // After more lines than a title block has, a wider line is ragged at once.
        {"n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11,x\n",
         "Failed to read CSV row: CSV error: record 11 (line: 12, byte: 23): found record with 2 fields, but the "
         "previous record has 1 fields"},
    };
    for (const auto& [csv, error] : cases) {
        for (std::size_t block : {std::size_t{1}, std::size_t{7}, csv.size()}) {
            import::TableCollector table;
            import::HeaderFinder finder(table);
            EXPECT_EQ(import::read_csv_bytes(csv, finder, block).error, error) << csv;
        }
    }
    // Without the header finder the reader takes no title lines at all.
    import::TableCollector raw;
    EXPECT_EQ(import::read_csv_bytes("Sales 2026\nDate,Item,Amount\n01/02/2026,Tea,5\n", raw).error,
              "Failed to read CSV row: CSV error: record 1 (line: 2, byte: 11): found record with 3 fields, but the "
              "previous record has 1 fields");
}

// A sheet's table is found as a CSV file's is.
TEST(ImportHeaderRow, TheHeaderOfASheetIsFoundAsInACsvFile) {
    using Rows = std::vector<std::vector<std::string>>;
    const std::vector<std::tuple<std::string, std::vector<std::string>, Rows>> cases = {
        {"one_filled_header.xlsx", {"Amount", "Column 2"}, {{"5", "note"}}},
        {"one_column_list.xlsx", {"Customer", "Column 2"}, {{"Acme", ""}, {"Beta", ""}, {"Delta", "Ltd"}, {"Echo", ""}}},
        {"kinds.xlsx", {"name", "amount", "kind", "flag", "err"},
         {{"42", "42", "0.1", "true", "NA"},
          {"-12", "45292", "45292.5", "false", "Div0"},
          {"0.30000000000000004", "0.0000001", "formula text", "2024-01-01T00:00:00", "Ref"}}},
    };
    for (const auto& [file, headers, rows] : cases) {
        import::TableCollector table;
        import::HeaderFinder finder(table);
        const auto status = import::read_excel_file(fixture(file), finder);
        ASSERT_TRUE(status.ok()) << file << ": " << status.error;
        EXPECT_EQ(table.table.headers, headers) << file;
        EXPECT_EQ(table.table.rows, rows) << file;
    }
}

TEST_F(RealFiles, TitleLinesWithNothingBelowThemAreNoData) {
    const auto path = std::filesystem::temp_directory_path() / fmt::format("titles-{}.csv", ::getpid());
    // A wider line with nothing under it is no table below titles: the line above heads the file
    // and the wider one is a ragged row.
    { std::ofstream(path) << "Sales 2026\nDate,Item,Amount\n"; }
    EXPECT_EQ(error("import_file", {{"filePath", path.string()}}),
              "Failed to read CSV row: CSV error: record 1 (line: 2, byte: 11): found record with 3 fields, but the "
              "previous record has 1 fields");
    { std::ofstream(path) << "Date,Item,Amount\n"; }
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
    auto one_value = [&](std::string header, std::vector<std::string> samples) {
        auto p = proposal(std::move(header), std::move(samples));
        p.one_value = true;
        return p;
    };
    const std::vector<std::string> money = {"12.50", "-4.00"}, words = {"Sydney", "Melbourne"},
                                   dates = {"10/04/2026", "11/04/2026"}, markers = {"D", "C", "D"};
    // columns, then the role each one is left with
    const std::vector<std::tuple<std::vector<P>, std::vector<std::string>>> cases = {
        // A running balance is the amount only when nothing else is.
        {{proposal("Balance", money), proposal("Amount", money)}, {"ignore", "amount"}},
        {{proposal("Balance", money), proposal("Narrative", words)}, {"amount", "service"}},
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
        // A header naming both ways is no half of a pair: its markers are no amount, and a signed
        // column under it is the amount alone.
        {{proposal("Amount", money), proposal("Debit/Credit", markers)}, {"amount", "ignore"}},
        {{proposal("Debit/Credit", markers), proposal("Credit", money), proposal("Amount", money)},
         {"ignore", "ignore", "amount"}},
        {{proposal("Debit/Credit", money), proposal("Balance", money)}, {"amount", "ignore"}},
        // A pair's columns hold amounts, or nothing yet.
        {{proposal("Debit Card", {"Y", "N"}), proposal("Credit Card", {"N", "Y"}), proposal("Total", money)},
         {"ignore", "ignore", "amount"}},
        {{proposal("Customer", words), proposal("Customer Name", words)}, {"customer", "ignore"}},
        // A header saying customer, client or buyer wins over one saying name, account, contact or
        // company; a column with values over one without.
        {{proposal("Device Name", words), proposal("Customer Name", words)}, {"ignore", "customer"}},
        {{proposal("Contact", words), proposal("Company", words), proposal("Client", words)},
         {"ignore", "ignore", "customer"}},
        {{proposal("Account", words), proposal("Buyer", words)}, {"ignore", "customer"}},
        {{proposal("Customer", {}), proposal("Contact", words)}, {"ignore", "customer"}},
        // A column of one value makes no customers: the next one does.
        {{one_value("Customer Name", {"Counter iPad", "Counter iPad"}), proposal("Contact", words)},
         {"ignore", "customer"}},
        {{one_value("Account Name", {"Harbour Cafe", "Harbour Cafe"})}, {"ignore"}},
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

TEST(ImportColumnRoles, AHeaderlessFilesDescriptionIsItsVaryingTextColumn) {
    using P = import::ColumnProposal;
    auto proposal = [](std::vector<std::string> samples) {
        auto guess = import::detect_column_role("Column", samples);
        return P{.header = "Column", .samples = samples, .role = guess.role, .confidence = guess.confidence};
    };
    const std::vector<std::string> dates = {"10/04/2026", "11/04/2026"}, money = {"-12.50", "+2,500.00"};
    // columns, then the role each one is left with
    const std::vector<std::tuple<std::vector<P>, std::vector<std::string>>> cases = {
        {{proposal(dates), proposal(money), proposal({"WOOLWORTHS 1234", "TELSTRA BPAY"}), proposal(money)},
         {"date", "amount", "service", "amount"}},
        // The most varied text column; a column of one value, of ids or of numbers is none.
        {{proposal({"EFTPOS", "EFTPOS", "BPAY"}), proposal({"WOOLWORTHS", "BUNNINGS", "TELSTRA"})},
         {"ignore", "service"}},
        {{proposal({"Harbour Cafe", "Harbour Cafe"}), proposal({"cus_8f3k2Qm9xT1a", "cus_Pq7r1Zx4LmN2"}),
          proposal({"TX070211", "TX070945"})},
         {"ignore", "ignore", "ignore"}},
        // Where a column already reads as the service, nothing more is proposed.
        {{P{.header = "Column", .samples = {"a", "b"}, .role = "service", .confidence = 1.0, .remembered = true},
          proposal({"WOOLWORTHS", "BUNNINGS"})},
         {"service", "ignore"}},
    };
    for (auto [proposals, roles] : cases) {
        import::propose_description(proposals, false);
        std::vector<std::string> got;
        for (const auto& p : proposals) got.push_back(p.role);
        EXPECT_EQ(got, roles) << proposals.front().samples.front();
    }
}

TEST(ImportColumnRoles, IdsAndMoneyDirections) {
    const std::vector<std::tuple<std::string, bool>> ids = {
        {"cus_8f3k2Qm9xT1a", true}, {"#1001", true}, {"CUST1", true}, {"TX070211", true},
        {"083-123 12-345-6789", true}, {"032000123456", true},
        {"Smith Plumbing", false}, {"Jo Citizen", false}, {"Acme", false}, {"Harbour Realty 2", false},
        {"jo@example.com", false}, {"accounts2@smithplumbing.com.au", false}, {"", false},
    };
    for (const auto& [value, id] : ids) EXPECT_EQ(import::is_id_shaped(value), id) << value;

    using D = import::MoneyDirection;
    const std::vector<std::tuple<std::string, D>> directions = {
        {"Debit", D::out},          {"Withdrawals", D::out}, {"Money out", D::out}, {"Debit Amount", D::out},
        {"Credit", D::in},          {"Deposits", D::in},     {"Paid in", D::in},    {"Credit Amount", D::in},
        {"Debit/Credit", D::none},  {"Deposits / Withdrawals", D::none},           {"Amount", D::none},
        {"Creditor", D::none},
    };
    for (const auto& [header, direction] : directions) EXPECT_EQ(import::money_direction(header), direction) << header;

    using H = std::vector<std::string_view>;
    const std::vector<std::tuple<H, bool>> pairs = {
        {{"Debit", "Credit"}, true},        {{"Paid in", "Paid out"}, true},
        {{"Debit/Credit"}, false},          {{"Withdrawals"}, false},
        {{"Debit/Credit", "Credit"}, false}, {{"Debit", "Debit Amount"}, false},
        {{"Debit", "Credit", "Amount"}, false},
    };
    for (const auto& [headers, pair] : pairs) EXPECT_EQ(import::is_money_pair(headers), pair) << headers.front();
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
    // Each reason comes with the rows it left out, empty amounts too, so the owner can find them.
    EXPECT_EQ(result["no_amount_example_rows"],
              json({{"02/04/2026", "", "", "nothing"}, {"03/04/2026", "n/a", "", "unreadable"}}));
    EXPECT_EQ(result["multiple_amount_example_rows"], json({{"04/04/2026", "5.00", "7.00", "both"}}));
    EXPECT_EQ(result["undated_example_rows"], json::array());
    EXPECT_EQ(result["transactions_created"], 5);
}

TEST_F(RealFiles, MoneyGoesOutByHeaderOnlyInTheOutColumnOfAPair) {
    // amount columns, each row's cells in them, then what is stored
    using Cells = std::vector<std::vector<std::string>>;
    const std::vector<std::tuple<std::vector<std::string>, Cells, std::vector<std::string>>> cases = {
        {{"Debit/Credit"}, {{"-50"}, {"100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        {{"Deposits / Withdrawals"}, {{"-50"}, {"100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        {{"Withdrawals"}, {{"-50"}, {"100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        {{"Debit", "Credit"}, {{"50", ""}, {"", "100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        {{"Withdrawals", "Deposits"}, {{"-50", ""}, {"", "100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        // No pair: one header names both ways, or a third column stands beside them.
        {{"Debit/Credit", "Credit"}, {{"50", ""}, {"", "100"}}, {"2026-04-01 50.00", "2026-04-02 100.00"}},
        {{"Debit", "Credit", "Amount"}, {{"50", "", ""}, {"", "100", ""}}, {"2026-04-01 50.00", "2026-04-02 100.00"}},
    };
    int n = 0;
    for (const auto& [amounts, cells, expected] : cases) {
        const std::string id = "s" + std::to_string(n++);
        std::vector<std::string> columns = {"Date"};
        columns.insert(columns.end(), amounts.begin(), amounts.end());
        json rows = json::array(), mapping = {{"Date", "date"}};
        for (const auto& a : amounts) mapping[a] = "amount";
        for (std::size_t r = 0; r < cells.size(); ++r) {
            json row = {fmt::format("0{}/04/2026", r + 1)};
            for (const auto& c : cells[r]) row.push_back(c);
            rows.push_back(row);
        }
        insert(id, columns, rows);
        call("normalize_import", {{"importId", id}, {"mapping", mapping}});
        EXPECT_EQ(stored(id), expected) << json(amounts).dump();
    }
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
