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
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_test_support.hpp"
#include "commands/imports.hpp"
#include "credential_test_support.hpp"
#include "import/column_roles.hpp"
#include "import/csv_reader.hpp"
#include "import/document_lines.hpp"
#include "import/header_row.hpp"
#include "import/import_words.hpp"
#include "import/mapping_rules.hpp"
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
    // Rows left out as no money: payments that did not happen, and lines of a document already
    // counted.
    int failed_payment_rows = 0;
    int document_line_rows = 0;
    // Sales refunded in full, left out and counted.
    int refunded_rows = 0;
    // Lines of nothing but separators (between documents): no rows, neither stored nor left out.
    int blank_rows = 0;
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
        // The first line's amount does not read (a Unicode minus): still a transaction's line by its
        // shape, so it is a row, left out at normalisation and counted, not the header. A bank's DR
        // mark reads as money out.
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
         {"2026-03-03 -45.00", "2026-03-03 -45.00", "2026-03-05 1200.00", "2026-03-09 -1850.00", "2026-03-10 -12.00",
          "2026-03-11 -30.00"},
         0, {},
         {"BP CONNECT PARRAMATTA", "BP CONNECT PARRAMATTA", "SALARY ACME PTY LTD", "RENT 14 GEORGE ST",
          "BAKERS DELIGHT", "ALDI STORES"},
         {}},
        // The first line's amount is a word (a pending card payment): a row, counted, not the header.
        {"banks/headerless_pending_first.csv",
         {"Column 1", "Column 2", "Column 3"},
         {{"Column 1", "date"}, {"Column 2", "amount"}, {"Column 3", "service"}},
         {"2026-04-10 -12.50", "2026-04-10 2500.00", "2026-04-09 -89.95", "2026-04-08 -4.50", "2026-04-08 -61.20"},
         0, {},
         {"WOOLWORTHS 1234 SYDNEY AU", "TRANSFER FROM ACME PTY LTD", "TELSTRA BPAY 0291", "HARBOUR CAFE",
          "AMPOL MARRICKVILLE"},
         {}, 1},
        // Saved with tabs between the columns, a comma in a description.
        {"banks/tab_separated.csv",
         {"Date", "Description", "Amount", "Balance"},
         {{"Date", "date"}, {"Description", "service"}, {"Amount", "amount"}, {"Balance", "ignore"}},
         {"2026-04-01 -12.50", "2026-04-02 2500.00", "2026-04-03 12.50"}, 0, {},
         {"EFTPOS WOOLWORTHS 1234 SYDNEY", "TRANSFER FROM ACME PTY LTD", "REFUND, WOOLWORTHS 1234"},
         {}},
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
        // A card statement writes its charges without a sign and marks its one repayment, with a
        // plus and a "CR" in the unnamed last column: the charges are money out. A pending charge
        // has no date yet: left out and counted.
        {"banks/card_unsigned_charges.csv",
         {"Date Processed", "Description", "Amount", "Column 4"},
         {{"Date Processed", "date"}, {"Description", "service"}, {"Amount", "amount"}, {"Column 4", "ignore"}},
         {"2026-04-14 -12.50", "2026-04-14 -89.95", "2026-04-12 -1086.40", "2026-04-10 1200.00"}, 1, {"Pending"},
         {"HARBOUR CAFE SYDNEY", "TELSTRA BPAY", "BUNNINGS 8812 ALEXANDRIA", "PAYMENT RECEIVED - THANK YOU"},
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
        // The same kept as a workbook, months under their own headings, subtotals under each.
        {"hand_kept_months.xlsx",
         {"Date", "Customer", "Job", "Amount"},
         {{"Date", "date"}, {"Customer", "customer"}, {"Job", "service"}, {"Amount", "amount"}},
         {"2026-01-05 450.00", "2026-01-12 1230.00", "2026-02-06 780.00"}, 5, {"January 2026", "", "February 2026"},
         {"Morning tea", "Staff lunch", "Platter"},
         {"Bondi Dental 1230.00 2", "Smith Plumbing 1230.00 1"}},
        // Saved with semicolons, as spreadsheets in many locales write: the amount with a decimal
        // comma is no amount read, left out and counted.
        {"business/semicolon_sales.csv",
         {"Date", "Customer", "Job", "Amount"},
         {{"Date", "date"}, {"Customer", "customer"}, {"Job", "service"}, {"Amount", "amount"}},
         {"2026-03-05 450.00", "2026-03-12 1230.00", "2026-03-27 780.00"}, 0, {},
         {"Morning tea", "Staff lunch; 12 people", "Platter"},
         {"Bondi Dental 1230.00 2", "Smith Plumbing 1230.00 1"}, 1},
        // A report exported with its details above the table, each a name and its value.
        {"business/report_with_details.csv",
         {"Date", "Contact", "Description", "Amount"},
         {{"Date", "date"}, {"Contact", "customer"}, {"Description", "service"}, {"Amount", "amount"}},
         {"2026-04-02 880.00", "2026-04-09 -214.50", "2026-04-16 330.00"}, 0, {},
         {"Hot water service", "Copper fittings", "Blocked drain"},
         {"Bondi Dental 1210.00 2", "Reece Plumbing 0.00 1"}},
        // An accounting tool's invoice list: invoice and due dates, totals beside tax and amounts paid.
        {"business/invoice_list.csv",
         {"Invoice Number", "Contact", "Invoice Date", "Due Date", "Reference", "Total", "Tax", "Amount Paid",
          "Amount Due", "Status"},
         {{"Contact", "customer"}, {"Invoice Date", "date"}, {"Due Date", "ignore"}, {"Total", "amount"},
          {"Tax", "ignore"}, {"Amount Paid", "ignore"}, {"Amount Due", "ignore"}, {"Status", "payment_status"}},
         {"2026-04-10 1100.00", "2026-04-10 550.00", "2026-04-12 -110.00", "2026-05-01 880.00"}, 0, {},
         {"Catering", "Catering", "Credit note", "Catering"},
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
        // An online shop's orders, a line per item: the buyer is the billing name, the item its
        // line's name, the order's total the amount (not its subtotal, shipping, taxes or a discount
        // of zeros), the date when it was created (it was paid on fewer rows). Flags, province codes
        // and the shop's own vendor name on every row are nothing. The second line of an order
        // carries no total: a line of the order already counted.
        {"business/shop_orders_lineitems.csv",
         {"Name", "Email", "Financial Status", "Paid at", "Fulfillment Status", "Fulfilled at", "Accepts Marketing",
          "Currency", "Subtotal", "Shipping", "Taxes", "Total", "Discount Code", "Discount Amount", "Shipping Method",
          "Created at", "Lineitem quantity", "Lineitem name", "Lineitem price", "Lineitem sku",
          "Lineitem requires shipping", "Lineitem taxable", "Lineitem fulfillment status", "Billing Name",
          "Billing City", "Billing Province", "Billing Phone", "Shipping Name", "Shipping Province", "Notes",
          "Payment Method", "Refunded Amount", "Vendor", "Id", "Tags", "Source"},
         {{"Financial Status", "payment_status"}, {"Paid at", "ignore"}, {"Fulfilled at", "ignore"},
          {"Subtotal", "ignore"}, {"Total", "amount"}, {"Discount Amount", "ignore"}, {"Created at", "date"},
          {"Lineitem name", "service"}, {"Lineitem requires shipping", "ignore"}, {"Lineitem taxable", "ignore"},
          {"Lineitem fulfillment status", "ignore"}, {"Billing Name", "customer"}, {"Billing Province", "ignore"},
          {"Shipping Name", "ignore"}, {"Vendor", "ignore"}, {"Id", "ignore"}},
         // The order refunded in full moved no money: left out, and its buyer is no customer.
         {"2026-04-10 54.95", "2026-04-10 61.95", "2026-04-12 90.00"}, 0, {},
         {"Linen Apron", "Tea Towel Set", "Linen Apron"},
         {"Jo Citizen 144.95 2", "Sam Lee 61.95 1"}, 0, 0, 1, 1},
        // A sole trader's own book: one client on every row is the customer; joined words are read
        // as words; a placeholder category, a sync flag and a column of zeros are nothing.
        {"business/jobs_book.csv",
         {"DocumentDate", "LastUpdated", "Client", "Item Title", "Category", "Synced", "ShipAmount", "TotalAmount"},
         {{"DocumentDate", "date"}, {"LastUpdated", "ignore"}, {"Client", "customer"}, {"Item Title", "service"},
          {"Category", "ignore"}, {"Synced", "ignore"}, {"ShipAmount", "ignore"}, {"TotalAmount", "amount"}},
         {"2026-03-02 594.00", "2026-03-16 297.00", "2026-04-01 198.00"}, 0, {},
         {"March bookkeeping", "Quarterly BAS lodgement", "Payroll set-up"},
         {"Harbour Realty 1089.00 3"}},
        // A bank's payee beside its codes: the description is the names, not "BP", "DEP" or "FT".
        {"banks/payee_particulars.csv",
         {"Date", "Amount", "Payee", "Particulars", "Code", "Reference"},
         {{"Date", "date"}, {"Amount", "amount"}, {"Payee", "service"}, {"Particulars", "ignore"},
          {"Code", "ignore"}, {"Reference", "ignore"}},
         {"2026-04-10 -86.40", "2026-04-11 880.50", "2026-04-12 -1850.00", "2026-04-14 -12.50", "2026-04-15 240.00",
          "2026-04-16 -64.15"},
         0, {},
         {"Bunnings Warehouse", "Bondi Dental", "Harbour Realty", "Harbour Cafe", "Smith Plumbing",
          "Woolworths Marrickville"},
         {}},
        // The payee fills every row in words, the particulars only some: the payee describes most
        // rows, whatever the headers say; the codes of each kind of transaction are its category.
        {"banks/payee_some_particulars.csv",
         {"Date", "Amount", "Payee", "Particulars", "Code", "Reference", "Tran Type"},
         {{"Date", "date"}, {"Amount", "amount"}, {"Payee", "service"}, {"Particulars", "ignore"},
          {"Code", "ignore"}, {"Reference", "ignore"}, {"Tran Type", "category"}},
         {"2026-04-10 880.50", "2026-04-10 -86.40", "2026-04-11 240.00", "2026-04-12 -1850.00", "2026-04-13 -12.50",
          "2026-04-14 -64.15"},
         0, {},
         {"Bondi Dental", "Bunnings Warehouse", "Smith Plumbing", "Harbour Realty", "Harbour Cafe",
          "Woolworths Marrickville"},
         {}},
        // A bank's export saved as a workbook without a header: its first column is the sheet's date
        // cells, so it is the date, whatever numbers their text is.
        {"headerless_dates.xlsx",
         {"Column 1", "Column 2", "Column 3"},
         {{"Column 1", "date"}, {"Column 2", "service"}, {"Column 3", "amount"}},
         {"2026-01-05 -5.50", "2026-01-06 2500.00", "2026-01-08 -89.95"}, 0, {},
         {"EFTPOS HARBOUR CAFE", "SALARY ACME PTY LTD", "TELSTRA BPAY"},
         {}},
        // A cash book kept by hand: under no heading, date cells among more dates typed as text;
        // receipts on the left and payments on the right, never both on one row: the pair is the
        // amount, payments going out.
        {"hand_kept_cash_book.xlsx",
         {"Column 1", "Details", "Receipts", "Payments", "Balance"},
         {{"Column 1", "date"}, {"Details", "service"}, {"Receipts", "amount"}, {"Payments", "amount"},
          {"Balance", "ignore"}},
         {"2026-01-05 450.00", "2026-01-07 -86.40", "2026-01-12 1230.00", "2026-01-14 -1850.00", "2026-01-19 312.50",
          "2026-01-21 -64.15", "2026-01-24 780.00", "2026-01-28 -89.95", "2026-02-01 -212.30", "2026-02-03 298.00"},
         0, {},
         {"Bondi Dental - morning tea", "Bunnings - shelving", "Smith Plumbing - staff lunch", "Harbour Realty - rent",
          "Cash sales, markets", "Woolworths - supplies", "Bondi Dental - platter", "Telstra", "Origin Energy",
          "Cash sales, markets"},
         {}},
        // An aged receivables report: the total due is money, never a date, and outranks the
        // invoice's number and the ageing buckets that only hold numbers; the due date is not the
        // invoice's. The report's total line has no date: left out and counted.
        {"receivables_ageing.xlsx",
         {"Invoice", "Date", "Due Date", "Customer", "0 - 30", "31 - 60", "61 - 90", "Over 90", "Total Due"},
         {{"Invoice", "ignore"}, {"Date", "date"}, {"Due Date", "ignore"}, {"Customer", "customer"},
          {"0 - 30", "ignore"}, {"31 - 60", "ignore"}, {"61 - 90", "ignore"}, {"Over 90", "ignore"},
          {"Total Due", "amount"}},
         {"2026-03-09 577.50", "2026-02-27 1210.00", "2026-04-06 440.00", "2026-04-13 880.50", "2026-04-15 96.25"},
         1, {""},
         {"", "", "", "", ""},
         {"Bondi Dental 1458.00 2", "Harbour Realty 440.00 1", "Reece Plumbing 96.25 1", "Smith Plumbing 1210.00 1"}},
        // An accounting package's received money: each receipt a header line and an allocation line
        // with its reference, date and amount. Each receipt counts once, and so does each customer's
        // money; two receipts of one customer and amount are two receipts.
        {"business/receive_money.csv",
         {"Date", "Reference", "Contact", "Description", "Account Code", "Amount"},
         {{"Date", "date"}, {"Reference", "ignore"}, {"Contact", "customer"}, {"Description", "service"},
          {"Account Code", "ignore"}, {"Amount", "amount"}},
         {"2026-04-02 880.50", "2026-04-03 240.00", "2026-04-07 1200.00", "2026-04-09 440.00", "2026-04-09 240.00"},
         0, {},
         {"Receipt INV-0041", "Receipt INV-0042", "Receipt INV-0044", "Receipt INV-0045", "Receipt INV-0046"},
         {"Bondi Dental 2080.50 2", "Harbour Realty 440.00 1", "Smith Plumbing 480.00 2"}, 0, 0, 5},
        // The same package's receipts with an empty line between receipts, as it writes them, and
        // the owner's own words in "ID No." on most: each receipt is its head row and the
        // allocation rows under it, found by their shape; two receipts of one customer, day and
        // amount are two.
        {"business/receipts_blank_groups.csv",
         {"Deposit Account", "ID No.", "Date", "Co./Last Name", "Memo", "Allocation Account No.", "Amount", "Tax Code",
          "Tax Amount"},
         {{"Date", "date"}, {"Co./Last Name", "customer"}, {"Memo", "service"}, {"Amount", "amount"},
          {"Deposit Account", "ignore"}, {"ID No.", "ignore"}, {"Tax Amount", "ignore"}},
         {"2026-04-02 880.00", "2026-04-03 240.00", "2026-04-03 240.00", "2026-04-07 1210.00", "2026-04-09 440.00"},
         0, {},
         {"Payment INV-0041 Catering", "Payment INV-0042 Morning tea", "Payment INV-0043 Morning tea",
          "Payment INV-0044 Staff lunch", "Payment INV-0045 Platter"},
         {"Bondi Dental 1320.00 2", "Harbour Realty 1210.00 1", "Smith Plumbing 480.00 2"}, 0, 0, 7, 0, 3},
        // A list of sales with blank lines between them and a note where a customer's name would be:
        // the blank lines are no rows, and the note is no customer.
        {"business/sales_note_in_name_column.csv",
         {"Date", "Customer", "Description", "Amount"},
         {{"Date", "date"}, {"Customer", "customer"}, {"Description", "service"}, {"Amount", "amount"}},
         {"2026-04-02 120.00", "2026-04-03 50.00", "2026-04-04 440.00"},
         0, {},
         {"Check-up", "Gift card", "Lease review"},
         {"Bondi Dental 120.00 1", "Harbour Realty 440.00 1"}, 0, 0, 0, 0, 2},
        // An invoice export, a row per line with the invoice's total on every line: each invoice
        // counts once, described by its first line.
        {"business/invoice_lines.csv",
         {"*ContactName", "*InvoiceNumber", "*InvoiceDate", "*DueDate", "Total", "*Description", "*Quantity",
          "*UnitAmount", "TaxAmount", "Status"},
         {{"*ContactName", "customer"}, {"*InvoiceNumber", "ignore"}, {"*InvoiceDate", "date"}, {"*DueDate", "ignore"},
          {"Total", "amount"}, {"*Description", "service"}, {"*UnitAmount", "ignore"}, {"TaxAmount", "ignore"},
          {"Status", "payment_status"}},
         {"2026-04-10 880.50", "2026-04-12 240.00", "2026-04-15 440.00"}, 0, {},
         {"Catering, large platter", "Morning tea for 12", "Catering, small platter"},
         {"Bondi Dental 880.50 1", "Harbour Realty 440.00 1", "Smith Plumbing 240.00 1"}, 0, 0, 3},
        // A card-payments export: payments that failed or were cancelled are no money, and the one
        // customer whose only payment failed is no customer; a pending payment stays.
        {"business/card_payments.csv",
         {"id", "Description", "Created date (UTC)", "Amount", "Amount Refunded", "Currency", "Status",
          "Seller Message", "Customer Description", "Customer Email"},
         {{"id", "ignore"}, {"Description", "service"}, {"Created date (UTC)", "date"}, {"Amount", "amount"},
          {"Amount Refunded", "ignore"}, {"Status", "payment_status"}, {"Customer Description", "customer"},
          {"Customer Email", "ignore"}},
         // A sale with part of it refunded is stored net of the refund; one refunded in full, by its
         // refund or by its status, is left out.
         {"2026-04-10 450.00", "2026-04-10 230.00", "2026-04-14 450.00", "2026-04-15 150.00"}, 0, {},
         {"Catering deposit", "Morning tea", "Catering deposit", "Staff lunch"},
         {"Bondi Dental 230.00 1", "Smith Plumbing 1050.00 3"}, 0, 3, 0, 2},
        // A card payment that never completed is no money: its status says so
        // ("requires_payment_method", "requires_action", "Canceled"), or its Captured cell is false
        // whatever the status says (an authorised payment never taken).
        {"business/card_payments_captured.csv",
         {"id", "Created date (UTC)", "Amount", "Amount Refunded", "Currency", "Captured", "Status", "Description",
          "Customer Description"},
         {{"id", "ignore"}, {"Created date (UTC)", "date"}, {"Amount", "amount"}, {"Captured", "ignore"},
          {"Status", "payment_status"}, {"Description", "service"}, {"Customer Description", "customer"}},
         {"2026-05-04 120.00", "2026-05-05 85.00"}, 0, {},
         {"Bookkeeping session", "Bookkeeping session"},
         {"Bondi Dental 85.00 1", "Harbour Realty 120.00 1"}, 0, 4, 0, 0},
        // An Italian card statement under a title block: the payment only authorised ("autorizzato")
        // beside those booked ("contabilizzato") is not booked yet and comes again once it is, so it
        // is left out and counted; the "Totale movimenti" line is no transaction; the cardholder on
        // every row is no customer.
        {"business/card_statement_it.csv",
         {"Intestatario carta", "Numero carta", "Data operazione", "Data registrazione", "Descrizione",
          "Stato operazione", "Tipo operazione", "Circuito", "Importo"},
         {{"Intestatario carta", "ignore"}, {"Data operazione", "date"}, {"Data registrazione", "ignore"},
          {"Descrizione", "service"}, {"Stato operazione", "payment_status"}, {"Importo", "amount"}},
         {"2026-04-10 -42.50", "2026-04-15 12.50"}, 1, {""},
         {"ESSELUNGA MILANO", "RIMBORSO ESSELUNGA"},
         {}, 0, 1, 0},
        // A marketplace's settlement flat file, tab-separated under a .txt name: each line's money
        // in the column of its kind, most kinds beside their type, a fee and its tax on one line;
        // the payout on the first line is no transaction on top of them, quantity lines carry no
        // money, two equal item lines of one order are two, the marketplace is no customer, and the
        // same note on the fees' lines describes none of them (each is described by its type).
        {"business/settlement_flat_file.txt",
         {"settlement-id", "settlement-start-date", "settlement-end-date", "deposit-date", "total-amount",
          "currency", "transaction-type", "order-id", "marketplace-name", "posted-date", "sku",
          "quantity-purchased", "price-type", "price-amount", "item-related-fee-type", "item-related-fee-amount",
          "other-fee-amount", "other-fee-reason-description", "promotion-type", "promotion-amount", "other-amount"},
         {{"total-amount", "ignore"}, {"transaction-type", "category"}, {"order-id", "ignore"},
          {"marketplace-name", "ignore"}, {"posted-date", "date"}, {"quantity-purchased", "ignore"},
          {"price-amount", "amount"}, {"item-related-fee-amount", "amount"}, {"other-fee-amount", "amount"},
          {"other-fee-reason-description", "ignore"}, {"promotion-amount", "amount"}, {"other-amount", "amount"}},
         {"2026-04-03 45.00", "2026-04-03 -6.75", "2026-04-03 -5.20", "2026-04-05 60.00", "2026-04-05 -9.00",
          "2026-04-05 -5.00", "2026-04-06 30.00", "2026-04-06 30.00", "2026-04-08 -45.00", "2026-04-08 6.75",
          "2026-04-10 -22.00", "2026-04-12 12.50", "2026-04-14 -11.00"},
         1, {""},
         {"Order", "Order", "Order", "Order", "Order", "Order", "Order", "Order", "Refund", "Refund", "ServiceFee",
          "Successful charge", "ServiceFee"},
         {}, 2, 0, 0},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        call("clear_all_data", json::object());
        const json preview = call("import_file", {{"filePath", fixture(f.file)}});
        EXPECT_EQ(preview["column_names"], json(f.columns));
        EXPECT_EQ(preview["row_count"], f.transactions.size() + f.undated_rows + f.no_amount_rows +
                                            f.failed_payment_rows + f.document_line_rows + f.refunded_rows +
                                            f.blank_rows);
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
        EXPECT_EQ(result["failed_payment_rows"], f.failed_payment_rows);
        EXPECT_EQ(result["document_line_rows"], f.document_line_rows);
        EXPECT_EQ(result["refunded_rows"], f.refunded_rows);
        EXPECT_EQ(result["no_money_rows"], 0);
        EXPECT_EQ(result["zero_amount_rows"], 0);
        EXPECT_EQ(result["figure_column"], nullptr);
    }
}

// Exports of shops, marketplaces, card readers, payment services, banks and accounting tools that
// the rules were not written for, each with its own header and a few invented rows: the roles an
// owner accepting the proposals as they come should get, and where given, what is then stored.
// Every column not named is "ignore".
TEST_F(RealFiles, ExportLayoutsGetTheProposalsAnOwnerShould) {
    struct Layout {
        std::string name;
        std::vector<std::string> columns;
        std::vector<std::vector<std::string>> rows;
        std::map<std::string, std::string> roles;
        // The transactions stored with the proposals accepted, as "date signed-amount" in row order.
        std::vector<std::string> stored = {};
    };
    const std::vector<Layout> layouts = {
        // An order's total, status and payment date on its first line only, its item lines under
        // it: the total is the amount, one transaction an order.
        {"order export with its total on the first row",
         {"Name", "Financial Status", "Paid at", "Total", "Created at", "Lineitem name", "Lineitem price"},
         {{"#1001", "paid", "2026-04-10 09:12:50 +1000", "64.95", "2026-04-10 09:12:44 +1000", "Linen Apron", "45.00"},
          {"#1001", "", "", "", "2026-04-10 09:12:44 +1000", "Tea Towel", "19.95"},
          {"#1002", "paid", "2026-04-11 11:40:09 +1000", "30.00", "2026-04-11 11:40:02 +1000", "Tea Towel", "30.00"},
          {"#1003", "paid", "2026-04-12 08:00:09 +1000", "90.00", "2026-04-12 08:00:02 +1000", "Linen Apron", "45.00"},
          {"#1003", "", "", "", "2026-04-12 08:00:02 +1000", "Linen Apron", "45.00"}},
         {{"Financial Status", "payment_status"}, {"Created at", "date"}, {"Total", "amount"},
          {"Lineitem name", "service"}},
         {"2026-04-10 64.95", "2026-04-11 30.00", "2026-04-12 90.00"}},
        {"online shop, one order a row",
         {"Order Number", "Order Status", "Order Date", "Paid Date", "Customer Note", "First Name (Billing)",
          "Last Name (Billing)", "Company (Billing)", "Email (Billing)", "Phone (Billing)", "State Code (Billing)",
          "Payment Method Title", "Cart Discount Amount", "Order Subtotal Amount", "Order Shipping Amount",
          "Order Refund Amount", "Order Total Amount", "Order Total Tax Amount", "Item Name", "Quantity",
          "Item Cost", "Coupon Code"},
         {{"4101", "completed", "2026-04-10 09:12", "2026-04-10 09:13", "", "Jo", "Citizen", "", "jo@example.com",
           "0412 345 678", "NSW", "Credit Card (Stripe)", "0", "45.00", "9.95", "0", "54.95", "5.00",
           "Linen Apron", "1", "45.00", ""},
          {"4102", "completed", "2026-04-10 11:40", "2026-04-10 11:41", "Gift wrap please", "Sam", "Lee",
           "Lee Studio", "sam@example.com", "0400 111 222", "VIC", "Direct bank transfer", "5.00", "60.00", "0",
           "0", "55.00", "5.00", "Tea Towel Set", "2", "30.00", "WELCOME5"},
          {"4103", "refunded", "2026-04-11 08:05", "2026-04-11 08:06", "", "Ana", "Ruiz", "", "ana@example.com",
           "0499 876 543", "QLD", "Credit Card (Stripe)", "0", "22.00", "9.95", "31.95", "31.95", "2.00",
           "Beeswax Wraps", "1", "22.00", ""},
          {"4104", "processing", "2026-04-12 15:30", "", "", "Jo", "Citizen", "", "jo@example.com", "0412 345 678",
           "NSW", "Direct bank transfer", "0", "90.00", "0", "0", "90.00", "8.18", "Linen Apron", "2", "45.00",
           ""}},
         {{"Order Status", "payment_status"}, {"Order Date", "date"}, {"Last Name (Billing)", "customer"},
          {"Order Total Amount", "amount"}, {"Item Name", "service"}}},
        {"marketplace orders report",
         {"Sales Record Number", "Order Number", "Buyer Username", "Buyer Name", "Buyer Email", "Buyer State",
          "Ship To Name", "Item Number", "Item Title", "Custom Label", "Quantity", "Sold For", "Shipping And Handling",
          "Seller Collected Tax", "eBay Collected Tax", "Total Price", "Payment Method", "Sale Date", "Paid On Date",
          "Ship By Date", "Shipped On Date", "Tracking Number", "Transaction ID"},
         {{"1021", "07-12345-67890", "jocitizen82", "Jo Citizen", "jo@example.com", "NSW", "Jo Citizen",
           "334455667788", "Vintage Enamel Jug", "JUG-01", "1", "$38.00", "$12.00", "$0.00", "$3.80", "$53.80",
           "PayPal", "Apr-10-26", "Apr-10-26", "Apr-13-26", "Apr-11-26", "TRK0012345", "2233445566001"},
          {"1022", "07-12345-67891", "samlee_77", "Sam Lee", "sam@example.com", "VIC", "Sam Lee", "334455667799",
           "Teak Salad Bowl", "BOWL-02", "1", "$45.00", "$15.00", "$0.00", "$4.50", "$64.50", "PayPal", "Apr-11-26",
           "Apr-11-26", "Apr-14-26", "", "", "2233445566002"},
          {"1023", "07-12345-67892", "ana_r2", "Ana Ruiz", "ana@example.com", "QLD", "Ana Ruiz", "334455667711",
           "Brass Candle Holder", "CANDLE-03", "2", "$24.00", "$9.00", "$0.00", "$2.40", "$35.40", "PayPal",
           "Apr-12-26", "", "Apr-15-26", "", "", "2233445566003"}},
         {{"Buyer Name", "customer"}, {"Item Title", "service"}, {"Total Price", "amount"}, {"Sale Date", "date"}}},
        {"handmade marketplace sold orders",
         {"Sale Date", "Order ID", "Buyer User ID", "Full Name", "First Name", "Last Name", "Number of Items",
          "Payment Method", "Date Shipped", "Street 1", "Ship City", "Ship State", "Ship Zipcode", "Ship Country",
          "Currency", "Order Value", "Coupon Code", "Discount Amount", "Shipping Discount", "Shipping", "Sales Tax",
          "Order Total", "Status", "Card Processing Fees", "Order Net", "Adjusted Order Total", "Buyer",
          "Order Type", "Payment Type", "SKU"},
         {{"04/10/26", "3012345678", "812345", "Jo Citizen", "Jo", "Citizen", "1", "Credit Card", "04/11/26",
           "1 George St", "Sydney", "NSW", "2000", "Australia", "AUD", "38.00", "", "0.00", "0.00", "9.00", "3.80",
           "50.80", "Completed", "1.52", "49.28", "", "jocitizen82", "online", "online_cc", "MUG-BLUE"},
          {"04/11/26", "3012345679", "822345", "Sam Lee", "Sam", "Lee", "2", "PayPal", "04/12/26", "5 Smith St",
           "Melbourne", "VIC", "3000", "Australia", "AUD", "70.00", "SPRING10", "7.00", "0.00", "12.00", "6.30",
           "81.30", "Completed", "2.44", "78.86", "", "samlee77", "online", "online_cc", "MUG-RED"},
          {"04/12/26", "3012345680", "832345", "Ana Ruiz", "Ana", "Ruiz", "1", "Credit Card", "", "9 Queen St",
           "Brisbane", "QLD", "4000", "Australia", "AUD", "38.00", "", "0.00", "0.00", "9.00", "3.80", "50.80",
           "Refunded", "1.52", "49.28", "0.00", "anaruiz9", "online", "online_cc", "MUG-BLUE"}},
         {{"Sale Date", "date"}, {"Full Name", "customer"}, {"Order Total", "amount"}, {"Status", "payment_status"}}},
        {"marketplace seller's order report",
         {"amazon-order-id", "merchant-order-id", "purchase-date", "last-updated-date", "order-status",
          "fulfillment-channel", "sales-channel", "product-name", "sku", "asin", "item-status", "quantity", "currency",
          "item-price", "item-tax", "shipping-price", "shipping-tax", "item-promotion-discount", "ship-city",
          "ship-state", "ship-postal-code", "ship-country"},
         {{"250-1234567-1234567", "", "2026-04-10T09:12:44+00:00", "2026-04-12T10:00:00+00:00", "Shipped",
           "Merchant", "Amazon.com.au", "Linen Apron, Natural", "APRON-NAT", "B0C1234567", "Shipped", "1", "AUD",
           "45.00", "4.09", "9.95", "0.90", "0.00", "Sydney", "NSW", "2000", "AU"},
          {"250-1234567-1234568", "", "2026-04-11T11:40:02+00:00", "2026-04-11T12:00:00+00:00", "Pending",
           "Amazon", "Amazon.com.au", "Tea Towel Set of 3", "TOWEL-3", "B0C1234568", "Unshipped", "2", "AUD",
           "60.00", "5.45", "0.00", "0.00", "-6.00", "Melbourne", "VIC", "3000", "AU"},
          {"250-1234567-1234569", "", "2026-04-12T08:05:19+00:00", "2026-04-13T08:00:00+00:00", "Cancelled",
           "Merchant", "Amazon.com.au", "Beeswax Wraps", "WRAP-1", "B0C1234569", "Cancelled", "1", "AUD", "22.00",
           "2.00", "9.95", "0.90", "0.00", "Brisbane", "QLD", "4000", "AU"},
          {"250-1234567-1234570", "", "2026-04-12T09:15:00+00:00", "2026-04-14T08:00:00+00:00", "Shipped",
           "Amazon", "Amazon.com.au", "Linen Apron, Natural", "APRON-NAT", "B0C1234567", "Shipped", "1", "AUD",
           "45.00", "4.09", "0.00", "0.00", "0.00", "Perth", "WA", "6000", "AU"}},
         {{"purchase-date", "date"}, {"product-name", "service"}, {"item-price", "amount"}}},
        {"card reader transactions",
         {"Date", "Time", "Time Zone", "Gross Sales", "Discounts", "Service Charges", "Net Sales", "Gift Card Sales",
          "Tax", "Tip", "Partial Refunds", "Total Collected", "Source", "Card", "Cash", "Fees", "Net Total",
          "Transaction ID", "Payment ID", "Card Brand", "PAN Suffix", "Device Name", "Staff Name", "Description",
          "Event Type", "Location", "Customer ID", "Customer Name"},
         {{"2026-04-10", "07:41:09", "Sydney", "$9.00", "$0.00", "$0.00", "$9.00", "$0.00", "$0.82", "$1.00",
           "$0.00", "$10.00", "Point of Sale", "$10.00", "$0.00", "-$0.16", "$9.84", "TX070211", "PAY0701",
           "Visa", "4242", "Counter iPad", "Mia", "2 x Flat White", "Payment", "Harbour Cafe", "", ""},
          {"2026-04-10", "08:02:44", "Sydney", "$14.50", "-$1.00", "$0.00", "$13.50", "$0.00", "$1.23", "$0.00",
           "$0.00", "$13.50", "Point of Sale", "$0.00", "$13.50", "$0.00", "$13.50", "TX070945", "PAY0702", "",
           "", "Counter iPad", "Mia", "Flat White, Banana Bread, Muffin", "Payment", "Harbour Cafe", "CUST1",
           "Jo Citizen"},
          {"2026-04-11", "12:15:03", "Sydney", "$22.00", "$0.00", "$0.00", "$22.00", "$0.00", "$2.00", "$2.00",
           "$0.00", "$24.00", "Point of Sale", "$24.00", "$0.00", "-$0.38", "$23.62", "TX071002", "PAY0703",
           "Mastercard", "5100", "Counter iPad", "Tom", "Toasted Sandwich, Smoothie", "Payment", "Harbour Cafe",
           "CUST2", "Sam Lee"},
          {"2026-04-11", "13:20:00", "Sydney", "-$4.50", "$0.00", "$0.00", "-$4.50", "$0.00", "-$0.41", "$0.00",
           "$0.00", "-$4.50", "Point of Sale", "-$4.50", "$0.00", "$0.07", "-$4.43", "TX071050", "PAY0704", "Visa",
           "4242", "Counter iPad", "Tom", "Flat White", "Refund", "Harbour Cafe", "", ""}},
         {{"Date", "date"}, {"Total Collected", "amount"}, {"Description", "service"}, {"Customer Name", "customer"}}},
        {"payment service activity",
         {"Date", "Time", "TimeZone", "Name", "Type", "Status", "Currency", "Gross", "Fee", "Net",
          "From Email Address", "To Email Address", "Transaction ID", "Shipping Address", "Item Title", "Item ID",
          "Shipping and Handling Amount", "Sales Tax", "Invoice Number", "Quantity", "Balance",
          "Contact Phone Number", "Subject", "Note", "Balance Impact"},
         {{"10/04/2026", "09:12:44", "AEST", "Jo Citizen", "Express Checkout Payment", "Completed", "AUD", "54.95",
           "-1.92", "53.03", "jo@example.com", "shop@harbourlinen.com.au", "5TY12345AB6789012", "1 George St Sydney",
           "Linen Apron", "APRON1", "9.95", "0.00", "INV-4101", "1", "1,053.03", "0412 345 678", "Order 4101", "",
           "Credit"},
          {"11/04/2026", "11:40:02", "AEST", "Sam Lee", "Express Checkout Payment", "Completed", "AUD", "55.00",
           "-1.93", "53.07", "sam@example.com", "shop@harbourlinen.com.au", "6UZ12345AB6789013", "5 Smith St",
           "Tea Towel Set", "TOWEL3", "0.00", "0.00", "INV-4102", "2", "1,106.10", "0400 111 222", "Order 4102", "",
           "Credit"},
          {"12/04/2026", "08:00:00", "AEST", "Harbour Linen", "General Withdrawal", "Completed", "AUD", "-500.00",
           "0.00", "-500.00", "shop@harbourlinen.com.au", "", "7VA12345AB6789014", "", "", "", "", "", "", "",
           "606.10", "", "Transfer to bank", "", "Debit"},
          {"12/04/2026", "15:30:10", "AEST", "Ana Ruiz", "Express Checkout Payment", "Pending", "AUD", "31.95",
           "-1.30", "30.65", "ana@example.com", "shop@harbourlinen.com.au", "8WB12345AB6789015", "9 Queen St",
           "Beeswax Wraps", "WRAP1", "9.95", "0.00", "INV-4103", "1", "606.10", "0499 876 543", "Order 4103", "",
           "Credit"}},
         {{"Date", "date"}, {"Name", "customer"}, {"Type", "category"}, {"Status", "payment_status"},
          {"Gross", "amount"}, {"Item Title", "service"}}},
        {"accounting tool's bank statement form",
         {"*Date", "*Amount", "Payee", "Description", "Reference", "Cheque Number"},
         {{"10/04/2026", "-86.40", "Bunnings", "Timber for shelving", "INV 88123", ""},
          {"11/04/2026", "880.50", "Bondi Dental", "Catering 9 April", "INV-0041", ""},
          {"12/04/2026", "-1850.00", "Harbour Realty", "Rent April", "RENT0426", "000123"}},
         {{"*Date", "date"}, {"*Amount", "amount"}, {"Description", "service"}}},
        {"app bank's transactions",
         {"Time", "BSB / Account Number", "Transaction Type", "Payee", "Description", "Category", "Tags",
          "Subtotal (AUD)", "Currency", "Subtotal (Transaction Currency)", "Round Up (AUD)", "Total (AUD)",
          "Payment Method", "Settled Date"},
         {{"2026-04-10 09:12:44", "633-123 12345678", "Purchase", "Bunnings", "BUNNINGS 8812 ALEXANDRIA",
           "Home Maintenance", "", "-86.40", "AUD", "-86.40", "-0.60", "-87.00", "card", "2026-04-11"},
          {"2026-04-11 10:00:00", "633-123 12345678", "Transfer", "Bondi Dental", "Catering 9 April",
           "", "", "880.50", "AUD", "880.50", "", "880.50", "", "2026-04-11"},
          {"2026-04-12 13:05:10", "633-123 12345678", "Purchase", "Harbour Cafe", "HARBOUR CAFE SYDNEY",
           "Restaurants & Cafes", "", "-12.50", "AUD", "-12.50", "-0.50", "-13.00", "card", ""},
          {"2026-04-12 18:22:00", "633-123 12345678", "Purchase", "Bunnings", "BUNNINGS 8812 ALEXANDRIA",
           "Home Maintenance", "", "-24.10", "AUD", "-24.10", "-0.90", "-25.00", "card", ""}},
         {{"Time", "date"}, {"Category", "category"}, {"Description", "service"}, {"Total (AUD)", "amount"}}},
        {"accounting tool's transaction list",
         {"Date", "Transaction Type", "Num", "Posting", "Name", "Memo/Description", "Account", "Split", "Amount"},
         {{"10/04/2026", "Invoice", "1041", "Yes", "Bondi Dental", "Catering 9 April", "Accounts Receivable (A/R)",
           "Sales", "880.50"},
          {"11/04/2026", "Payment", "", "Yes", "Bondi Dental", "", "Undeposited Funds", "Accounts Receivable (A/R)",
           "880.50"},
          {"12/04/2026", "Invoice", "1042", "Yes", "Smith Plumbing", "Morning tea 12 April",
           "Accounts Receivable (A/R)", "Sales", "240.00"},
          {"14/04/2026", "Expense", "", "Yes", "Bunnings", "Shelving timber", "Cheque Account", "Repairs", "-86.40"}},
         {{"Date", "date"}, {"Transaction Type", "category"}, {"Name", "customer"},
          {"Memo/Description", "service"}, {"Amount", "amount"}}},
        {"accounting tool's sales invoices",
         {"*ContactName", "EmailAddress", "POAddressLine1", "POCity", "PORegion", "POPostalCode", "POCountry",
          "*InvoiceNumber", "Reference", "*InvoiceDate", "*DueDate", "Total", "InventoryItemCode", "*Description",
          "*Quantity", "*UnitAmount", "Discount", "*AccountCode", "*TaxType", "TaxAmount", "TrackingName1",
          "TrackingOption1", "Currency"},
         {{"Bondi Dental", "accounts@bondidental.com.au", "1 Campbell Pde", "Bondi", "NSW", "2026", "Australia",
           "INV-0041", "PO 7781", "10/04/2026", "24/04/2026", "880.50", "CAT-LG", "Catering, large platter", "1",
           "800.45", "", "200", "GST on Income", "80.05", "Region", "Sydney", "AUD"},
          {"Smith Plumbing", "office@smithplumbing.com.au", "5 Smith St", "Marrickville", "NSW", "2204",
           "Australia", "INV-0042", "", "12/04/2026", "26/04/2026", "240.00", "TEA-SM", "Morning tea for 12", "1",
           "218.18", "", "200", "GST on Income", "21.82", "Region", "Sydney", "AUD"},
          {"Harbour Realty", "admin@harbourrealty.com.au", "9 Bay St", "Double Bay", "NSW", "2028", "Australia",
           "INV-0043", "Open home", "15/04/2026", "29/04/2026", "440.00", "CAT-SM", "Catering, small platter", "1",
           "400.00", "", "200", "GST on Income", "40.00", "Region", "Sydney", "AUD"}},
         {{"*ContactName", "customer"}, {"*InvoiceDate", "date"}, {"Total", "amount"}, {"*Description", "service"}}},
        {"accounting tool's item sales",
         {"Co./Last Name", "First Name", "Invoice #", "Date", "Customer PO", "Item Number", "Quantity", "Description",
          "Price", "Discount", "Total", "Inc-Tax Total", "Job", "Comment", "Journal Memo", "Salesperson Last Name",
          "Shipping Date", "Tax Code", "GST Amount", "Freight Amount", "Sale Status", "Amount Paid",
          "Payment Method", "Category"},
         {{"Bondi Dental", "", "00001041", "10/04/2026", "PO7781", "CAT-LG", "1", "Catering, large platter",
           "$800.45", "0%", "$800.45", "$880.50", "", "Thanks for your business", "Sale; Bondi Dental", "Nguyen",
           "10/04/2026", "GST", "$80.05", "$0.00", "Closed", "$880.50", "EFT", "Catering"},
          {"Smith Plumbing", "", "00001042", "12/04/2026", "", "TEA-SM", "1", "Morning tea for 12", "$218.18",
           "0%", "$218.18", "$240.00", "", "", "Sale; Smith Plumbing", "Nguyen", "12/04/2026", "GST", "$21.82",
           "$0.00", "Open", "$0.00", "", "Catering"},
          {"Citizen", "Jo", "00001043", "13/04/2026", "", "CAKE-1", "2", "Birthday cake, chocolate", "$45.00",
           "0%", "$90.00", "$99.00", "", "", "Sale; Citizen, Jo", "Nguyen", "13/04/2026", "GST", "$9.00", "$0.00",
           "Closed", "$99.00", "Card", "Cakes"},
          {"Harbour Realty", "", "00001044", "15/04/2026", "", "CAT-SM", "1", "Catering, small platter", "$400.00",
           "0%", "$400.00", "$440.00", "", "", "Sale; Harbour Realty", "Nguyen", "15/04/2026", "GST", "$40.00",
           "$0.00", "Open", "$0.00", "", "Catering"}},
         {{"Co./Last Name", "customer"}, {"Date", "date"}, {"Description", "service"}, {"Total", "amount"},
          {"Category", "category"}}},
        {"invoicing service's invoice details, a sole trader with one client",
         {"Client Name", "Invoice #", "Date Issued", "Invoice Status", "Date Paid", "Item Name", "Item Description",
          "Rate", "Quantity", "Line Subtotal", "Tax 1 Type", "Tax 1 Amount", "Line Total", "Currency"},
         {{"Harbour Realty", "0041", "2026-04-01", "paid", "2026-04-08", "Bookkeeping", "March bookkeeping",
           "90.00", "6", "540.00", "GST", "54.00", "594.00", "AUD"},
          {"Harbour Realty", "0042", "2026-04-15", "paid", "2026-04-20", "BAS", "Quarterly BAS lodgement", "90.00",
           "3", "270.00", "GST", "27.00", "297.00", "AUD"},
          {"Harbour Realty", "0043", "2026-05-01", "overdue", "", "Bookkeeping", "April bookkeeping", "90.00", "5",
           "450.00", "GST", "45.00", "495.00", "AUD"},
          {"Harbour Realty", "0044", "2026-05-15", "sent", "", "Payroll", "Payroll set-up", "90.00", "2", "180.00",
           "GST", "18.00", "198.00", "AUD"}},
         {{"Client Name", "customer"}, {"Date Issued", "date"}, {"Invoice Status", "payment_status"},
          {"Item Description", "service"}, {"Line Total", "amount"}}},
        {"bank with money out and in, a category beside its subcategory",
         {"Transaction Date", "Details", "Account", "Category", "Subcategory", "Tags", "Notes", "Debit", "Credit",
          "Balance", "Original Description"},
         {{"10 Apr 2026", "Bunnings", "Business Transaction Account", "Home", "Hardware", "", "", "86.40", "",
           "4,913.60", "BUNNINGS 8812 ALEXANDRIA AU"},
          {"11 Apr 2026", "Bondi Dental", "Business Transaction Account", "Income", "Sales", "", "", "", "880.50",
           "5,794.10", "TRANSFER FROM BONDI DENTAL PTY"},
          {"12 Apr 2026", "Harbour Realty", "Business Transaction Account", "Home", "Rent", "", "", "1,850.00", "",
           "3,944.10", "DIRECT DEBIT HARBOUR REALTY RENT"},
          {"13 Apr 2026", "Bunnings", "Business Transaction Account", "Home", "Hardware", "", "", "24.10", "",
           "3,920.00", "BUNNINGS 8812 ALEXANDRIA AU"}},
         // Details and Original Description are equals: the first, proposed less sure.
         {{"Transaction Date", "date"}, {"Details", "service"}, {"Category", "category"},
          {"Debit", "amount"}, {"Credit", "amount"}}},
        {"accounting tool's account transactions, a journal",
         {"Date", "Source", "Description", "Reference", "Debit", "Credit", "Running Balance", "Gross", "GST"},
         {{"10/04/2026", "Receivable Invoice", "Bondi Dental - Catering 9 April", "INV-0041", "", "800.45",
           "800.45", "880.50", "80.05"},
          {"12/04/2026", "Receivable Invoice", "Smith Plumbing - Morning tea", "INV-0042", "", "218.18", "1,018.63",
           "240.00", "21.82"},
          {"14/04/2026", "Credit Note", "Bondi Dental - Refund, short delivery", "CN-0003", "100.00", "", "918.63",
           "-110.00", "-10.00"}},
         {{"Date", "date"}, {"Description", "service"}, {"Debit", "amount"}, {"Credit", "amount"}}},
        {"hand-kept job book",
         {"Job Date", "Client", "Job Description", "Hours", "Rate", "Total", "Paid?", "Paid Date", "Notes"},
         {{"01/04/2026", "Bondi Dental", "Fix leaking tap", "1.5", "$95", "$142.50", "Yes", "08/04/2026", ""},
          {"03/04/2026", "Smith Plumbing", "Install hot water unit", "6", "$95", "$570.00", "Yes", "10/04/2026",
           "Parts supplied by client"},
          {"09/04/2026", "Harbour Realty", "Blocked drain, 9 Bay St", "2", "$95", "$190.00", "No", "", ""},
          {"14/04/2026", "Bondi Dental", "Service call", "1", "$95", "$95.00", "No", "", "Call before arriving"}},
         {{"Job Date", "date"}, {"Client", "customer"}, {"Job Description", "service"}, {"Total", "amount"}}},
        {"short-stay host earnings",
         {"Date", "Type", "Confirmation Code", "Start Date", "Nights", "Guest", "Listing", "Details", "Reference",
          "Currency", "Amount", "Paid Out", "Service Fee", "Cleaning Fee", "Gross Earnings", "Occupancy Taxes"},
         {{"04/10/2026", "Reservation", "HMABC12345", "04/12/2026", "3", "Jo Citizen", "Bondi Beach Studio", "",
           "", "AUD", "612.00", "", "18.00", "80.00", "630.00", ""},
          {"04/11/2026", "Payout", "", "", "", "", "", "Transfer to 12345678", "", "AUD", "", "612.00", "", "",
           "", ""},
          {"04/15/2026", "Reservation", "HMDEF67890", "04/18/2026", "2", "Sam Lee", "Bondi Beach Studio", "", "",
           "AUD", "418.00", "", "12.00", "80.00", "430.00", ""},
          {"04/20/2026", "Reservation", "HMGHI24680", "04/25/2026", "4", "Ana Ruiz", "Bondi Beach Studio", "", "",
           "AUD", "796.00", "", "24.00", "80.00", "820.00", ""}},
         // Details is mostly blank, but no other text column varies.
         {{"Date", "date"}, {"Type", "category"}, {"Guest", "customer"}, {"Amount", "amount"}, {"Details", "service"}}},
        {"market stall's takings, no header naming the description",
         {"Date", "Sold", "Takings", "Paid by"},
         {{"04/04/2026", "Honey 500g", "12.00", "Card"},
          {"04/04/2026", "Beeswax candle", "18.50", "Cash"},
          {"11/04/2026", "Honey 1kg", "22.00", "Card"},
          {"11/04/2026", "Honey 500g", "12.00", "Card"}},
         {{"Date", "date"}, {"Sold", "service"}, {"Takings", "amount"}}},
        {"shop's payment transactions",
         {"Transaction Date", "Type", "Order", "Card Brand", "Card Source", "Payout Status", "Payout Date",
          "Payout ID", "Available On", "Amount", "Fee", "Net", "Checkout", "Payment Method Name", "Presentment Amount",
          "Presentment Currency", "Currency"},
         {{"2026-04-10 09:13:02 +1000", "charge", "#4101", "visa", "online", "paid", "2026-04-13", "81234567",
           "2026-04-13", "54.95", "1.92", "53.03", "3311", "card", "54.95", "AUD", "AUD"},
          {"2026-04-10 11:41:10 +1000", "charge", "#4102", "mastercard", "online", "paid", "2026-04-13",
           "81234567", "2026-04-13", "55.00", "1.93", "53.07", "3312", "card", "55.00", "AUD", "AUD"},
          {"2026-04-11 08:06:00 +1000", "refund", "#4103", "visa", "online", "pending", "", "", "2026-04-14",
           "-31.95", "0.00", "-31.95", "3313", "card", "-31.95", "AUD", "AUD"}},
         {{"Transaction Date", "date"}, {"Type", "category"}, {"Payout Status", "payment_status"},
          {"Amount", "amount"}}},
        {"bank with money in before money out, the out side signed",
         {"Date", "Description", "Credit", "Debit", "Balance"},
         {{"10/04/2026", "EFTPOS BUNNINGS 8812 ALEXANDRIA", "", "-86.40", "4913.60"},
          {"11/04/2026", "TRANSFER FROM BONDI DENTAL", "880.50", "", "5794.10"},
          {"12/04/2026", "DIRECT DEBIT HARBOUR REALTY", "", "-1850.00", "3944.10"},
          {"14/04/2026", "VISA PURCHASE HARBOUR CAFE", "", "-12.50", "3931.60"}},
         {{"Date", "date"}, {"Description", "service"}, {"Credit", "amount"}, {"Debit", "amount"}},
         {"2026-04-10 -86.40", "2026-04-11 880.50", "2026-04-12 -1850.00", "2026-04-14 -12.50"}},
        {"credit union statement with Dr and Cr columns, an opening balance line first",
         {"Date", "Particulars", "Dr", "Cr", "Balance"},
         {{"01/04/2026", "Opening Balance", "", "", "5,000.00 CR"},
          {"03/04/2026", "EFTPOS BUNNINGS 8812", "86.40", "", "4,913.60 CR"},
          {"04/04/2026", "DEPOSIT BONDI DENTAL", "", "880.50", "5,794.10 CR"},
          {"07/04/2026", "BPAY TELSTRA", "89.95", "", "5,704.15 CR"},
          {"09/04/2026", "INTEREST", "", "1.20", "5,705.35 CR"}},
         {{"Date", "date"}, {"Particulars", "service"}, {"Dr", "amount"}, {"Cr", "amount"}},
         {"2026-04-03 -86.40", "2026-04-04 880.50", "2026-04-07 -89.95", "2026-04-09 1.20"}},
        {"sole trader's notebook of money received and spent",
         {"Date", "What", "Received", "Spent", "Left"},
         {{"02/04/2026", "Market stall takings", "412.00", "", "1412.00"},
          {"03/04/2026", "Jars and labels", "", "64.80", "1347.20"},
          {"09/04/2026", "Market stall takings", "388.50", "", "1735.70"},
          {"10/04/2026", "Stall fee", "", "45.00", "1690.70"}},
         {{"Date", "date"}, {"What", "service"}, {"Received", "amount"}, {"Spent", "amount"}},
         {"2026-04-02 412.00", "2026-04-03 -64.80", "2026-04-09 388.50", "2026-04-10 -45.00"}},
        {"neobank's transactions, the latest still pending",
         {"Created", "Settled", "Status", "Description", "Category", "Amount", "Currency", "Balance"},
         {{"2026-04-10T09:12:44+10:00", "2026-04-11T02:00:00+10:00", "SETTLED", "Bunnings Alexandria", "Home", "-86.40",
           "AUD", "4913.60"},
          {"2026-04-11T10:00:00+10:00", "2026-04-11T10:00:01+10:00", "SETTLED", "Bondi Dental", "Income", "880.50",
           "AUD", "5794.10"},
          {"2026-04-12T13:05:10+10:00", "", "PENDING", "Harbour Cafe", "Eating out", "-12.50", "AUD", ""},
          {"2026-04-12T18:22:00+10:00", "", "PENDING", "Bunnings Alexandria", "Home", "-24.10", "AUD", ""}},
         {{"Created", "date"}, {"Status", "payment_status"}, {"Description", "service"}, {"Category", "category"},
          {"Amount", "amount"}},
         {"2026-04-10 -86.40", "2026-04-11 880.50", "2026-04-12 -12.50", "2026-04-12 -24.10"}},
        // Charges are positive on a card's statement; the payment to the card negative.
        {"charge card statement",
         {"Date", "Date Processed", "Description", "Card Member", "Account #", "Amount", "Extended Details",
          "Appears On Your Statement As", "Address", "Town/City", "Postcode", "Country", "Reference", "Category"},
         {{"10/04/2026", "11/04/2026", "OFFICEWORKS 0412 SYDNEY", "J CITIZEN", "-41005", "86.40", "Stationery",
           "OFFICEWORKS 0412 SYDNEY", "1 GEORGE ST", "SYDNEY", "2000", "AUSTRALIA", "AT261000012345678",
           "Business Services-Office Supplies"},
          {"11/04/2026", "12/04/2026", "HARBOUR CAFE SYDNEY", "J CITIZEN", "-41005", "42.00", "Lunch meeting",
           "HARBOUR CAFE SYDNEY", "9 BAY ST", "SYDNEY", "2000", "AUSTRALIA", "AT261010012345679",
           "Restaurant-Restaurant"},
          {"12/04/2026", "12/04/2026", "PAYMENT RECEIVED - THANK YOU", "J CITIZEN", "-41005", "-1200.00", "", "", "",
           "", "", "", "AT261020012345670", ""},
          {"14/04/2026", "15/04/2026", "QANTAS AIRWAYS SYDNEY", "J CITIZEN", "-41005", "389.00", "Flight SYD-MEL",
           "QANTAS AIRWAYS", "", "MASCOT", "2020", "AUSTRALIA", "AT261040012345671", "Travel-Airline"},
          {"15/04/2026", "16/04/2026", "OFFICEWORKS 0412 SYDNEY", "J CITIZEN", "-41005", "24.95", "Toner",
           "OFFICEWORKS 0412 SYDNEY", "1 GEORGE ST", "SYDNEY", "2000", "AUSTRALIA", "AT261050012345672",
           "Business Services-Office Supplies"}},
         {{"Date", "date"}, {"Description", "service"}, {"Amount", "amount"}, {"Category", "category"}}},
        // Each receipt is a header line, then a line per allocation with the same reference, date
        // and total.
        {"accounting package's receive-money export, a line per allocation",
         {"Date", "Reference", "Contact", "Total", "Description", "Line Amount", "Account"},
         {{"10/04/2026", "RCT-0041", "Bondi Dental", "880.50", "Receipt", "", "Business Cheque Account"},
          {"10/04/2026", "RCT-0041", "Bondi Dental", "880.50", "Catering 9 April", "800.45", "200 - Sales"},
          {"10/04/2026", "RCT-0041", "Bondi Dental", "880.50", "GST", "80.05", "820 - GST"},
          {"12/04/2026", "RCT-0042", "Smith Plumbing", "240.00", "Receipt", "", "Business Cheque Account"},
          {"12/04/2026", "RCT-0042", "Smith Plumbing", "240.00", "Morning tea", "240.00", "200 - Sales"}},
         {{"Date", "date"}, {"Contact", "customer"}, {"Total", "amount"}, {"Description", "service"}}},
        // A summary line with the settlement's total, then a line per amount of each order: the
        // amount is the column with a figure on every line, its date the posted one.
        {"marketplace settlement report",
         {"settlement-id", "settlement-start-date", "settlement-end-date", "deposit-date", "total-amount", "currency",
          "transaction-type", "order-id", "marketplace-name", "amount-type", "amount-description", "amount",
          "posted-date", "sku", "quantity-purchased"},
         {{"11223344556", "01.04.2026 00:00:00 UTC", "15.04.2026 00:00:00 UTC", "17.04.2026 00:00:00 UTC", "73.15",
           "AUD", "", "", "", "", "", "", "", "", ""},
          {"11223344556", "", "", "", "", "", "Order", "250-1234567-1234567", "Amazon.com.au", "ItemPrice",
           "Principal", "45.00", "10.04.2026", "APRON-NAT", "1"},
          {"11223344556", "", "", "", "", "", "Order", "250-1234567-1234567", "Amazon.com.au", "ItemFees",
           "Commission", "-6.75", "10.04.2026", "APRON-NAT", "1"},
          {"11223344556", "", "", "", "", "", "Order", "250-1234567-1234568", "Amazon.com.au", "ItemPrice",
           "Principal", "60.00", "11.04.2026", "TOWEL-3", "2"},
          {"11223344556", "", "", "", "", "", "Refund", "250-1234567-1234569", "Amazon.com.au", "ItemPrice",
           "Principal", "-22.00", "12.04.2026", "WRAP-1", "1"},
          {"11223344556", "", "", "", "", "", "other-transaction", "", "", "", "Storage Fee", "-3.10", "14.04.2026",
           "", ""}},
         {{"transaction-type", "category"}, {"amount-description", "service"}, {"amount", "amount"},
          {"posted-date", "date"}},
         {"2026-04-10 45.00", "2026-04-10 -6.75", "2026-04-11 60.00", "2026-04-12 -22.00", "2026-04-14 -3.10"}},
        // Every status of an invoice, deleted and draft too, is how far its payment got.
        {"accounting package's invoice export, a row per invoice",
         {"ContactName", "EmailAddress", "InvoiceNumber", "Reference", "InvoiceDate", "DueDate", "Total", "TaxTotal",
          "InvoiceAmountPaid", "InvoiceAmountDue", "Status", "Currency"},
         {{"Bondi Dental", "accounts@bondidental.com.au", "INV-0041", "", "10/04/2026", "24/04/2026", "880.50",
           "80.05", "880.50", "0.00", "PAID", "AUD"},
          {"Smith Plumbing", "office@smithplumbing.com.au", "INV-0042", "", "12/04/2026", "26/04/2026", "240.00",
           "21.82", "0.00", "240.00", "DELETED", "AUD"},
          {"Harbour Realty", "admin@harbourrealty.com.au", "INV-0043", "PO-7781", "15/04/2026", "29/04/2026", "440.00",
           "40.00", "0.00", "440.00", "DELETED", "AUD"},
          {"Bondi Dental", "accounts@bondidental.com.au", "INV-0044", "", "17/04/2026", "01/05/2026", "330.00",
           "30.00", "0.00", "330.00", "AUTHORISED", "AUD"},
          {"Reece Plumbing", "accounts@reece.com.au", "INV-0045", "", "18/04/2026", "02/05/2026", "96.25", "8.75",
           "0.00", "96.25", "DRAFT", "AUD"},
          {"Smith Plumbing", "office@smithplumbing.com.au", "INV-0046", "", "20/04/2026", "04/05/2026", "120.00",
           "10.91", "0.00", "0.00", "VOIDED", "AUD"}},
         {{"ContactName", "customer"}, {"InvoiceDate", "date"}, {"Total", "amount"}, {"Status", "payment_status"}}},
        // A declined card is a payment that did not happen: the status says so.
        {"card terminal's transactions report",
         {"Transaction Date", "Transaction Time", "Terminal ID", "Card Type", "Transaction Type", "Purchase Amount",
          "Cashout Amount", "Surcharge Amount", "Tip Amount", "Total Amount", "Status", "Settlement Date",
          "Reference Number"},
         {{"10/04/2026", "07:41:09", "TID12345", "Visa", "Purchase", "9.00", "0.00", "0.14", "1.00", "10.14",
           "Approved", "11/04/2026", "000123"},
          {"10/04/2026", "08:02:44", "TID12345", "Mastercard", "Purchase", "13.50", "0.00", "0.20", "0.00", "13.70",
           "Approved", "11/04/2026", "000124"},
          {"10/04/2026", "08:15:10", "TID12345", "Visa", "Purchase", "22.00", "0.00", "0.33", "0.00", "22.33",
           "Declined", "", "000125"},
          {"11/04/2026", "12:15:03", "TID12345", "eftpos", "Purchase", "22.00", "50.00", "0.00", "2.00", "74.00",
           "Approved", "12/04/2026", "000126"},
          {"11/04/2026", "13:20:00", "TID12345", "Visa", "Refund", "-4.50", "0.00", "0.00", "0.00", "-4.50",
           "Approved", "12/04/2026", "000127"}},
         {{"Transaction Date", "date"}, {"Transaction Type", "category"}, {"Total Amount", "amount"},
          {"Status", "payment_status"}}},
        // Kept by hand: who was paid and what for, a category, the GST and the total.
        {"expense ledger kept by hand",
         {"Date", "Paid To", "What For", "Category", "GST", "Total", "Paid By"},
         {{"03/04/2026", "Bunnings", "Timber for shelving", "Repairs", "7.85", "86.40", "Card"},
          {"05/04/2026", "Officeworks", "Printer paper and toner", "Office", "12.27", "134.95", "Card"},
          {"09/04/2026", "Harbour Realty", "Rent April", "Rent", "0.00", "1850.00", "Transfer"},
          {"14/04/2026", "Bunnings", "Paint", "Repairs", "2.19", "24.10", "Cash"},
          {"20/04/2026", "Officeworks", "Stamps", "Office", "0.00", "12.00", "Cash"}},
         {{"Date", "date"}, {"What For", "service"}, {"Category", "category"}, {"Total", "amount"}}},
        // A column of minutes holds numbers, but the headers naming money are the amount's.
        {"salon's appointments export",
         {"Appointment Date", "Start Time", "Client", "Mobile", "Service", "Staff", "Duration (mins)", "Price",
          "Discount", "Total", "Status", "Payment Method"},
         {{"07/04/2026", "09:00", "Jo Citizen", "0412 345 678", "Cut and blow-dry", "Mia", "60", "85.00", "0.00",
           "85.00", "Completed", "Card"},
          {"07/04/2026", "10:30", "Sam Lee", "0400 111 222", "Colour, full head", "Mia", "120", "180.00", "18.00",
           "162.00", "Completed", "Card"},
          {"08/04/2026", "11:00", "Ana Ruiz", "0499 876 543", "Cut and blow-dry", "Tom", "60", "85.00", "0.00",
           "85.00", "Cancelled", ""},
          {"09/04/2026", "14:00", "Jo Citizen", "0412 345 678", "Fringe trim", "Tom", "15", "20.00", "0.00", "20.00",
           "Completed", "Cash"},
          {"10/04/2026", "15:00", "Kim Tran", "0433 222 111", "Treatment", "Mia", "30", "45.00", "0.00", "45.00",
           "Completed", "Card"}},
         {{"Appointment Date", "date"}, {"Client", "customer"}, {"Service", "service"}, {"Total", "amount"},
          {"Status", "payment_status"}}},
        // A payout's description is the same on every line, and nothing else describes it.
        {"payment service's payouts",
         {"id", "Amount", "Currency", "Arrival Date (UTC)", "Created (UTC)", "Status", "Type", "Description",
          "Destination"},
         {{"po_1Abc2Def3Ghi", "1210.40", "aud", "2026-04-13", "2026-04-11 02:00", "paid", "bank_account",
           "STRIPE PAYOUT", "ba_1XyZ"},
          {"po_1Abc2Def3Gh2", "880.15", "aud", "2026-04-14", "2026-04-12 02:00", "paid", "bank_account",
           "STRIPE PAYOUT", "ba_1XyZ"},
          {"po_1Abc2Def3Gh3", "432.60", "aud", "2026-04-16", "2026-04-14 02:00", "in_transit", "bank_account",
           "STRIPE PAYOUT", "ba_1XyZ"},
          {"po_1Abc2Def3Gh4", "95.20", "aud", "2026-04-17", "2026-04-15 02:00", "paid", "bank_account",
           "STRIPE PAYOUT", "ba_1XyZ"}},
         {{"Amount", "amount"}, {"Created (UTC)", "date"}, {"Status", "payment_status"}, {"Description", "service"}},
         {"2026-04-11 1210.40", "2026-04-12 880.15", "2026-04-14 432.60", "2026-04-15 95.20"}},
        // Cash and card are parts of the day's takings, which the header names as the total.
        {"point-of-sale end-of-day summary",
         {"Date", "Gross Sales", "Refunds", "Discounts", "Net Sales", "GST", "Cash", "Card", "Total Takings"},
         {{"01/04/2026", "1,284.50", "-24.00", "-12.50", "1,248.00", "113.45", "312.00", "936.00", "1,248.00"},
          {"02/04/2026", "1,102.00", "0.00", "-8.00", "1,094.00", "99.45", "244.50", "849.50", "1,094.00"},
          {"03/04/2026", "1,530.25", "-45.00", "0.00", "1,485.25", "135.02", "402.25", "1,083.00", "1,485.25"}},
         {{"Date", "date"}, {"Total Takings", "amount"}},
         {"2026-04-01 1248.00", "2026-04-02 1094.00", "2026-04-03 1485.25"}},
        // Value - discount + shipping = net + fees on every row; the total is above them where the
        // marketplace collected sales tax it pays itself: the net is what the seller kept. The
        // adjusted net of a partly refunded order replaces its net.
        {"marketplace orders whose total holds the sales tax it collects",
         {"Sale Date", "Order ID", "Full Name", "Order Value", "Discount Amount", "Shipping", "Sales Tax",
          "Order Total", "Card Processing Fees", "Order Net", "Adjusted Net Order Amount"},
         {{"12/31/25", "2744652857", "Jennifer Scott", "40.90", "0.00", "0.00", "0", "43.46", "1.55", "39.35", "0.00"},
          {"12/30/25", "2743728263", "Robert Dulin", "18.95", "0.00", "3.67", "0", "24.32", "0.98", "21.64", "0.00"},
          {"12/30/25", "2743503279", "Pamela Allen", "18.95", "0.00", "3.62", "0", "23.71", "0.96", "21.61", "0.00"},
          {"12/29/25", "2742011187", "Levi Williamson", "17.00", "4.25", "4.13", "0", "16.88", "0.76", "16.12", "0.00"},
          {"12/29/25", "2741906619", "Tracy Larscheid", "34.00", "8.50", "4.13", "0", "31.26", "1.19", "28.44", "0.00"},
          {"12/28/25", "2740878950", "Xuan Hunt", "24.95", "0.00", "3.88", "0", "31.00", "1.18", "27.65", "28.77"}},
         {{"Sale Date", "date"}, {"Full Name", "customer"}, {"Order Net", "amount"}},
         {"2025-12-31 39.35", "2025-12-30 21.64", "2025-12-30 21.61", "2025-12-29 16.12", "2025-12-29 28.44",
          "2025-12-28 28.77"}},
        // Bills paid: the supplier, named and varied, is what the money was for.
        {"accounting package's bill payments",
         {"Payment Date", "Supplier", "Bill Number", "Amount Paid", "Bank Account", "Reference"},
         {{"03/04/2026", "Bunnings Warehouse", "B-2231", "86.40", "Business Cheque Account", "BP-0411"},
          {"07/04/2026", "Telstra", "B-2234", "89.95", "Business Cheque Account", "BP-0412"},
          {"09/04/2026", "Harbour Realty", "B-2240", "1850.00", "Business Cheque Account", "BP-0413"},
          {"14/04/2026", "Origin Energy", "B-2243", "212.30", "Business Cheque Account", "BP-0414"}},
         {{"Payment Date", "date"}, {"Supplier", "service"}, {"Amount Paid", "amount"}}},
    };
    int n = 0;
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        for (const auto& row : layout.rows) ASSERT_EQ(row.size(), layout.columns.size());
        const std::string id = insert("layout" + std::to_string(n++), layout.columns, layout.rows);
        const json detected = call("detect_columns", {{"importId", id}});
        std::map<std::string, std::string> got, want;
        for (const auto& d : detected) got[d["column_name"]] = d["detected_role"];
        for (const auto& column : layout.columns) {
            const auto it = layout.roles.find(column);
            want[column] = it == layout.roles.end() ? "ignore" : it->second;
        }
        for (const auto& column : layout.columns) EXPECT_EQ(got[column], want[column]) << column;
        if (layout.stored.empty()) continue;
        json mapping = json::object();
        for (const auto& [column, role] : got) mapping[column] = role;
        call("normalize_import", {{"importId", id}, {"mapping", mapping}});
        EXPECT_EQ(stored(id), layout.stored);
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
        // A date over the date below it: a row whose amount is text, not a header.
        {"10/04/2026,Amount\n11/04/2026,2500.00\n", {"Column 1", "Column 2"},
         {{"10/04/2026", "Amount"}, {"11/04/2026", "2500.00"}}},
        {"10/04/2026,Coffee,n/a\n11/04/2026,Tea,-4.00\n", {"Column 1", "Column 2", "Column 3"},
         {{"10/04/2026", "Coffee", "n/a"}, {"11/04/2026", "Tea", "-4.00"}}},
        // Rows of a bank's export with cells missing are rows, counted where they are left out.
        {",,-5.00\n10/04/2026,Coffee,-4.00\n", {"Column 1", "Column 2", "Column 3"},
         {{"", "", "-5.00"}, {"10/04/2026", "Coffee", "-4.00"}}},
        {",Coffee,\n10/04/2026,Coffee,-5.00\n11/04/2026,Tea,-4.00\n", {"Column 1", "Column 2", "Column 3"},
         {{"", "Coffee", ""}, {"10/04/2026", "Coffee", "-5.00"}, {"11/04/2026", "Tea", "-4.00"}}},
        // A sheet kept by hand: a title, a note and a blank row above the header, then a month's
        // heading and subtotals among the rows.
        {"Sales 2026,,,\nPrepared by Jo,,,\n,,,\nDate,Customer,Job,Amount\nJanuary 2026,,,\n"
         "05/01/2026,Acme,Tea,5\n,,Subtotal,5\nFebruary 2026,,,\n03/02/2026,Birch,Lunch,7\n",
         {"Date", "Customer", "Job", "Amount"},
         {{"January 2026", "", "", ""}, {"05/01/2026", "Acme", "Tea", "5"}, {"", "", "Subtotal", "5"},
          {"February 2026", "", "", ""}, {"03/02/2026", "Birch", "Lunch", "7"}}},
        // Lines of a name and its value above the header, of its width or their own.
        {"Entity Name,Acme Pty Ltd,\nABN,12 345 678 901,\nDate,Description,Amount\n01/02/2026,Tea,5\n"
         "02/02/2026,Lunch,7\n",
         {"Date", "Description", "Amount"}, {{"01/02/2026", "Tea", "5"}, {"02/02/2026", "Lunch", "7"}}},
        {"Profit and Loss\nEntity Name,Acme Pty Ltd\nPeriod start,01/01/2026\nPeriod end,31/03/2026\n"
         "Date,Description,Amount\n01/02/2026,Tea,5\n02/02/2026,Lunch,7\n",
         {"Date", "Description", "Amount"}, {{"01/02/2026", "Tea", "5"}, {"02/02/2026", "Lunch", "7"}}},
        // A line of one field among them (a stray "0") is a title too.
        {"Entity Name,Acme Pty Ltd\nAccount Number,C6490998\n\n0\nDate,Description,Amount\n01/02/2026,Tea,5\n"
         "02/02/2026,Lunch,7\n",
         {"Date", "Description", "Amount"}, {{"01/02/2026", "Tea", "5"}, {"02/02/2026", "Lunch", "7"}}},
        // A trailing comma on every line adds an empty field no column heads: it is dropped.
        {"Date,Description,Amount\n01/02/2026,Tea,5,\n02/02/2026,Lunch,7,\n", {"Date", "Description", "Amount"},
         {{"01/02/2026", "Tea", "5"}, {"02/02/2026", "Lunch", "7"}}},
        {"Period start,01/01/2026,\nPeriod end,31/03/2026,\nDate,Description,Amount\n01/02/2026,Tea,5\n"
         "02/02/2026,Lunch,7\n",
         {"Date", "Description", "Amount"}, {{"01/02/2026", "Tea", "5"}, {"02/02/2026", "Lunch", "7"}}},
        // Two filled cells over a table of data are its first row, not a name and its value.
        {"Date,Amount,\n01/02/2026,5,\n03/02/2026,6,note\n04/02/2026,7,x\n", {"Date", "Amount", "Column 3"},
         {{"01/02/2026", "5", ""}, {"03/02/2026", "6", "note"}, {"04/02/2026", "7", "x"}}},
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
         "Line 4 has 2 columns where the header has 1, so the file cannot be read as one table. Open the file "
         "in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file."},
        {"Customer\nAcme\nDelta,Ltd\n",
         "Line 3 has 2 columns where the header has 1, so the file cannot be read as one table. Open the file "
         "in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file."},
        {"Amount\n100\n200\n400,x\n500,y\n",
         "Line 4 has 2 columns where the header has 1, so the file cannot be read as one table. Open the file "
         "in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file."},
        // Under the wider line the table goes back to one field: that line is the ragged one, and so
        // is the next.
        {"Customer\nAcme\nDelta,Ltd\nEcho\n",
         "Line 4 has 1 column where the header has 2, so the file cannot be read as one table. Open the file "
         "in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file."},
        // After more lines than a title block has, a wider line is ragged at once.
        {"n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11,x\n",
         "Line 12 has 2 columns where the header has 1, so the file cannot be read as one table. Open the file "
         "in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file."},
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
              "Line 2 has 3 columns where the header has 1, so the file cannot be read as one table. Open the "
              "file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file.");
}

// A sheet's table is found as a CSV file's is.
TEST(ImportHeaderRow, TheHeaderOfASheetIsFoundAsInACsvFile) {
    using Rows = std::vector<std::vector<std::string>>;
    const std::vector<std::tuple<std::string, std::vector<std::string>, Rows>> cases = {
        {"one_filled_header.xlsx", {"Amount", "Column 2"}, {{"5", "note"}}},
        {"one_column_list.xlsx", {"Customer", "Column 2"}, {{"Acme", ""}, {"Beta", ""}, {"Delta", "Ltd"}, {"Echo", ""}}},
        // Date cells count as dates: the first row of a bank's export is a transaction.
        {"headerless_dates.xlsx", {"Column 1", "Column 2", "Column 3"},
         {{"46027", "EFTPOS HARBOUR CAFE", "-5.5"}, {"46028", "SALARY ACME PTY LTD", "2500"},
          {"46030", "TELSTRA BPAY", "-89.95"}}},
        {"hand_kept_months.xlsx", {"Date", "Customer", "Job", "Amount"},
         {{"January 2026", "", "", ""}, {"46027", "Bondi Dental", "Morning tea", "450"},
          {"46034", "Smith Plumbing", "Staff lunch", "1230"}, {"", "", "Subtotal", "1680"},
          {"February 2026", "", "", ""}, {"46059", "Bondi Dental", "Platter", "780"}, {"", "", "Subtotal", "780"},
          {"", "", "TOTAL", "2460"}}},
        // Found among thousands of number formats, the last of them.
        {"many_formats_dates.xlsx", {"Column 1", "Column 2", "Column 3"},
         {{"46027", "EFTPOS HARBOUR CAFE", "-5.5"}, {"46028", "SALARY ACME PTY LTD", "2500"},
          {"46030", "TELSTRA BPAY", "-89.95"}}},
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
              "Line 2 has 3 columns where the header has 1, so the file cannot be read as one table. Open the "
              "file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file.");
    { std::ofstream(path) << "Date,Item,Amount\n"; }
    EXPECT_EQ(error("import_file", {{"filePath", path.string()}}), "CSV file has no data rows");
    std::filesystem::remove(path);
}

// A file that cannot be read whole is refused, and nothing of it is stored.
TEST_F(RealFiles, FilesThatCannotBeReadWholeStoreNothing) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"unclosed_quote.csv", "A quote (\") opens a field on line 3 and is never closed"},
        {"separator_unclear.csv", "Failed to read CSV headers: the separator between the columns could not be told"},
    };
    for (const auto& [file, refusal] : cases) {
        const std::string answer = error("import_file", {{"filePath", fixture(file)}});
        EXPECT_TRUE(answer.starts_with(refusal)) << answer;
        EXPECT_EQ(h.count("SELECT COUNT(*) FROM imports"), 0) << file;
    }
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

// A column as detection sees it: its cells row by row, blanks included, the filled ones its samples.
import::ColumnProposal column(std::string header, const std::vector<std::string>& cells, bool date_cells = false) {
    import::ColumnEvidence e;
    e.date_cells = date_cells;
    for (const auto& c : cells) e.observe(c);
    auto guess = import::detect_column_role(header, e);
    std::vector<std::string> samples;
    for (const auto& c : cells)
        if (!c.empty()) samples.push_back(c);
    return import::ColumnProposal{.header = std::move(header), .samples = std::move(samples), .role = guess.role,
                                  .confidence = guess.confidence, .evidence = std::move(e)};
}

TEST(ImportColumnRoles, EachRoleIsProposedForOneColumn) {
    using P = import::ColumnProposal;
    const auto proposal = [](std::string header, std::vector<std::string> cells) { return column(header, cells); };
    auto one_value = [&](std::string header, std::vector<std::string> samples) {
        auto p = proposal(std::move(header), std::move(samples));
        p.one_value = true;
        return p;
    };
    const std::vector<std::string> money = {"12.50", "-4.00"}, words = {"Sydney", "Melbourne"},
                                   dates = {"10/04/2026", "11/04/2026"}, markers = {"D", "C", "D"};
    // Money going out and coming in, row by row: never both on one row (a zero is no figure).
    const std::vector<std::string> out = {"12.50", "", "86.40", "0.00"}, in = {"", "880.50", "", "240.00"};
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
        {{proposal("Withdrawals", out), proposal("Deposits", in), proposal("Amount", money)},
         {"amount", "amount", "ignore"}},
        {{proposal("Paid Out", out), proposal("Paid In", in)}, {"amount", "amount"}},
        {{proposal("Money out", out), proposal("Money in", in)}, {"amount", "amount"}},
        // Headers written as one word are read by the words they are made of.
        {{proposal("Date", dates), proposal("DebitAmount", out), proposal("CreditAmount", in)},
         {"date", "amount", "amount"}},
        {{proposal("MoneyOut", out), proposal("MONEYIN", in), proposal("Balance", money)}, {"amount", "amount", "ignore"}},
        // A cash book's words for the two sides, either side first.
        {{proposal("Date", dates), proposal("Receipts", in), proposal("Payments", out), proposal("Balance", money)},
         {"date", "amount", "amount", "ignore"}},
        {{proposal("Dr", out), proposal("Cr", in), proposal("Balance", money)}, {"amount", "amount", "ignore"}},
        {{proposal("Received", in), proposal("Spent", out)}, {"amount", "amount"}},
        {{proposal("Disbursements", out), proposal("Receipts", in)}, {"amount", "amount"}},
        // Two columns with a figure on the same rows are no pair, whatever their headers say: one
        // of them is the amount. A row now and then with both (a reversal, a contra entry) is
        // left out at normalisation, and the pair stands.
        {{proposal("Debit", money), proposal("Credit", money)}, {"amount", "ignore"}},
        {{proposal("Payments", {"5.00", "7.00", "", "9.00"}), proposal("Receipts", {"", "3.00", "4.00", ""}),
          proposal("Gross", money)},
         {"ignore", "ignore", "amount"}},
        {{proposal("Debit Amount", {"86.40", "", "95.00", "", "72.15", "45.00", "95.00"}),
          proposal("Credit Amount", {"", "1200.00", "", "880.50", "", "", "95.00"})},
         {"amount", "amount"}},
        // A header naming money outranks a column that only holds numbers: an invoice's number, a
        // report's ageing buckets.
        {{proposal("Invoice", {"1041", "1044", "1052"}), proposal("0 - 30", {"0", "0", "440"}),
          proposal("Total Due", {"577.5", "1210", "440"})},
         {"ignore", "ignore", "amount"}},
        // A header's own amount filled on one row of many (a settlement's total) leaves the rows
        // without an amount: the column with a figure on every row is the amount.
        {{proposal("total-amount", {"1210.00", "", "", "", "", ""}),
          proposal("amount", {"", "45.00", "-4.50", "60.00", "-6.00", "22.00"})},
         {"ignore", "amount"}},
        // Descriptions from words: names over short codes, whatever the headers say; between
        // columns of words the header decides.
        {{proposal("Payee", {"Bunnings Warehouse", "Bondi Dental", "Harbour Cafe", "Bondi Dental"}),
          proposal("Particulars", {"BP", "DEP", "FT", "DEP"})},
         {"service", "ignore"}},
        {{proposal("Payee", {"Bunnings Warehouse", "Bondi Dental", "Harbour Cafe"}),
          proposal("Description", {"Timber for shelving", "Catering 9 April", "Coffee"})},
         {"ignore", "service"}},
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
        // A column of one value makes no customers: the next one does. A header saying customer
        // is the customer even of one value.
        {{one_value("Name", {"Counter iPad", "Counter iPad"}), proposal("Contact", words)}, {"ignore", "customer"}},
        {{one_value("Customer Name", {"Jo Citizen", "Jo Citizen"}), proposal("Contact", words)},
         {"customer", "ignore"}},
        {{one_value("Account Name", {"Harbour Cafe", "Harbour Cafe"})}, {"ignore"}},
    };
    for (auto [proposals, roles] : cases) {
        import::keep_one_column_per_role(proposals);
        std::vector<std::string> got;
        for (const auto& p : proposals) got.push_back(p.role);
        EXPECT_EQ(got, roles) << proposals.front().header;
    }
    // Two equal candidates: the first is proposed, and not as sure as a clear winner.
    std::vector<P> equals = {proposal("Sale Amount", money), proposal("Order Amount", money)};
    import::keep_one_column_per_role(equals);
    EXPECT_EQ(equals[0].role, "amount");
    EXPECT_LT(equals[0].confidence, 0.8);
    std::vector<P> clear = {proposal("Tax Amount", money), proposal("Order Total", money)};
    import::keep_one_column_per_role(clear);
    EXPECT_EQ(clear[1].role, "amount");
    EXPECT_EQ(clear[1].confidence, 0.9);
    // A remembered role stays, and holds its role against guesses.
    std::vector<P> remembered = {P{.header = "Balance", .role = "amount", .confidence = 1.0, .remembered = true},
                                 proposal("Amount", money), proposal("Total", money)};
    import::keep_one_column_per_role(remembered);
    EXPECT_EQ(remembered[0].role, "amount");
    EXPECT_EQ(remembered[1].role, "ignore");
    EXPECT_EQ(remembered[2].role, "ignore");
}

// A number is a date only where the sheet formats it as one: a column of the sheet's date cells
// is the date, typed dates among them or not; the same numbers elsewhere are figures; and a header
// naming money is never a date, even over cells formatted as dates.
TEST(ImportColumnRoles, ANumberIsADateOnlyInTheSheetsDateCells) {
    const std::vector<std::string> serials = {"46027", "46028", "46030"};
    // header, cells, whether they are the sheet's date cells, role, confidence
    const std::vector<std::tuple<std::string, std::vector<std::string>, bool, std::string, double>> cases = {
        {"Column 1", serials, true, "date", 0.8},
        {"Column 1", serials, false, "amount", 0.6},
        {"Date", {"46027", "07/01/2026", "12/01/2026", "46036", "19/01/2026", "21/01/2026"}, true, "date", 0.9},
        {"Due", serials, true, "date", 0.9},
        {"Total Due", {"577.5", "1210", "440"}, true, "amount", 0.9},
        {"Total Due", {"577.5", "1210", "440"}, false, "amount", 0.9},
        {"Receipts", serials, true, "amount", 0.9},
        {"Invoice", {"1041", "1044", "1052"}, false, "amount", 0.6},
    };
    for (const auto& [header, cells, date_cells, role, confidence] : cases) {
        const auto p = column(header, cells, date_cells);
        EXPECT_EQ(p.role, role) << header << " " << date_cells;
        EXPECT_EQ(p.confidence, confidence) << header << " " << date_cells;
    }
    // Kept against a column of figures: the date cells are the date, the figures the amount.
    std::vector<import::ColumnProposal> headerless = {column("Column 1", serials, true),
                                                      column("Column 2", {"-5.50", "2500", "-89.95"})};
    import::keep_one_column_per_role(headerless);
    EXPECT_EQ(headerless[0].role, "date");
    EXPECT_EQ(headerless[1].role, "amount");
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
        import::propose_description(proposals);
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
        {"Payments", D::out},       {"Spent", D::out},       {"Dr", D::out},        {"Disbursements", D::out},
        {"Paid out", D::out},
        {"Credit", D::in},          {"Deposits", D::in},     {"Paid in", D::in},    {"Credit Amount", D::in},
        {"Receipts", D::in},        {"Received", D::in},     {"Cr", D::in},         {"Money in", D::in},
        {"Debit/Credit", D::none},  {"Deposits / Withdrawals", D::none},           {"Amount", D::none},
        {"Creditor", D::none},      {"Payments Received", D::none},                {"Dr/Cr", D::none},
        // One payment is no side of a cash book; a word inside another is no word.
        {"Payment", D::none},       {"Drawings", D::none},   {"Receipt No", D::none},
    };
    for (const auto& [header, direction] : directions) EXPECT_EQ(import::money_direction(header), direction) << header;

    using H = std::vector<std::string_view>;
    const std::vector<std::tuple<H, bool>> pairs = {
        {{"Debit", "Credit"}, true},        {{"Paid in", "Paid out"}, true},
        {{"Debit/Credit"}, false},          {{"Withdrawals"}, false},
        {{"Debit/Credit", "Credit"}, false}, {{"Debit", "Debit Amount"}, false},
        {{"Debit", "Credit", "Amount"}, false},
        {{"Receipts", "Payments"}, true},   {{"Dr", "Cr"}, true},
        {{"Spent", "Received"}, true},      {{"Payments", "Withdrawals"}, false},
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
            {"08/04/2026", "", "0", "nothing but a zero"},
            {"09/04/2026", "0.00", "0.00", "a zero on both sides"},
            {"10/04/2026", "-0", "", "minus nothing"},
            {"11/04/2026", "", "(0)", "nothing in brackets"}});
    const json result = call("normalize_import", {{"importId", "a"},
                                                  {"mapping", {{"Date", "date"}, {"Debit", "amount"},
                                                               {"Credit", "amount"}, {"What", "service"}}}});
    EXPECT_EQ(stored("a"), (std::vector<std::string>{"2026-04-01 -12.50", "2026-04-05 7.00", "2026-04-06 -3.00",
                                                     "2026-04-07 -3.00"}));
    // An amount of exactly 0 moves no money: left out and counted, not stored as income of 0.00.
    EXPECT_EQ(result["zero_amount_rows"], 4);
    EXPECT_EQ(result["zero_amount_example_rows"], json({{"08/04/2026", "", "0", "nothing but a zero"},
                                                       {"09/04/2026", "0.00", "0.00", "a zero on both sides"},
                                                       {"10/04/2026", "-0", "", "minus nothing"}}));
    EXPECT_EQ(result["no_amount_rows"], 2);
    EXPECT_EQ(result["no_amount_examples"], json({"n/a"}));
    EXPECT_EQ(result["multiple_amount_rows"], 1);
    // Each reason comes with the rows it left out, empty amounts too, so the owner can find them.
    EXPECT_EQ(result["no_amount_example_rows"],
              json({{"02/04/2026", "", "", "nothing"}, {"03/04/2026", "n/a", "", "unreadable"}}));
    EXPECT_EQ(result["multiple_amount_example_rows"], json({{"04/04/2026", "5.00", "7.00", "both"}}));
    EXPECT_EQ(result["undated_example_rows"], json::array());
    EXPECT_EQ(result["transactions_created"], 4);
    // No column the mapping leaves out holds their money.
    EXPECT_EQ(result["figure_column"], nullptr);
}

// A blank service cell leaves the row's category to describe it; amounts of 0 are no money, and
// a column of nothing but zeros is no amount column at all.
TEST_F(RealFiles, BlankServicesAndAmountsOfNothingSayWhatTheyAre) {
    insert("s", {"Date", "Amount", "Category", "Service"},
           {{"01/04/2026", "10", "Catering", "Platter"}, {"02/04/2026", "20", "Catering", " "},
            {"03/04/2026", "30", "", ""}, {"04/04/2026", "40", "Catering", ""}});
    const json result = call("normalize_import", {{"importId", "s"}, {"mapping", {{"Date", "date"}, {"Amount", "amount"},
                                                                                  {"Category", "category"},
                                                                                  {"Service", "service"}}}});
    EXPECT_EQ(descriptions("s"), (std::vector<std::string>{"Platter", "Catering", "", "Catering"}));
    EXPECT_EQ(result["zero_amount_columns"], json::array());
    // amount cells of a run, then the rows stored and left out as 0, or the refusal
    using Cells = std::vector<std::string>;
    const std::string refused =
        "None of the rows has an amount other than 0 in the columns mapped as Amount (\"Qty\"), so nothing was "
        "imported. Map the column that holds the amounts.";
    const std::vector<std::tuple<Cells, int, int, std::string>> zeros = {
        {{"0.00", "0", "$0.00"}, 0, 0, refused},
        {{"0.00", "n/a"}, 0, 0, refused},
        {{"-0", "(0)", "0.00 CR"}, 0, 0, refused},
        {{"0.00", "5.00", "0"}, 1, 2, ""},
        {{"0.004", "-0.01"}, 2, 0, ""},
    };
    int n = 0;
    for (const auto& [cells, stored_rows, zero_rows, refusal] : zeros) {
        const std::string id = "z" + std::to_string(n++);
        json rows = json::array();
        for (std::size_t r = 0; r < cells.size(); ++r) rows.push_back({fmt::format("0{}/04/2026", r + 1), cells[r]});
        insert(id, {"Date", "Qty"}, rows);
        const json args = {{"importId", id}, {"mapping", {{"Date", "date"}, {"Qty", "amount"}}}};
        const auto reply = h.call("normalize_import", args.dump());
        EXPECT_EQ(reply ? "" : reply.error(), refusal) << json(cells).dump();
        // Refused, the import can be mapped again.
        EXPECT_EQ(h.count("SELECT COUNT(*) FROM normalized_imports WHERE import_id = '" + id + "'"), reply ? 1 : 0);
        if (!reply) continue;
        EXPECT_EQ(stored(id).size(), stored_rows) << json(cells).dump();
        EXPECT_EQ(json::parse(*reply)["zero_amount_rows"], zero_rows) << json(cells).dump();
    }
}

// A row whose service cell is empty takes its description from the category only where the
// category reads as words: a column of codes ("FT", "DD") describes nothing.
TEST_F(RealFiles, AnEmptyDescriptionIsNeverFilledFromACode) {
    // the rows (date, amount, service, category), then the descriptions stored
    const std::vector<std::tuple<std::string, json, std::vector<std::string>>> cases = {
        {"a bank's transaction codes",
         {{"10/04/2026", "880.50", "Catering April", "DC"}, {"12/04/2026", "-12.50", "", "FT"},
          {"13/04/2026", "-64.15", " ", "DD"}, {"14/04/2026", "-30.00", "Parking", "FT"}},
         {"Catering April", "", " ", "Parking"}},
        {"an app bank's categories",
         {{"10/04/2026", "-86.40", "BUNNINGS 8812", "Home Maintenance"}, {"12/04/2026", "-12.50", "", "Restaurants & Cafes"},
          {"13/04/2026", "-64.15", "", "Groceries"}},
         {"BUNNINGS 8812", "Restaurants & Cafes", "Groceries"}},
    };
    int n = 0;
    for (const auto& [name, rows, descriptions_stored] : cases) {
        SCOPED_TRACE(name);
        const std::string id = insert("blank" + std::to_string(n++), {"Date", "Amount", "Details", "Kind"}, rows);
        call("normalize_import", {{"importId", id},
                                  {"mapping", {{"Date", "date"}, {"Amount", "amount"}, {"Details", "service"},
                                               {"Kind", "category"}}}});
        EXPECT_EQ(descriptions(id), descriptions_stored);
    }
    // Without a service column the category is the description, codes and all.
    const std::string id = insert("codes", {"Date", "Amount", "Kind"}, {{"10/04/2026", "-12.50", "FT"}});
    call("normalize_import", {{"importId", id}, {"mapping", {{"Date", "date"}, {"Amount", "amount"}, {"Kind", "category"}}}});
    EXPECT_EQ(descriptions(id), std::vector<std::string>{"FT"});
}

// A run whose every row is left out because its payment did not happen is no wrong mapping: it is
// normalised with nothing stored, and says why. A sale refunded in full moved no money either, and
// is counted apart; one refunded in part is kept with its status.
TEST_F(RealFiles, PaymentsThatDidNotHappenAreNoMoney) {
    enum Outcome { kept, failed, refunded };
    // status cell, then what becomes of the row
    const std::vector<std::tuple<std::string, Outcome>> statuses = {
        {"Failed", failed},        {"Payment failed", failed}, {"Declined", failed},  {"card_declined", failed},
        {"VOIDED", failed},        {"Void", failed},           {"Cancelled", failed}, {"Canceled", failed},
        {"Deleted", failed},       {"Dishonoured", failed},    {"Paid", kept},        {"Pending", kept},
        {"Awaiting Payment", kept}, {"Draft", kept},           {"Refunded", refunded}, {"Unpaid", kept},
        {"Authorised", kept},      {"Unvoided", kept},         {"", kept},            {"REFUNDED", refunded},
        {"Partially refunded", kept}, {"partially_refunded", kept}, {"Payment failed, refunded", failed},
        {"Refund pending", kept},
        // A card payment still waiting for its card or its buyer never completed.
        {"requires_payment_method", failed}, {"requires_action", failed}, {"Incomplete", failed},
        {"Uncaptured", failed},
    };
    json rows = json::array();
    for (std::size_t i = 0; i < statuses.size(); ++i)
        rows.push_back({fmt::format("{:02}/04/2026", i + 1), std::to_string(10 + i), std::get<0>(statuses[i])});
    insert("p", {"Date", "Amount", "Status"}, rows);
    const json result = call("normalize_import", {{"importId", "p"}, {"mapping", {{"Date", "date"}, {"Amount", "amount"},
                                                                                  {"Status", "payment_status"}}}});
    std::vector<std::string> stored_rows;
    int failed_rows = 0, refunded_rows = 0;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        switch (std::get<1>(statuses[i])) {
        case failed: ++failed_rows; break;
        case refunded: ++refunded_rows; break;
        case kept: stored_rows.push_back(fmt::format("2026-04-{:02} {}.00", i + 1, 10 + i)); break;
        }
    }
    EXPECT_EQ(stored("p"), stored_rows);
    EXPECT_EQ(result["failed_payment_rows"], failed_rows);
    EXPECT_EQ(result["failed_payment_example_rows"],
              json({{"01/04/2026", "10", "Failed"}, {"02/04/2026", "11", "Payment failed"}, {"03/04/2026", "12", "Declined"}}));
    EXPECT_EQ(result["refunded_rows"], refunded_rows);
    EXPECT_EQ(result["refunded_example_rows"], json({{"15/04/2026", "24", "Refunded"}, {"20/04/2026", "29", "REFUNDED"}}));
    // The status said so, not a refund column.
    EXPECT_EQ(result["refund_column"], nullptr);
    // The pending payment is stored with its status, as every kept one is.
    {
        auto guard = h.db->lock();
        EXPECT_EQ(*(*guard)->query_value<std::string>(
                      "SELECT payment_status FROM transactions WHERE import_id = 'p' AND date = '2026-04-12'"),
                  "Pending");
    }

    insert("f", {"Date", "Amount", "Status", "Customer"},
           {{"01/04/2026", "230.00", "Failed", "Bondi Dental"}, {"02/04/2026", "440.00", "Declined", "Harbour Realty"}});
    const json none = call("normalize_import", {{"importId", "f"}, {"mapping", {{"Date", "date"}, {"Amount", "amount"},
                                                                                {"Status", "payment_status"},
                                                                                {"Customer", "customer"}}}});
    EXPECT_EQ(none["transactions_created"], 0);
    EXPECT_EQ(none["failed_payment_rows"], 2);
    EXPECT_EQ(customers(), std::vector<std::string>{});
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM normalized_imports WHERE import_id = 'f'"), 1);
}

// The vocabulary itself: what a status says by the words it knows, in any letter case and in the
// languages it knows, and which date cells are a report's summary labels.
TEST(ImportWords, StatusesAndSummaryLabelsReadAsDeclared) {
    using import::PaymentMeaning;
    const std::vector<std::tuple<std::string, std::optional<PaymentMeaning>>> statuses = {
        {"Payment declined", PaymentMeaning::not_made},
        {"Unvoided", std::nullopt},
        {"", std::nullopt},
        {"Paid", PaymentMeaning::made},
        {"autorizzato", PaymentMeaning::pending},
        {"AUTORIS\xC3\x89" "E", PaymentMeaning::pending},
        {"En attente", PaymentMeaning::pending},
        {"vorgemerkt", PaymentMeaning::pending},
        {"Pendiente", PaymentMeaning::pending},
        {"contabilizzato", PaymentMeaning::booked},
        {"Comptabilis\xC3\xA9", PaymentMeaning::booked},
        {"gebucht", PaymentMeaning::booked},
        {"Posted", PaymentMeaning::booked},
        // A word cut short, or run on, is no word of the list.
        {"comptabilis", std::nullopt},
        {"contabilizzatore", std::nullopt},
        // Several words: the first meaning of the list's order.
        {"Booked, refunded", PaymentMeaning::refunded},
        // Punctuation beyond ASCII parts words as a blank does.
        {"Contabilizzato\xE2\x80\x93" "autorizzato", PaymentMeaning::pending},
        {"Payment\xC2\xA0" "failed", PaymentMeaning::not_made},
    };
    for (const auto& [status, meaning] : statuses) EXPECT_EQ(import::payment_meaning(status), meaning) << status;

    const std::vector<std::tuple<std::string, bool>> labels = {
        {"Totale movimenti", true}, {"Total:", true},   {"Grand Total", true}, {"Summe", true},
        {"Gesamt", true},           {"Report printed 3/4/2026", true},     {"Totally Tea", false},
        {"12/04/2026", false},      {"Saldo iniziale", false},              {"", false},
    };
    for (const auto& [cell, label] : labels) EXPECT_EQ(import::is_summary_label(cell), label) << cell;
}

// Detection proposes by the words normalisation reads: a column of statuses it would read is
// proposed as the payment status, its payments that did not happen left out, and a column headed
// as money going out stores its rows as expenses.
TEST_F(RealFiles, DetectionAndNormalisationShareOneVocabulary) {
    // the third column's header and cells, the role detection proposes for it, then the stored
    // signed amounts (rows dated 1 to 3 April, amounts 10, 11 and 12 unless the column holds them)
    const std::vector<std::tuple<std::string, std::vector<std::string>, std::string, std::vector<std::string>>> cases = {
        {"Status", {"Dishonoured", "Void", "Paid"}, "payment_status", {"2026-04-03 12.00"}},
        {"Payment Status", {"Declined", "Completed", "Completed"}, "payment_status",
         {"2026-04-02 11.00", "2026-04-03 12.00"}},
        {"State", {"Pending", "Rejected", "Settled"}, "payment_status", {"2026-04-01 10.00", "2026-04-03 12.00"}},
        {"Result", {"Payment failed", "Failed", "Paid"}, "payment_status", {"2026-04-03 12.00"}},
        // A sale refunded in full moved no money; one refunded in part is kept.
        {"Status", {"Refunded", "Partially refunded", "Paid"}, "payment_status",
         {"2026-04-02 11.00", "2026-04-03 12.00"}},
        // No role reads what a sale gave back: normalisation reads it beside the amount.
        {"Amount Refunded", {"0.00", "11.00", "2.00"}, "ignore", {"2026-04-01 10.00", "2026-04-03 10.00"}},
        {"amount_refunded", {"", "1.50", "0.00"}, "ignore", {"2026-04-01 10.00", "2026-04-02 9.50", "2026-04-03 12.00"}},
        // A statement that marks entries booked lists those not booked yet (authorised, pending)
        // again once they are: left out until then, in English and in the statements' own words.
        {"Stato operazione", {"autorizzato", "contabilizzato", "contabilizzato"}, "payment_status",
         {"2026-04-02 11.00", "2026-04-03 12.00"}},
        {"Status", {"Pending", "Posted", "Booked"}, "payment_status", {"2026-04-02 11.00", "2026-04-03 12.00"}},
        {"Statut", {"Comptabilis\xC3\xA9", "En attente", "COMPTABILIS\xC3\x89" "E"}, "payment_status",
         {"2026-04-01 10.00", "2026-04-03 12.00"}},
        {"Status", {"gebucht", "vorgemerkt", "autorisiert"}, "payment_status", {"2026-04-01 10.00"}},
        {"Estado", {"Pendiente", "Contabilizado", "Autorizada"}, "payment_status", {"2026-04-02 11.00"}},
        // Without a booked entry, a pending or authorised payment stays with its status (an invoice
        // authorised, a payment processing).
        {"Status", {"Authorised", "Paid", "Pending"}, "payment_status",
         {"2026-04-01 10.00", "2026-04-02 11.00", "2026-04-03 12.00"}},
        // A no-break space parts words as a blank does.
        {"Status", {"Payment\xC2\xA0" "failed", "Paid", "Paid"}, "payment_status",
         {"2026-04-02 11.00", "2026-04-03 12.00"}},
        // Placeholders say nothing: no status, no customer.
        {"Status", {"n/a", "--", "-"}, "ignore", {"2026-04-01 10.00", "2026-04-02 11.00", "2026-04-03 12.00"}},
        {"Customer", {"--", "n/a", "none"}, "ignore", {"2026-04-01 10.00", "2026-04-02 11.00", "2026-04-03 12.00"}},
        // A bank's CR and DR in an unnamed column beside the amount say which way it went: where
        // only credits are marked, the unmarked figures went out. The column is no role of its own.
        {"Column 3", {"", "CR", ""}, "ignore", {"2026-04-01 -10.00", "2026-04-02 11.00", "2026-04-03 -12.00"}},
        {"Column 3", {"Credit", "", ""}, "ignore", {"2026-04-01 10.00", "2026-04-02 -11.00", "2026-04-03 -12.00"}},
        {"Column 3", {"DR", "", "CR"}, "ignore", {"2026-04-01 -10.00", "2026-04-02 11.00", "2026-04-03 12.00"}},
        // A column the file names is its own, whatever it holds.
        {"Notes", {"", "CR", ""}, "ignore", {"2026-04-01 10.00", "2026-04-02 11.00", "2026-04-03 12.00"}},
    };
    int n = 0;
    for (const auto& [header, cells, role, amounts] : cases) {
        SCOPED_TRACE(header + " " + cells.front());
        // No mapping remembered from the case before.
        call("clear_all_data", json::object());
        json rows = json::array();
        for (std::size_t r = 0; r < cells.size(); ++r)
            rows.push_back({fmt::format("0{}/04/2026", r + 1), std::to_string(10 + r), cells[r]});
        const std::string id = insert("w" + std::to_string(n++), {"Date", "Amount", header}, rows);
        json mapping = json::object();
        for (const auto& d : call("detect_columns", {{"importId", id}})) mapping[d["column_name"]] = d["detected_role"];
        EXPECT_EQ(mapping[header], role);
        EXPECT_EQ(mapping["Amount"], "amount");
        call("normalize_import", {{"importId", id}, {"mapping", mapping}});
        EXPECT_EQ(stored(id), amounts);
    }
}

// Money that came back: where a column of refunds stands beside the one amount, each sale is stored
// net of its refund, and a sale refunded in full is left out and counted. A refund the file dates
// on a day of its own, refunds written as money going out (a takings summary's, already off its
// total) and money going out itself are left as they are.
TEST_F(RealFiles, MoneyThatCameBack) {
    using Rows = std::vector<std::vector<std::string>>;
    // the columns (the first two mapped as date and amount), the rows, then the amounts stored, the
    // rows left out as refunded in full and the column read for the refunds
    const std::vector<std::tuple<std::string, std::vector<std::string>, Rows, std::vector<std::string>, int, json>>
        cases = {
            {"a payment service's charges, in two currencies",
             {"created", "amount", "converted_amount", "converted_amount_refunded", "amount_refunded", "status"},
             {{"2026-04-01", "25.00", "16.50", "0.00", "0.00", "Paid"},
              {"2026-04-02", "27.50", "18.15", "6.60", "10.00", "Paid"},
              {"2026-04-03", "40.00", "26.40", "26.40", "40.00", "Paid"},
              {"2026-04-04", "12.00", "7.92", "0.00", "0.00", "Refunded"}},
             {"25.00", "17.50"}, 2, "amount_refunded"},
            {"a refund larger than the sale",
             {"Date", "Total", "Refunded Amount"},
             {{"01/04/2026", "54.95", "60.00"}, {"02/04/2026", "61.95", "--"}},
             {"61.95"}, 1, "Refunded Amount"},
            {"refunds dated on their own day",
             {"created_date_utc", "amount_usd", "amount_refunded_usd", "refund_date_utc"},
             {{"2026-10-18", "77.48", "75.00", "2026-10-22"}, {"2026-10-19", "77.48", "0.00", ""}},
             {"77.48", "77.48"}, 0, nullptr},
            {"a takings summary's refunds, already off its total",
             {"Date", "Total Takings", "Refunds", "Gross Sales"},
             {{"01/04/2026", "1,248.00", "-24.00", "1,272.00"}, {"02/04/2026", "1,094.00", "0.00", "1,094.00"}},
             {"1248.00", "1094.00"}, 0, nullptr},
            {"money going out beside a refund",
             {"Date", "Amount", "Amount Refunded"},
             {{"01/04/2026", "-86.40", "86.40"}, {"02/04/2026", "120.00", "20.00"}},
             {"-86.40", "100.00"}, 0, "Amount Refunded"},
            {"a partly refunded order's adjusted net replaces its net",
             {"Sale Date", "Order Net", "Adjusted Net Order Amount"},
             {{"12/31/25", "27.65", "28.77"}, {"12/30/25", "65.43", "0.00"}},
             {"28.77", "65.43"}, 0, nullptr},
            {"a refunded sale whose refund is a row of its own: the sale stays and the refund takes it off",
             {"Date", "Amount", "status"},
             {{"01/04/2026", "50.00", "Paid"}, {"02/04/2026", "50.00", "Refunded"}, {"03/04/2026", "-50.00", "Refunded"}},
             {"50.00", "50.00", "-50.00"}, 0, nullptr},
            {"a refunded sale that no row gives back is left out, beside a refund row of another sale's size",
             {"Date", "Amount", "status"},
             {{"01/04/2026", "50.00", "Paid"}, {"02/04/2026", "30.00", "Refunded"}, {"03/04/2026", "-12.00", "Refund"}},
             {"50.00", "-12.00"}, 1, nullptr},
            {"one expense the size of one of three refunded sales gives none of them back",
             {"Date", "Amount", "status"},
             {{"01/04/2026", "50.00", "Refunded"}, {"02/04/2026", "30.00", "Refunded"},
              {"03/04/2026", "20.00", "Refunded"}, {"04/04/2026", "-50.00", "Paid"}},
             {"-50.00"}, 3, nullptr},
            {"no refund on any row",
             {"Date", "Amount", "Amount Refunded"},
             {{"01/04/2026", "86.40", "0.00"}, {"02/04/2026", "120.00", ""}},
             {"86.40", "120.00"}, 0, nullptr},
        };
    int n = 0;
    for (const auto& [name, columns, rows, amounts, refunded, refund_column] : cases) {
        SCOPED_TRACE(name);
        const std::string id = insert("refund" + std::to_string(n++), columns, rows);
        json mapping = {{columns[0], "date"}, {columns[1], "amount"}};
        if (columns.back() == "status") mapping["status"] = "payment_status";
        const json result = call("normalize_import", {{"importId", id}, {"mapping", mapping}});
        std::vector<std::string> got;
        for (const auto& t : stored(id)) got.push_back(t.substr(t.find(' ') + 1));
        EXPECT_EQ(got, amounts);
        EXPECT_EQ(result["refunded_rows"], refunded);
        EXPECT_EQ(result["refund_column"], refund_column);
        EXPECT_EQ(result["failed_payment_rows"], 0);
        if (refunded > 0) {
            ASSERT_FALSE(result["refunded_example_rows"].empty());
        }
    }
}

// A structure nearly every group fits is the file's: sixty receipts of a head row and its
// allocation lines, and one group that does not fit, which is judged on its own or left out and
// counted, never a reason to store every row on its own. One group of most of the file's rows is
// no exception to a structure: then there is none, as before.
TEST_F(RealFiles, AStructureNearlyEveryGroupFitsIsTheFilesStructure) {
    struct Case {
        std::string name;
        // Each receipt's allocation: one line of its whole amount, or, on every receipt or every
        // fourth, two that add up to it.
        int two_lines_every = 0;
        // The thirtieth receipt's lines where they are not the usual ones; a line after an empty
        // row, with no head above it.
        std::vector<std::string> odd_lines;
        bool stray = false;
        int stored = 0, lines = 0;
        double total = 0;
        // The amount's header, and the thirtieth head's amount where it is not the usual one.
        std::string amount = "Amount";
        std::optional<std::string> odd_head;
    };
    const std::vector<std::string> many(200, "1.00");
    const std::vector<Case> cases = {
        {"a line without its head", 0, {}, true, 60, 61, 7830},
        {"a receipt whose allocations fall short of it", 1, {"100.00", "20.00"}, false, 60, 120, 7830},
        {"a receipt short of its allocations among receipts of one allocation line", 4, {"100.00", "20.00"}, false, 60,
         76, 7830},
        {"a receipt whose allocations go both ways and do not add up", 1, {"150.00", "-10.00"}, false, 60, 120,
         7830},
        {"one group of most of the rows", 1, many, false, 378, 0, 15730},
        // In a column of line money each document is its head's line and the lines under it. A
        // head of 0.00 over lines of money is still its document, of its lines' sum; under a head
        // without an amount, each line is its own row.
        {"lines of money under a head of 0.00", 1, {"100.00", "20.00"}, false, 60, 120, 15520, "Line Amount",
         "0.00"},
        {"lines of money under a head without an amount", 1, {"100.00", "20.00"}, false, 61, 118, 15520,
         "Line Amount", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> columns = {"Date", "Memo", c.amount, "Cheque Account", "Allocation Account No.",
                                                  "Tax Amount"};
        json rows = json::array();
        for (int d = 1; d <= 60; ++d) {
            const std::string date = fmt::format("{:02}/07/2026", (d % 28) + 1);
            const std::string memo = fmt::format("Payment {}", d);
            const std::string head = d == 30 && c.odd_head ? *c.odd_head : fmt::format("{}.00", 100 + d);
            rows.push_back({date, memo, head, "11111", "", ""});
            std::vector<std::string> lines = {fmt::format("{}.00", 100 + d)};
            if (c.two_lines_every > 0 && d % c.two_lines_every == 0) lines = {fmt::format("{}.00", 70 + d), "30.00"};
            if (d == 30 && !c.odd_lines.empty()) lines = c.odd_lines;
            for (const auto& amount : lines) rows.push_back({date, memo, amount, "", "61707", "0"});
            rows.push_back({"", "", "", "", "", ""});
            if (d == 30 && c.stray) {
                rows.push_back({date, "Stray line", "20.90", "", "61707", "2.09"});
                rows.push_back({"", "", "", "", "", ""});
            }
        }
        const std::string id = insert("misfit" + std::to_string(n++), columns, rows);
        const json mapping = {{"Date", "date"}, {"Memo", "service"}, {c.amount, "amount"}};
        const json result = call("normalize_import", {{"importId", id}, {"mapping", mapping}});
        EXPECT_EQ(result["transactions_created"], c.stored);
        EXPECT_EQ(result["document_line_rows"], c.lines);
        double total = 0;
        for (const auto& t : stored(id)) total += std::stod(t.substr(t.find(' ') + 1));
        EXPECT_DOUBLE_EQ(total, c.total);
    }
}

// A column of the file that says which rows moved money: a balance-impact column sets each row's
// direction and its memos move none; a running balance left without a figure ("...") on an
// invoice sent marks that row. Those rows are left out before documents are told apart, so a
// payment under its invoice's memo is stored.
TEST_F(RealFiles, RowsTheFileMarksAsMovingNoMoneyAreLeftOut) {
    using Rows = std::vector<std::vector<std::string>>;
    // the columns (the first four mapped as date, customer, amount and service), the rows, then
    // the amounts stored and the rows left out as moving no money
    const std::vector<std::tuple<std::string, std::vector<std::string>, Rows, std::vector<std::string>, int>> cases = {
        {"an invoice memo followed by its payment",
         {"Date", "Name", "Gross", "Type", "Invoice Number", "Balance Impact"},
         {{"01/04/2026", "Bondi Dental", "880.50", "Invoice Sent", "INV-41", "Memo"},
          {"01/04/2026", "Bondi Dental", "880.50", "Website Payment", "INV-41", "Credit"},
          {"02/04/2026", "Telstra", "89.95", "Bill Payment", "", "Debit"},
          {"03/04/2026", "Harbour Realty", "-0.01", "Authorisation", "", "Memo"}},
         {"880.50", "-89.95"}, 2},
        {"a running balance an invoice sent leaves without a figure",
         {"Date", "Name", "Gross", "Type", "Balance"},
         {{"01/04/2026", "Bondi Dental", "41.60", "Payment Received", "170.85"},
          {"01/04/2026", "Bondi Dental", "16.00", "Invoice Sent", "..."},
          {"02/04/2026", "Officeworks", "-8.98", "Payment Sent", "161.87"}},
         {"41.60", "-8.98"}, 1},
        // A purchases export's status of each document: B a bill, O an order not billed yet.
        {"purchase orders among bills",
         {"Date", "Supplier", "Total", "Description", "Purchase Status"},
         {{"01/07/2026", "Bunnings", "86.40", "Timber", "B"},
          {"02/07/2026", "Reece Plumbing", "120.00", "Tap set", "O"},
          {"03/07/2026", "Telstra", "40.00", "Phone", "B"}},
         {"86.40", "40.00"}, 1},
        // An accounting format writes a balance of 0 as a dash; a blank says nothing.
        {"a balance of nothing written as a dash",
         {"Date", "Name", "Gross", "Type", "Balance"},
         {{"01/04/2026", "Bondi Dental", "41.60", "Payment Received", "41.60"},
          {"02/04/2026", "Officeworks", "-41.60", "Payment Sent", "-"},
          {"03/04/2026", "Officeworks", "-5.00", "Payment Sent", ""}},
         {"41.60", "-41.60", "-5.00"}, 0},
    };
    int n = 0;
    for (const auto& [name, columns, rows, amounts, marked] : cases) {
        SCOPED_TRACE(name);
        const std::string id = insert("mark" + std::to_string(n++), columns, rows);
        const json mapping = {{columns[0], "date"}, {columns[1], "customer"}, {columns[2], "amount"},
                              {columns[3], "service"}};
        const json result = call("normalize_import", {{"importId", id}, {"mapping", mapping}});
        std::vector<std::string> got;
        for (const auto& t : stored(id)) got.push_back(t.substr(t.find(' ') + 1));
        EXPECT_EQ(got, amounts);
        // Counted as rows the file marks, not as payments that did not happen.
        EXPECT_EQ(result["no_money_rows"], marked);
        EXPECT_EQ(result["failed_payment_rows"], 0);
        EXPECT_EQ(result["document_line_rows"], 0);
        if (marked > 0) {
            ASSERT_FALSE(result["no_money_example_rows"].empty());
            EXPECT_EQ(result["no_money_example_rows"][0], json(rows[columns.size() > 5 ? 0 : 1]));
            EXPECT_EQ(result["no_money_column"], columns.back());
        } else {
            EXPECT_EQ(result["no_money_column"], nullptr);
        }
    }
}

// Lines of one document: rows that share a document number, stand together and repeat its date
// and amount, or that the file's structure groups under a head row, are the document once; rows
// of one document with amounts of their own are its lines' money, summed.
TEST_F(RealFiles, ADocumentsTotalCountsOnce) {
    using Rows = std::vector<std::vector<std::string>>;
    // the columns (the first four mapped as date, customer, amount and service), the rows, then
    // the amounts stored and the rows left out as lines of a document already counted, and whether
    // the reply names the fifth column as the one the lines repeat
    struct Case {
        std::string name;
        std::vector<std::string> columns;
        Rows rows;
        std::vector<std::string> amounts;
        int lines;
        bool named = true;
    };
    const std::vector<Case> cases = {
        {"a receipt's header and allocation lines",
         {"Date", "Contact", "Amount", "Description", "Reference"},
         {{"02/04/2026", "Bondi Dental", "880.50", "Receipt", "RCT-2041"},
          {"02/04/2026", "Bondi Dental", "880.50", "INV-0041", "RCT-2041"},
          {"02/04/2026", "Bondi Dental", "880.5", "INV-0041 again", "RCT-2041"}},
         {"880.50"}, 2},
        // An invoice's lines with money of their own are one document of their sum, equal lines
        // and all.
        {"an invoice's lines with their own totals, two of them equal",
         {"Date", "Contact", "Line Amount", "Description", "Invoice Number"},
         {{"10/04/2026", "Bondi Dental", "50.00", "Urn hire", "INV-0041"},
          {"10/04/2026", "Bondi Dental", "50.00", "Urn hire", "INV-0041"},
          {"10/04/2026", "Bondi Dental", "30.00", "Cups", "INV-0041"}},
         {"130.00"}, 2},
        {"an invoice with two equal lines",
         {"Date", "Contact", "Line Amount", "Description", "Invoice Number"},
         {{"12/04/2026", "Harbour Realty", "90.00", "Platter", "INV-0050"},
          {"12/04/2026", "Harbour Realty", "90.00", "Platter", "INV-0050"}},
         {"180.00"}, 1},
        // A receipt's head line with its whole amount over allocation lines that split it, before
        // tax, with a tax column beside; blank rows between the receipts.
        {"a header/allocation export with a letter-and-digit receipt number",
         {"Date", "Co./Last Name", "Amount", "Memo", "ID No.", "Tax Amount"},
         {{"11/08/2026", "Commercial Recyclers", "$66.70", "PAYMENT FROM CMR", "CR001720", ""},
          {"11/08/2026", "Commercial Recyclers", "$60.64", "PAYMENT FROM CMR", "CR001720", "$6.06"},
          {"", "", "", "", "", ""},
          {"12/08/2026", "Bondi Dental", "$93.71", "TRANSFER FROM BONDI", "CR001721", ""},
          {"12/08/2026", "Bondi Dental", "$93.71", "TRANSFER FROM BONDI", "CR001721", "$0.00"}},
         {"66.70", "93.71"}, 2},
        {"a bills export with GST lines",
         {"Date", "Supplier", "Line Amount", "Description", "Bill Number", "GST"},
         {{"14/04/2026", "Bunnings", "-78.55", "Timber", "B-2231", "7.85"},
          {"14/04/2026", "Bunnings", "-10.00", "Screws", "B-2231", "1.00"},
          {"15/04/2026", "Telstra", "-81.77", "Phone", "B-2232", "8.18"}},
         {"-97.40", "-89.95"}, 1},
        // A bank's reference numbers no document: two equal purchases are two.
        {"equal purchases under one reference",
         {"Date", "Contact", "Amount", "Description", "Reference"},
         {{"02/04/2026", "Woolworths", "-45.00", "WOOLWORTHS 1234", "482930112"},
          {"02/04/2026", "Woolworths", "-45.00", "WOOLWORTHS 1234", "482930112"}},
         {"-45.00", "-45.00"}, 0},
        {"an invoice and its payment under one number on two dates",
         {"Date", "Contact", "Amount", "Type", "Invoice Number"},
         {{"10/04/2026", "Bondi Dental", "880.50", "Invoice", "1041"},
          {"11/04/2026", "Bondi Dental", "880.50", "Payment", "1041"}},
         {"880.50", "880.50"}, 0},
        {"a reference of words refers to no one document",
         {"Date", "Contact", "Amount", "Description", "Reference"},
         {{"01/04/2026", "Harbour Realty", "-1850.00", "Rent", "Rent"},
          {"01/04/2026", "Harbour Realty", "-1850.00", "Rent", "Rent"}},
         {"-1850.00", "-1850.00"}, 0},
        {"the same number apart is two documents",
         {"Date", "Contact", "Amount", "Description", "Receipt No"},
         {{"02/04/2026", "Bondi Dental", "880.50", "Receipt", "2041"},
          {"02/04/2026", "Smith Plumbing", "240.00", "Receipt", "2042"},
          {"02/04/2026", "Bondi Dental", "880.50", "Receipt", "2041"}},
         {"880.50", "240.00", "880.50"}, 0},
        {"a customer's reference is no document's",
         {"Date", "Contact", "Amount", "Description", "Customer Reference"},
         {{"02/04/2026", "Bondi Dental", "4.50", "Flat white", "C-0041"},
          {"02/04/2026", "Bondi Dental", "4.50", "Flat white", "C-0041"}},
         {"4.50", "4.50"}, 0},
        {"a transaction's id names no document",
         {"Date", "Contact", "Amount", "Description", "Transaction ID"},
         {{"02/04/2026", "Bondi Dental", "4.50", "Flat white", "TX0701"},
          {"02/04/2026", "Bondi Dental", "4.50", "Flat white", "TX0701"}},
         {"4.50", "4.50"}, 0},
        // A line left out for a reason of its own neither counts for the document nor ends it.
        {"a voided line inside a document",
         {"Date", "Contact", "Amount", "Description", "Invoice #", "Status"},
         {{"10/04/2026", "Bondi Dental", "880.50", "Platter", "INV-0041", "Paid"},
          {"10/04/2026", "Bondi Dental", "880.50", "Platter", "INV-0041", "Voided"},
          {"10/04/2026", "Bondi Dental", "880.50", "Delivery", "INV-0041", "Paid"}},
         {"880.50"}, 1},
        // Figures under one number that neither repeat nor split the first are no one document:
        // a deposit and the balance paid the same day are two payments.
        {"rows under one number of other money stay apart",
         {"Date", "Contact", "Amount", "Description", "Receipt No"},
         {{"02/04/2026", "Bondi Dental", "100.00", "Deposit", "2041"},
          {"02/04/2026", "Bondi Dental", "50.00", "Balance", "2041"}},
         {"100.00", "50.00"}, 0},
        // A price column that repeats one figure on every line of each invoice holds the invoices'
        // totals; one whose lines hold other figures holds each line's money, equal lines and all.
        {"a price repeated on each line is the invoice's total",
         {"Date", "Contact", "Unit Price", "Description", "Invoice Number"},
         {{"10/04/2026", "Bondi Dental", "880.50", "Platter", "INV-0041"},
          {"10/04/2026", "Bondi Dental", "880.50", "Delivery", "INV-0041"},
          {"12/04/2026", "Harbour Realty", "240.00", "Morning tea", "INV-0042"},
          {"12/04/2026", "Harbour Realty", "240.00", "Cups", "INV-0042"}},
         {"880.50", "240.00"}, 2},
        {"prices of other figures are the lines' money",
         {"Date", "Contact", "Unit Price", "Description", "Invoice Number"},
         {{"10/04/2026", "Bondi Dental", "45.00", "Linen Apron", "INV-0041"},
          {"10/04/2026", "Bondi Dental", "19.95", "Tea Towel", "INV-0041"},
          {"12/04/2026", "Harbour Realty", "30.00", "Tea Towel", "INV-0042"},
          {"12/04/2026", "Harbour Realty", "30.00", "Tea Towel", "INV-0042"}},
         {"64.95", "60.00"}, 2},
        // The amount's header says nothing of lines: the figures do. Lines that differ inside each
        // invoice are its money, and two equal lines are both counted.
        {"invoice lines headed Amount between empty rows, two of them equal",
         {"Date", "Co./Last Name", "Amount", "Description", "Invoice No."},
         {{"29/07/2026", "Bondi Dental", "$285.00", "Slider", "10395"},
          {"29/07/2026", "Bondi Dental", "$285.00", "Slider", "10395"},
          {"29/07/2026", "Bondi Dental", "$40.00", "Freight", "10395"},
          {"", "", "", "", ""},
          {"31/07/2026", "Harbour Realty", "$100.00", "Platter", "10396"},
          {"31/07/2026", "Harbour Realty", "$20.00", "Cups", "10396"}},
         {"610.00", "120.00"}, 3},
        {"an invoice total headed Total on each line",
         {"Date", "Contact", "Total", "Description", "Invoice Number"},
         {{"10/04/2026", "Bondi Dental", "570.00", "Slider", "INV-0041"},
          {"10/04/2026", "Bondi Dental", "570.00", "Slider", "INV-0041"},
          {"12/04/2026", "Harbour Realty", "240.00", "Morning tea", "INV-0042"}},
         {"570.00", "240.00"}, 1},
        // Freight and its tax repeated on each line of a bill, added once: the bill's Amount Paid
        // beside shows the lines' sum with them.
        {"bills with freight on each line and the amount paid beside",
         {"Date", "Co./Last Name", "Total", "Description", "Purchase No.", "Tax Amount", "Freight Amount",
          "Freight Tax Amount", "Amount Paid"},
         {{"01/07/2026", "Bunnings", "$100.00", "Timber", "00001", "$10.00", "$20.00", "$2.00", "$187.00"},
          {"01/07/2026", "Bunnings", "$50.00", "Screws", "00001", "$5.00", "$20.00", "$2.00", "$187.00"},
          {"02/07/2026", "Reece Plumbing", "$40.00", "Tap set", "00002", "$4.00", "$10.00", "$1.00", "$55.00"},
          {"03/07/2026", "Telstra", "$30.00", "Cable", "00003", "$3.00", "$0.00", "$0.00", "$66.00"},
          {"03/07/2026", "Telstra", "$30.00", "Cable", "00003", "$3.00", "$0.00", "$0.00", "$66.00"}},
         {"187.00", "55.00", "66.00"}, 2},
        // A credited line under its invoice's number: one invoice of the lines' sum, tax as written.
        {"an invoice's line and its reversal",
         {"Date", "Contact", "Total", "Description", "Invoice No.", "Tax Amount"},
         {{"19/05/2026", "Chisholm Timber", "$1,475.00", "Calibration", "77447", "$147.50"},
          {"19/05/2026", "Chisholm Timber", "$8,750.00", "Pendulum", "77447", "$875.00"},
          {"19/05/2026", "Chisholm Timber", "-$1,475.00", "Calibration", "77447", "-$147.50"},
          {"20/05/2026", "Bondi Dental", "$100.00", "Slider", "77448", "$10.00"},
          {"20/05/2026", "Bondi Dental", "$20.00", "Backing plate", "77448", "$2.00"}},
         {"9625.00", "132.00"}, 3},
        // A payment's allocations split it even with a reversal among them (8,841.50 booked and
        // taken back): the lines and their tax come to the head's amount.
        {"a payment's allocation lines with a reversal among them",
         {"Date", "Co./Last Name", "Amount", "Memo", "Cheque No.", "Cheque Account", "Allocation Account No.",
          "Tax Amount"},
         {{"01/09/2026", "Officeworks", "1,311.92", "Supplies", "tfr", "11111", "", ""},
          {"01/09/2026", "Officeworks", "8,841.50", "Supplies", "tfr", "", "61707", "884.15"},
          {"01/09/2026", "Officeworks", "-8,841.50", "Supplies", "tfr", "", "61707", "0"},
          {"01/09/2026", "Officeworks", "427.77", "Supplies", "tfr", "", "61707", "0"},
          {"", "", "", "", "", "", "", ""},
          {"02/09/2026", "Telstra", "89.95", "Phone", "tfr", "11111", "", ""},
          {"02/09/2026", "Telstra", "81.77", "Phone", "tfr", "", "61707", "8.18"}},
         {"1311.92", "89.95"}, 4, false},
        // Found by structure: empty rows between the receipts, a deposit account on each head row
        // and an allocation account and tax code on the rows under it; the owner's words in the
        // number column, which no run of numbers groups. Two equal allocation lines are the
        // receipt's halves, and two receipts of one customer, day and amount are two.
        {"one with blank rows between groups and a number column without digits",
         {"Date", "Co./Last Name", "Amount", "Memo", "ID No.", "Deposit Account", "Allocation Account No.",
          "Tax Code", "Tax Amount"},
         {{"02/04/2026", "Bondi Dental", "$880.00", "Payment INV-0041", "EFT", "1-1110", "", "", ""},
          {"02/04/2026", "Bondi Dental", "$800.00", "Payment INV-0041", "EFT", "", "4-1100", "GST", "$80.00"},
          {"", "", "", "", "", "", "", "", ""},
          {"03/04/2026", "Smith Plumbing", "$240.00", "Payment INV-0042", "CASH", "1-1110", "", "", ""},
          {"03/04/2026", "Smith Plumbing", "$120.00", "Payment INV-0042", "CASH", "", "4-1100", "FRE", "$0.00"},
          {"03/04/2026", "Smith Plumbing", "$120.00", "Payment INV-0042", "CASH", "", "4-1100", "FRE", "$0.00"},
          {"", "", "", "", "", "", "", "", ""},
          {"03/04/2026", "Smith Plumbing", "$240.00", "Payment INV-0043", "EFT", "1-1110", "", "", ""},
          {"03/04/2026", "Smith Plumbing", "$240.00", "Payment INV-0043", "EFT", "", "4-1100", "FRE", "$0.00"}},
         {"880.00", "240.00", "240.00"}, 4},
        // An invoice's first line carries its contact and due date, the lines under it do not, and
        // no column numbers the invoices: the shape tells them, and a column of line money still
        // sums them, equal lines and all.
        {"invoice lines with the contact on the first line only",
         {"Date", "Contact", "Line Amount", "Description", "Sales Person", "Due Date"},
         {{"12/04/2026", "Harbour Realty", "90.00", "Platter", "Jo", "30/04/2026"},
          {"12/04/2026", "", "90.00", "Platter", "Jo", ""},
          {"14/04/2026", "Bondi Dental", "40.00", "Morning tea", "Sam", "30/04/2026"},
          {"14/04/2026", "", "25.00", "Delivery", "Sam", ""}},
         {"180.00", "65.00"}, 2, false},
        // The same without the empty rows or any number: the head rows alone tell the receipts.
        {"head rows of one shape over allocation rows of another",
         {"Date", "Co./Last Name", "Amount", "Memo", "Payment Method", "Deposit Account", "Allocation Account No."},
         {{"02/04/2026", "Bondi Dental", "880.00", "Payment INV-0041", "EFT", "1-1110", ""},
          {"02/04/2026", "Bondi Dental", "500.00", "Payment INV-0041", "EFT", "", "4-1100"},
          {"02/04/2026", "Bondi Dental", "380.00", "Payment INV-0041", "EFT", "", "4-2000"},
          {"03/04/2026", "Smith Plumbing", "240.00", "Payment INV-0042", "Cash", "1-1110", ""},
          {"03/04/2026", "Smith Plumbing", "240.00", "Payment INV-0042", "Cash", "", "4-1100"}},
         {"880.00", "240.00"}, 3, false},
        // Groups between empty rows with nothing else to tell them: each invoice's total on each of
        // its lines, the customer repeated.
        {"invoice lines between empty rows",
         {"Date", "Customer", "Total", "Description", "Payment Method"},
         {{"10/04/2026", "Bondi Dental", "880.50", "Platter", "Card"},
          {"10/04/2026", "Bondi Dental", "880.50", "Delivery", "Card"},
          {"", "", "", "", ""},
          {"12/04/2026", "Harbour Realty", "240.00", "Morning tea", "Card"},
          {"12/04/2026", "Harbour Realty", "240.00", "Cups", "Card"}},
         {"880.50", "240.00"}, 2, false},
        // An order's total, status and payment date on its first line only: its item lines carry
        // no amount and are the order's lines, counted as such.
        {"an order's item lines under its total",
         {"Created at", "Billing Name", "Total", "Lineitem name", "Name", "Financial Status", "Lineitem price"},
         {{"2026-04-10 09:12:44 +1000", "Jo Citizen", "64.95", "Linen Apron", "#1001", "paid", "45.00"},
          {"2026-04-10 09:12:44 +1000", "Jo Citizen", "", "Tea Towel", "#1001", "", "19.95"},
          {"2026-04-11 11:40:02 +1000", "Sam Lee", "30.00", "Tea Towel", "#1002", "paid", "30.00"},
          {"2026-04-12 08:00:02 +1000", "Jo Citizen", "90.00", "Linen Apron", "#1003", "paid", "45.00"},
          {"2026-04-12 08:00:02 +1000", "Jo Citizen", "", "Linen Apron", "#1003", "", "45.00"}},
         {"64.95", "30.00", "90.00"}, 2, false},
        // What would make a structure does not hold over every row: each row is its own. Between
        // empty rows, a row the same as the one above it is a second purchase, not a line.
        {"a statement's days between empty rows stay apart",
         {"Date", "Payee", "Amount", "Description", "Type"},
         {{"01/04/2026", "Woolworths", "-45.00", "WOOLWORTHS 1234", "Card"},
          {"01/04/2026", "Woolworths", "-45.00", "WOOLWORTHS 1234", "Card"},
          {"", "", "", "", ""},
          {"02/04/2026", "Harbour Cafe", "-12.50", "HARBOUR CAFE", "Card"},
          {"02/04/2026", "Harbour Cafe", "-12.50", "HARBOUR CAFE", "Card"}},
         {"-45.00", "-45.00", "-12.50", "-12.50"}, 0},
        {"a statement's days of other money between empty rows stay apart",
         {"Date", "Payee", "Amount", "Description", "Type"},
         {{"01/04/2026", "Woolworths", "-45.00", "WOOLWORTHS 1234 10:02", "Card"},
          {"01/04/2026", "Woolworths", "-45.00", "WOOLWORTHS 1234 17:40", "Card"},
          {"", "", "", "", ""},
          {"02/04/2026", "Harbour Cafe", "-12.50", "HARBOUR CAFE 08:10", "Card"},
          {"02/04/2026", "Harbour Cafe", "-4.50", "HARBOUR CAFE 08:12", "Card"}},
         {"-45.00", "-45.00", "-12.50", "-4.50"}, 0},
        {"cheque rows and card rows of a statement stay apart",
         {"Date", "Payee", "Amount", "Description", "Cheque Number", "Card Number"},
         {{"01/04/2026", "Reece Plumbing", "-240.00", "CHEQUE 000123", "000123", ""},
          {"01/04/2026", "Reece Plumbing", "-60.00", "CARD 4411", "", "4411"},
          {"02/04/2026", "Harbour Realty", "-1850.00", "CHEQUE 000124", "000124", ""},
          {"02/04/2026", "Harbour Realty", "-1850.00", "CARD 4411", "", "4411"}},
         {"-240.00", "-60.00", "-1850.00", "-1850.00"}, 0},
    };
    int n = 0;
    for (const auto& [name, columns, rows, amounts, lines, named] : cases) {
        SCOPED_TRACE(name);
        call("clear_all_data", json::object());
        const std::string id = insert("doc" + std::to_string(n++), columns, rows);
        json mapping = {{columns[0], "date"}, {columns[1], "customer"}, {columns[2], "amount"}, {columns[3], "service"},
                        {columns[4], "ignore"}};
        const bool status = columns.size() > 5 && columns[5] == "Status";
        if (status) mapping[columns[5]] = "payment_status";
        const json result = call("normalize_import", {{"importId", id}, {"mapping", mapping}});
        std::vector<std::string> got;
        for (const auto& t : stored(id)) got.push_back(t.substr(t.find(' ') + 1));
        EXPECT_EQ(got, amounts);
        EXPECT_EQ(result["document_line_rows"], lines);
        EXPECT_EQ(result["document_column"], lines > 0 && named ? json(columns[4]) : json(nullptr));
        if (lines > 0) {
            EXPECT_EQ(result["document_line_example_rows"][0], json(rows[1 + (status ? 1 : 0)]));
        }
        // A customer's lifetime value is the money of each document once.
        double income = 0;
        for (const auto& a : amounts) income += std::max(0.0, std::stod(a));
        auto guard = h.db->lock();
        EXPECT_DOUBLE_EQ(*(*guard)->query_value<double>("SELECT COALESCE(SUM(lifetime_value), 0) FROM customers"),
                         income);
    }

    // header, how strongly it names a document's number
    const std::vector<std::tuple<std::string, int>> headers = {
        {"Invoice Number", 3}, {"*InvoiceNumber", 3}, {"Invoice #", 3}, {"Invoice", 3},  {"Receipt No", 3},
        {"Document No.", 3},   {"Order ID", 2},       {"amazon-order-id", 2}, {"Order", 2}, {"Reference", 0},
        {"Your Ref", 0},       {"Bill Number", 3},    {"Invoice Reference", 3}, {"PO Number", 2}, {"ID No.", 2},
        {"Invoice Date", 0},   {"Invoice Total", 0}, {"Order Status", 0},
        {"Customer Reference", 0}, {"Account Number", 0}, {"Transaction ID", 0}, {"Num", 0}, {"id", 0}, {"#", 0},
        {"Reference Date", 0}, {"Payee Reference", 0},
    };
    for (const auto& [header, rank] : headers) EXPECT_EQ(import::document_reference_rank(header), rank) << header;
    // Of several, the best named; none mapped to a role that reads it otherwise.
    const std::vector<std::string> columns = {"Reference", "Order ID", "Invoice Number", "Receipt No"};
    EXPECT_EQ(import::document_reference_column(columns, {}), 2u);
    EXPECT_EQ(import::document_reference_column(columns, {{"Invoice Number", "customer"}}), 3u);
    EXPECT_EQ(import::document_reference_column({"Date", "Amount"}, {}), std::nullopt);

    // a plain reference's cell, whether its letters say it numbers a document
    const std::vector<std::tuple<std::string, bool>> cells = {
        {"RCT-2041", true}, {"rct 2041", true}, {"Inv0041", true}, {"PO 88", true}, {"po#88", true},
        {"Invoice/12", true}, {" ORD-7 ", true}, {"CR001720", false}, {"TX0701", false}, {"Rent", false},
        {"INV-", false}, {"2041", false}, {"INVOICEINVOICEINV1", false},
    };
    for (const auto& [cell, prefixed] : cells) EXPECT_EQ(import::document_prefixed(cell), prefixed) << cell;
    // the one amount column's header, what its cells hold
    using import::LineMoney;
    const std::vector<std::tuple<std::string, LineMoney>> amounts = {
        {"Line Amount", LineMoney::lines}, {"Item Total", LineMoney::lines}, {"Lineitem price", LineMoney::lines},
        {"LineAmount", LineMoney::lines},  {"Unit Price", LineMoney::figures}, {"Price", LineMoney::figures},
        {"Each", LineMoney::figures},      {"UnitAmount", LineMoney::figures}, {"Amount", LineMoney::figures},
        {"Total", LineMoney::figures},     {"Gross", LineMoney::figures},
    };
    for (const auto& [header, money] : amounts)
        EXPECT_EQ(import::line_money(import::header_words(header)), money) << header;
}

// A German card reader's statement with money out and money in in two columns whose headers no
// money words name, and only the outgoing one mapped as Amount: the incoming payments have 0
// there and are left out, and the summary learns where their money is (not in the fee column
// beside it, whose figures are smaller, nor in a column that holds figures on the rows stored).
TEST_F(RealFiles, RowsWithoutAnAmountNameTheColumnThatHoldsTheirMoney) {
    const std::string id = call("import_file", {{"filePath", fixture("business/card_reader_statement_de.csv")}})["id"];
    const json result = call("normalize_import", {{"importId", id},
                                                  {"mapping", {{"Datum", "date"}, {"Beschreibung", "service"},
                                                               {"Betrag ausgehend", "amount"}}}});
    EXPECT_EQ(stored(id), (std::vector<std::string>{"2026-04-02 -59.65", "2026-04-04 -9.90"}));
    EXPECT_EQ(result["zero_amount_rows"], 3);
    EXPECT_EQ(result["figure_column"], "Betrag eingehend");
    EXPECT_EQ(result["figure_rows"], 3);

    // rows of Date, Amount (mapped), Balance and Other, then the column named
    using Rows = std::vector<std::vector<std::string>>;
    const std::vector<std::tuple<Rows, json>> cases = {
        // A running balance holds figures on every row: it is not where the money is.
        {{{"01/04/2026", "", "100.00", ""}, {"02/04/2026", "-5.00", "95.00", ""}}, nullptr},
        // Figures on fewer than half of the rows without an amount say nothing.
        {{{"01/04/2026", "", "", "7.00"}, {"02/04/2026", "", "", ""}, {"03/04/2026", "", "", ""},
          {"04/04/2026", "-5.00", "", ""}},
         nullptr},
        {{{"01/04/2026", "", "", "7.00"}, {"02/04/2026", "", "", "8.00"}, {"03/04/2026", "", "", ""},
          {"04/04/2026", "-5.00", "", "0.00"}},
         "Other"},
        // Text and codes are no figures.
        {{{"01/04/2026", "", "", "INV-1"}, {"02/04/2026", "-5.00", "", ""}}, nullptr},
    };
    int n = 0;
    for (const auto& [rows, named] : cases) {
        const std::string other = insert("fig" + std::to_string(n++), {"Date", "Amount", "Balance", "Other"}, rows);
        const json r = call("normalize_import", {{"importId", other}, {"mapping", {{"Date", "date"}, {"Amount", "amount"}}}});
        EXPECT_EQ(r["figure_column"], named) << json(rows).dump();
    }
    // A quantity on the lines without money (a settlement's item lines) is no money.
    for (const std::string header : {"quantity-purchased", "Qty", "Hours"}) {
        const std::string counted = insert("count" + std::to_string(n++), {"Date", "Amount", header},
                                           {{"01/04/2026", "", "1"}, {"02/04/2026", "", "2"}, {"03/04/2026", "-5.00", ""}});
        const json r = call("normalize_import", {{"importId", counted}, {"mapping", {{"Date", "date"}, {"Amount", "amount"}}}});
        EXPECT_EQ(r["figure_column"], nullptr) << header;
    }
}

TEST_F(RealFiles, MoneyGoesOutByHeaderInTheOutColumnOfAPairOrAlone) {
    // amount columns, each row's cells in them, then what is stored
    using Cells = std::vector<std::vector<std::string>>;
    const std::vector<std::tuple<std::vector<std::string>, Cells, std::vector<std::string>>> cases = {
        {{"Debit/Credit"}, {{"-50"}, {"100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        {{"Deposits / Withdrawals"}, {{"-50"}, {"100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        // A lone column headed only as money going out: its figures are money out whatever their
        // sign, and only one marked CR is money in.
        {{"Withdrawals"}, {{"-50"}, {"100"}}, {"2026-04-01 -50.00", "2026-04-02 -100.00"}},
        {{"Debit Amount"}, {{"50.00"}, {"20.00"}}, {"2026-04-01 -50.00", "2026-04-02 -20.00"}},
        {{"Debit Amount"}, {{"50.00"}, {"20.00 CR"}}, {"2026-04-01 -50.00", "2026-04-02 20.00"}},
        {{"Money out"}, {{"£12.50"}, {"8.00 GBP"}}, {"2026-04-01 -12.50", "2026-04-02 -8.00"}},
        {{"Payments"}, {{"-50.00"}, {"(20.00)"}}, {"2026-04-01 -50.00", "2026-04-02 -20.00"}},
        // "Payments" alone may be payments received: as the file writes them. Beside receipts they go out.
        {{"Payments"}, {{"50.00"}, {"120.00"}}, {"2026-04-01 50.00", "2026-04-02 120.00"}},
        {{"Receipts", "Payments"}, {{"", "50.00"}, {"120.00", ""}}, {"2026-04-01 -50.00", "2026-04-02 120.00"}},
        // Headers written as one word read as their words.
        {{"DebitAmount"}, {{"50.00"}, {"20.00"}}, {"2026-04-01 -50.00", "2026-04-02 -20.00"}},
        {{"MoneyOut", "MoneyIn"}, {{"50.00", ""}, {"", "20.00"}}, {"2026-04-01 -50.00", "2026-04-02 20.00"}},
        {{"Credit"}, {{"50.00"}, {"-20.00"}}, {"2026-04-01 50.00", "2026-04-02 -20.00"}},
        {{"Credit"}, {{"50.00"}, {"+20.00"}}, {"2026-04-01 50.00", "2026-04-02 20.00"}},
        // One signed column: charges written without a sign are money out where the credits are
        // marked (a plus, a CR) and no figure is marked as going out.
        {{"Amount"}, {{"£8.99"}, {"+ £1,100.00"}, {"£1.50"}},
         {"2026-04-01 -8.99", "2026-04-02 1100.00", "2026-04-03 -1.50"}},
        {{"Amount"}, {{"8.99"}, {"1,100.00 CR"}}, {"2026-04-01 -8.99", "2026-04-02 1100.00"}},
        {{"Amount"}, {{"+8.99"}, {"+1,100.00"}}, {"2026-04-01 8.99", "2026-04-02 1100.00"}},
        {{"Amount"}, {{"-8.99"}, {"+1,100.00"}, {"5.00"}}, {"2026-04-01 -8.99", "2026-04-02 1100.00", "2026-04-03 5.00"}},
        {{"Amount"}, {{"8.99 DR"}, {"1,100.00 CR"}, {"5.00"}},
         {"2026-04-01 -8.99", "2026-04-02 1100.00", "2026-04-03 5.00"}},
        // Nothing marked: the file does not say, and the figures are read as they stand.
        {{"Amount"}, {{"8.99"}, {"1,100.00"}}, {"2026-04-01 8.99", "2026-04-02 1100.00"}},
        {{"Zahlungsbetrag ausgehend", "Zahlungsbetrag eingehend"}, {{"840.12", "0.00"}, {"0.00", "40.00"}},
         {"2026-04-01 -840.12", "2026-04-02 40.00"}},
        {{"Debit", "Credit"}, {{"50", ""}, {"", "100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        {{"Withdrawals", "Deposits"}, {{"-50", ""}, {"", "100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        // The out column of a pair: a minus there still says money out.
        {{"Debit", "Credit"}, {{"50", ""}, {"-5", ""}, {"", "70"}},
         {"2026-04-01 -50.00", "2026-04-02 -5.00", "2026-04-03 70.00"}},
        // A cash book's sides, money in on the left.
        {{"Receipts", "Payments"}, {{"100", ""}, {"", "50"}}, {"2026-04-01 100.00", "2026-04-02 -50.00"}},
        {{"Dr", "Cr"}, {{"50", ""}, {"", "100"}}, {"2026-04-01 -50.00", "2026-04-02 100.00"}},
        {{"Received", "Spent"}, {{"100", ""}, {"", "50"}}, {"2026-04-01 100.00", "2026-04-02 -50.00"}},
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
        {{{"Amount", "amount"}}, "Please map a Date column before confirming."},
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

// A file whose dates carry no year, or whose amounts a decimal comma writes, is refused as
// proposed with what it lacks, not with a column to map.
TEST_F(RealFiles, DatesWithoutAYearAndDecimalCommasAreRefusedWithWhatTheFileLacks) {
    using Rows = std::vector<std::vector<std::string>>;
    const std::vector<std::tuple<std::vector<std::string>, Rows, std::string>> cases = {
        {{"Completed Date", "Description", "Amount"},
         {{"September 15", "Shop A", "-21.97"}, {"September 10", "Shop B", "-11.62"}, {"9 Sep", "Top-Up", "200.00"}},
         "The dates in \"Completed Date\" carry no year, so they cannot be stored: export the statement with full "
         "dates."},
        {{"Date", "Description", "Amount"},
         {{"24/07/2024", "Ricarica", "30,40"}, {"22/06/2024", "Biglietto", "-17,00"}},
         "The amounts in \"Amount\" are written with a decimal comma (\"30,40\"), which is not read as money: "
         "export the file with a decimal point (\"30.40\"), or set your spreadsheet to a decimal point and save it "
         "again."},
        // With a currency sign before the decimal comma, or after it.
        {{"Date", "Description", "Amount"},
         {{"24/07/2024", "Ricarica", "€30,40"}, {"22/06/2024", "Biglietto", "-€17,00"},
          {"21/06/2024", "Caffè", "€ 2,10"}},
         "The amounts in \"Amount\" are written with a decimal comma (\"€30,40\"), which is not read as "
         "money: export the file with a decimal point (\"30.40\"), or set your spreadsheet to a decimal point and "
         "save it again."},
        {{"Date", "Description", "Amount"},
         {{"24/07/2024", "Ricarica", "30,40 £"}, {"22/06/2024", "Biglietto", "12"}},
         "The amounts in \"Amount\" are written with a decimal comma (\"30,40 £\"), which is not read as "
         "money: export the file with a decimal point (\"30.40\"), or set your spreadsheet to a decimal point and "
         "save it again."},
        // The column proposed as the amount holds whole numbers (payment terms) beside the money.
        {{"Invoice Date", "Customer", "Terms Amount", "Summe"},
         {{"24/07/2024", "Rossi", "30", "1.250,40"}, {"22/06/2024", "Bianchi", "14", "-17,00"},
          {"20/06/2024", "Verdi", "30", "$99,90"}},
         "The amounts in \"Summe\" are written with a decimal comma (\"1.250,40\"), which is not read as money: "
         "export the file with a decimal point (\"30.40\"), or set your spreadsheet to a decimal point and save it "
         "again."},
        {{"Date", "Account", "Debit", "Credit", "Account Type"},
         {{"02/04/2026", "Sales", "", "400.00", "Revenue"}, {"02/04/2026", "Bank", "400.00", "", "Current Asset"}},
         "This file is a double-entry journal (\"Account Type\" books each line to a class of account, such as "
         "\"Current Asset\"): it lists every sale and bill twice, once on a balance-sheet account, so importing it "
         "would count each of them twice. Export your income and expense transactions instead, or import the bank "
         "account's own statement."},
        // a unit price beside quantities other than 1: no column holds each line's money
        {{"Date", "Co./Last Name", "Quantity", "Price", "Invoice No."},
         {{"1/07/2026", "Chair Solutions", "126.000000", "$11.5000", "20003058"},
          {"1/07/2026", "Chair Solutions", "1.000000", "$5.4000", "20003058"}},
         "No column holds each line's money: \"Price\" is a price for each unit, and \"Quantity\" holds quantities "
         "other than 1 (\"126.000000\"), so the price is not what the line cost. Export the lines with their totals, "
         "or the documents with theirs, and import that file."},
        // a journal told by its balance: each numbered entry's lines come to nothing, whatever the
        // accounts are called
        {{"JournalNumber", "JournalDate", "AccountName", "NetAmount", "Description"},
         {{"1", "23-Jan-26", "Sales", "-360.00", "Sales"},
          {"1", "23-Jan-26", "Cash", "360.00", "Charger"},
          {"3", "24-Jan-26", "Sales", "-300.00", "Sales"},
          {"3", "24-Jan-26", "Cash", "150.00", "Charger"},
          {"3", "24-Jan-26", "Cash", "150.00", "Charger"}},
         "This file is a double-entry journal (each \"JournalNumber\" entry's \"NetAmount\" lines add up to 0.00): "
         "it lists every sale and bill twice, once on a balance-sheet account, so importing it would count each of "
         "them twice. Export your income and expense transactions instead, or import the bank account's own "
         "statement."},
        // a pay run: a head row names each pay, its lines' debits equal their credits
        {{"ID No.", "Account No.", "Account Name", "Debit", "Credit"},
         {{"07/07/2026", "Sam Brunton", "*None", "435 675 135", ""},
          {"tfr", "61901", "Wages & Salaries", "$140.00", ""},
          {"", "11815", "Payroll Clearing", "", "$140.00"},
          {"14/07/2026", "Sam Brunton", "*None", "435 675 135", ""},
          {"tfr", "21203", "PAYG Withholding Payable", "", "$524.02"},
          {"", "61901", "Wages & Salaries", "$2,946.67", ""},
          {"", "11815", "Payroll Clearing", "", "$2,422.65"}},
         "This file is a double-entry journal (each entry's \"Debit\" lines equal its \"Credit\" lines): it lists "
         "every sale and bill twice, once on a balance-sheet account, so importing it would count each of them "
         "twice. Export your income and expense transactions instead, or import the bank account's own statement."},
    };
    int n = 0;
    for (const auto& [columns, rows, text] : cases) {
        call("clear_all_data", json::object());
        const std::string id = insert("lack" + std::to_string(n++), columns, rows);
        json mapping = json::object();
        for (const auto& d : call("detect_columns", {{"importId", id}})) mapping[d["column_name"]] = d["detected_role"];
        EXPECT_EQ(error("normalize_import", {{"importId", id}, {"mapping", mapping}}), text) << mapping.dump();
    }
}

// A double-entry journal writes every sale and bill twice, once on a balance-sheet account: it is
// refused whatever the mapping, with what to export instead, and nothing is written. A column of
// classes whose header names no account, or without a balance-sheet class, says no such thing.
TEST_F(RealFiles, ADoubleEntryJournalIsRefusedWithWhatToExportInstead) {
    const std::string journal = call("import_file", {{"filePath", fixture("business/journal_lines.csv")}})["id"];
    json proposed = json::object();
    for (const auto& d : call("detect_columns", {{"importId", journal}})) proposed[d["column_name"]] = d["detected_role"];
    const std::string text =
        "This file is a double-entry journal (\"Account Group\" books each line to a class of account, such as "
        "\"Liability\"): it lists every sale and bill twice, once on a balance-sheet account, so importing it would "
        "count each of them twice. Export your income and expense transactions instead, or import the bank "
        "account's own statement.";
    EXPECT_EQ(error("normalize_import", {{"importId", journal}, {"mapping", proposed}}), text);
    EXPECT_EQ(error("normalize_import",
                    {{"importId", journal},
                     {"mapping", {{"Transaction Date", "date"}, {"Debit Amount", "amount"}, {"Account Group", "ignore"}}}}),
              text);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM transactions") + h.count("SELECT COUNT(*) FROM customers") +
                  h.count("SELECT COUNT(*) FROM normalized_imports") + h.count("SELECT COUNT(*) FROM column_mappings"),
              0);

    // the third column's header and cells (beside dates and amounts 10, 11 and 12), then whether the
    // file is refused as a journal
    const std::vector<std::tuple<std::string, std::vector<std::string>, bool>> cases = {
        {"Account Class", {"Operating Expense", "Current Liability", "Other Income"}, true},
        {"Account Type", {"Liabilities", "", "Expenses"}, true},
        {"Category", {"Income", "Expense", "Asset"}, false},
        {"Account Type", {"Income", "Expense", "Income"}, false},
        {"Account Group", {"Asset", "Expense", "Cash and Bank"}, false},
        {"Account Group", {"Asset", "", ""}, false},
    };
    int n = 0;
    for (const auto& [header, cells, refused] : cases) {
        SCOPED_TRACE(header + " " + cells.front());
        json rows = json::array();
        for (std::size_t r = 0; r < cells.size(); ++r)
            rows.push_back({fmt::format("0{}/04/2026", r + 1), std::to_string(10 + r), cells[r]});
        const std::string id = insert("journal" + std::to_string(n++), {"Date", "Amount", header}, rows);
        const std::string got =
            error("normalize_import", {{"importId", id}, {"mapping", {{"Date", "date"}, {"Amount", "amount"}}}});
        EXPECT_EQ(got.find("double-entry journal") != std::string::npos, refused) << got;
        EXPECT_EQ(stored(id).size(), refused ? 0u : cells.size());
    }
}

// One table of mappings drives this and the page's own check (frontend/src/dataSources/mappingCheck.test.ts),
// so the page refuses exactly the mappings the command refuses, with the same words.
TEST_F(RealFiles, MappingsAreRefusedAsThePageRefusesThem) {
    std::ifstream in(std::string(VANTREL_TEST_FIXTURES) + "/imports/mapping_refusals.json");
    ASSERT_TRUE(in);
    const json table = json::parse(in);
    ASSERT_FALSE(table.empty());
    int n = 0;
    for (const auto& row : table) {
        const std::string id = "r" + std::to_string(n++);
        const auto columns = row["columns"].get<std::vector<std::string>>();
        const auto mapping = row["mapping"].get<std::map<std::string, std::string>>();
        const auto refusal = row["refusal"].is_null() ? std::optional<std::string>() : row["refusal"].get<std::string>();
        // One row that imports under an accepted mapping: a date, and an amount in the first amount column only.
        json cells = json::array();
        bool amount = false;
        for (const auto& column : columns) {
            const auto it = mapping.find(column);
            const std::string role = it == mapping.end() ? "" : it->second;
            if (role == "date") cells.push_back("01/04/2026");
            else if (role == "amount") cells.push_back(std::exchange(amount, true) ? "" : "5");
            else cells.push_back("x");
        }
        insert(id, columns, json::array({cells}));

        EXPECT_EQ(import::mapping_refusal(columns, mapping), refusal) << row["case"];
        EXPECT_EQ(error("normalize_import", {{"importId", id}, {"mapping", row["mapping"]}}), refusal.value_or(""))
            << row["case"];
        EXPECT_EQ(h.count("SELECT COUNT(*) FROM transactions WHERE import_id = '" + id + "'"), refusal ? 0 : 1)
            << row["case"];
    }
}

}  // namespace
}  // namespace vantrel
