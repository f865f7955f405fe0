// The Xero record writers against a fresh database: the rows each writes from small lists read
// through the record readers, the full-sync and entity forms, and what a failure leaves behind.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "database/connection.hpp"
#include "services/clock.hpp"
#include "xero/records.hpp"
#include "xero/writers.hpp"

namespace vantrel {
namespace {

using Rows = std::vector<std::string>;
using namespace std::chrono;

// SetUp inserts a business with this id. The log row of a full sync refers to it by foreign key,
// so a sync run under another id writes its records but no log row.
constexpr const char* kBusiness = "biz-1";

// 2025-03-04T05:06:07Z and a day later.
const sys_seconds kFirstRun = sys_days{2025y / 3 / 4} + hours{5} + minutes{6} + seconds{7};
const sys_seconds kSecondRun = kFirstRun + days{1};
// The text the writers store for kFirstRun, with a +00:00 offset rather than Z. It must change
// together with kFirstRun, because the expected rows are compared as plain strings.
constexpr const char* kFirstNow = "2025-03-04T05:06:07+00:00";
constexpr const char* kSecondNow = "2025-03-05T05:06:07+00:00";

// Goes through the production record reader, so the writers get records with the same absent
// fields and defaults as real input. A parse error is thrown, because the ASSERT macros cannot be
// used in a function that returns a value; the exception fails the test that asked for the list.
template <class Response>
Response read(const std::string& json) {
    auto r = read_xero_record<Response>(json);
    if (!r) throw std::runtime_error(r.error());
    return *r;
}

// The list is pasted into the envelope as it stands, so it must be a complete JSON array, brackets
// included. The four readers below work the same way with their own envelope key.
std::vector<XeroContact> contacts(const std::string& list) {
    return read<ContactsResponse>(R"({"Contacts":)" + list + "}").contacts;
}
std::vector<XeroInvoice> invoices(const std::string& list) {
    return read<InvoicesResponse>(R"({"Invoices":)" + list + "}").invoices;
}
std::vector<XeroPayrollEmployee> employees(const std::string& list) {
    return read<PayrollEmployeesResponse>(R"({"Employees":)" + list + "}").employees;
}
std::vector<XeroPayRun> pay_runs(const std::string& list) {
    return read<PayRunsResponse>(R"({"PayRuns":)" + list + "}").pay_runs;
}
std::vector<XeroAccount> accounts(const std::string& list) {
    return read<AccountsResponse>(R"({"Accounts":)" + list + "}").accounts;
}

// Gives each test its own in-memory database and a clock that moves only when told to. The members
// are public because the case lambdas in the failure test reach db() and clock_ through a
// reference to the fixture.
class XeroWriters : public ::testing::Test {
public:
    void SetUp() override {
        // Opening also leaves the tables in place, since the insert below runs straight away. Each
        // :memory: connection is a separate database, so nothing is shared between tests.
        auto opened = open_database_connection(":memory:");
        ASSERT_TRUE(opened) << opened.error().text();
        // Replaces any connection already held, which lets the failure test call SetUp again
        // within one test and start from empty tables.
        db_.emplace(std::move(*opened));
        // The log table's foreign key needs this row. Its timestamps are placeholders that no test
        // reads.
        exec(fmt::format("INSERT INTO business (id, name, created_at, updated_at) VALUES ('{}', 'Shop', 'x', 'x')",
                         kBusiness));
    }

    DatabaseConnection& db() { return *db_; }

    // Accepts several statements in one string, which the trigger cases rely on. A failed ASSERT
    // returns from exec only, so the test is marked as failed but still runs on. The guard is
    // released on return, before the next writer needs the lock.
    void exec(const std::string& sql) {
        auto guard = db_->lock();
        ASSERT_TRUE(guard);
        auto r = guard->connection().execute_batch(sql);
        ASSERT_TRUE(r) << sql << ": " << r.error().text();
    }

    // Each row as its columns joined by '|', NULL for a null.
    Rows rows(const std::string& sql) {
        // The lock is held until the rows are built, then released, so calls to this helper and to
        // the writers can alternate. Errors are thrown because the function returns a value.
        auto guard = db_->lock();
        if (!guard) throw std::runtime_error("lock");
        auto r = guard->connection().query_map(sql, [](Row& row) {
            std::string line;
            for (int i = 0; i < row.column_count(); ++i) {
                if (i) line += '|';
                auto v = row.value(i);
                if (!v) throw std::runtime_error(v.error().text());
                switch (v->type) {
                    case StorageClass::Null: line += "NULL"; break;
                    case StorageClass::Integer: line += std::to_string(v->integer); break;
                    // Whole numbers lose their fraction here: 1500.0 becomes 1500, while 110.5
                    // stays 110.5. Values joined inside SQL with || are turned into text by SQLite
                    // instead and keep it, as in 70.0, so the expected strings differ between the
                    // two styles of query.
                    case StorageClass::Real: line += fmt::format("{}", v->real); break;
                    // An empty string adds nothing between the bars, so Ann||NULL means an empty
                    // last name followed by a null email.
                    case StorageClass::Text: line += v->text; break;
                    case StorageClass::Blob: line += "BLOB"; break;
                }
            }
            return line;
        });
        if (!r) throw std::runtime_error(sql + ": " + r.error().text());
        return *r;
    }

    // Further rows are ignored, so the query should select a single one. The marker for no row
    // makes a failed comparison readable instead of reading the front of an empty vector.
    std::string one(const std::string& sql) {
        Rows r = rows(sql);
        return r.empty() ? "<none>" : r.front();
    }

    // Row counts of every table the writers touch.
    std::string table_counts() {
        // The order is fixed: customers, vendors, transactions, employees, payroll runs, line
        // items, bank accounts. With it, 2 3 0 0 0 0 0 reads as two customers and three vendors.
        // The sync log is not included and is queried separately.
        return one(
            "SELECT (SELECT COUNT(*) FROM customers) || ' ' || (SELECT COUNT(*) FROM vendors) || ' ' || "
            "(SELECT COUNT(*) FROM transactions) || ' ' || (SELECT COUNT(*) FROM employees) || ' ' || "
            "(SELECT COUNT(*) FROM payroll_runs) || ' ' || (SELECT COUNT(*) FROM payroll_line_items) || ' ' || "
            "(SELECT COUNT(*) FROM bank_accounts)");
    }

    // Tests move it to kSecondRun between two syncs, which tells a kept created_at from a renewed
    // updated_at.
    FixedClock clock_{kFirstRun};
    // Empty until SetUp runs, since opening can fail and has to be asserted there rather than in a
    // constructor.
    std::optional<DatabaseConnection> db_;
};

// ---- contacts ------------------------------------------------------------------------------

const std::string kContacts = R"([
  {"ContactID": "c-both", "Name": "Acme", "EmailAddress": "a@acme.test", "IsCustomer": true, "IsSupplier": true,
   "Phones": [{"PhoneType": "MOBILE", "PhoneNumber": "0400"},
              {"PhoneType": "DEFAULT", "PhoneNumber": "9999 0000", "PhoneAreaCode": "02"},
              {"PhoneType": "DEFAULT", "PhoneNumber": "second"}],
   "PaymentTerms": {"Bills": {"Day": 30, "Type": "DAYSAFTERBILLDATE"}}},
  {"ContactID": "c-noname", "IsSupplier": true,
   "Phones": [{"PhoneType": "DEFAULT"}, {"PhoneType": "DEFAULT", "PhoneNumber": "later"}],
   "PaymentTerms": {"Bills": {}}},
  {"ContactID": "c-sales-terms", "Name": "Sales Terms", "IsSupplier": true, "IsCustomer": false,
   "Phones": [{"PhoneType": "default", "PhoneNumber": "lower"}],
   "PaymentTerms": {"Sales": {"Day": 7}}},
  {"ContactID": "c-neither", "Name": "Nobody", "IsCustomer": false},
  {"ContactID": "c-archived", "Name": "Old Co", "IsCustomer": true, "ContactStatus": "ARCHIVED"}
])";

// Covers how one contact is spread over two tables. c-both gives two rows, c-noname, c-sales-terms
// and c-archived one each, and c-neither none, which makes five.
TEST_F(XeroWriters, ContactsBecomeCustomersAndVendors) {
    auto count = sync_xero_contacts(db(), contacts(kContacts), kBusiness, clock_);
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, 5u);  // a contact that is both counts twice

    // The phone is the number of the first DEFAULT entry, without its area code: 9999 0000, not 02
    // 9999 0000, and the MOBILE entry before it is passed over. The archived contact is still
    // written, with status active.
    EXPECT_EQ(rows("SELECT xero_contact_id, name, email, phone, source, status, lifetime_value, transaction_count, "
                   "created_at, updated_at FROM customers ORDER BY xero_contact_id"),
              (Rows{fmt::format("c-archived|Old Co|NULL|NULL|xero|active|0|0|{0}|{0}", kFirstNow),
                    fmt::format("c-both|Acme|a@acme.test|9999 0000|xero|active|0|0|{0}|{0}", kFirstNow)}));
    // The first DEFAULT phone decides even when it has no number, so c-noname gets NULL and not
    // "later"; a lower-case "default" does not match. An empty Bills object counts as day 0 and
    // gives 0 days, while terms for Sales alone leave the column NULL.
    EXPECT_EQ(rows("SELECT xero_contact_id, vendor_name, email, phone, payment_terms, source, total_spend, "
                   "transaction_count, outstanding_balance FROM vendors ORDER BY xero_contact_id"),
              (Rows{"c-both|Acme|a@acme.test|9999 0000|30 days|xero|0|0|0",
                    "c-noname|Unknown|NULL|NULL|0 days|xero|0|0|0",
                    "c-sales-terms|Sales Terms|NULL|NULL|NULL|xero|0|0|0"}));
    // One log row covers both tables. Start and completion are equal because the clock stands
    // still during the sync.
    EXPECT_EQ(rows("SELECT business_id, entity_type, sync_status, records_synced, error_message, started_at, "
                   "completed_at, source FROM xero_sync_log"),
              (Rows{fmt::format("biz-1|contacts|completed|5|NULL|{0}|{0}|xero", kFirstNow)}));
}

TEST_F(XeroWriters, ContactsResyncUpdatesInPlaceAndOverwritesTermsWithNull) {
    ASSERT_TRUE(sync_xero_contacts(db(), contacts(kContacts), kBusiness, clock_));
    // Taken before the second sync so that the comparison below can tell an update from a delete
    // and a fresh insert, which would change the id that transactions refer to.
    const std::string customer_id = one("SELECT id FROM customers WHERE xero_contact_id = 'c-both'");
    clock_.set(kSecondRun);
    auto count = sync_xero_contacts(db(), contacts(R"([
      {"ContactID": "c-both", "Name": "Acme Pty", "IsCustomer": true, "IsSupplier": true}])"),
                                    kBusiness, clock_);
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, 2u);
    // The second list has no email, and the absent value replaces the stored address. Only the id
    // and created_at survive from the first run.
    EXPECT_EQ(one("SELECT id || '|' || name || '|' || ifnull(email, 'NULL') || '|' || created_at || '|' || "
                  "updated_at FROM customers WHERE xero_contact_id = 'c-both'"),
              fmt::format("{}|Acme Pty|NULL|{}|{}", customer_id, kFirstNow, kSecondNow));
    // Absent terms clear the earlier 30 days in the full form. The entity form leaves this column
    // alone.
    EXPECT_EQ(one("SELECT vendor_name || '|' || ifnull(payment_terms, 'NULL') FROM vendors "
                  "WHERE xero_contact_id = 'c-both'"),
              "Acme Pty|NULL");
    // Contacts missing from the second list are not deleted: two customers and three vendors
    // remain from the first sync.
    EXPECT_EQ(table_counts(), "2 3 0 0 0 0 0");
}

// ---- invoices ------------------------------------------------------------------------------

const std::string kInvoiceContacts = R"([
  {"ContactID": "cust", "Name": "Customer", "IsCustomer": true},
  {"ContactID": "supp", "Name": "Supplier", "IsSupplier": true}])";

// The first five records are written. The last three are skipped because the type must be exactly
// ACCREC or ACCPAY: lower case, a credit type and a missing type all fail. The millisecond date
// stands for midnight UTC on 2018-10-15.
const std::string kInvoices = R"([
  {"InvoiceID": "i-sale", "Type": "ACCREC", "InvoiceNumber": "INV-0042", "Date": "/Date(1539561600000+0000)/",
   "Total": 110.5, "AmountDue": 1, "Status": "PAID", "Contact": {"ContactID": "cust"}},
  {"InvoiceID": "i-bill", "Type": "ACCPAY", "Contact": {"ContactID": "supp"}},
  {"InvoiceID": "i-stranger", "Type": "ACCREC", "Total": 5, "Contact": {"ContactID": "nobody"}},
  {"InvoiceID": "i-nocontact", "Type": "ACCREC", "InvoiceNumber": "INV-7", "Date": "2024-06-30T00:00:00"},
  {"InvoiceID": "i-bill-as-sale", "Type": "ACCREC", "Contact": {"ContactID": "supp"}},
  {"InvoiceID": "i-lower", "Type": "accrec", "Total": 1},
  {"InvoiceID": "i-credit", "Type": "ACCPAYCREDIT", "Total": 1},
  {"InvoiceID": "i-untyped", "Total": 1}])";

TEST_F(XeroWriters, InvoicesBecomeTransactions) {
    // Contacts go first because an invoice finds its customer or vendor among the stored rows. In
    // the other order i-sale and i-bill would be written with no link.
    ASSERT_TRUE(sync_xero_contacts(db(), contacts(kInvoiceContacts), kBusiness, clock_));
    auto counts = sync_xero_invoices(db(), invoices(kInvoices), kBusiness, clock_);
    ASSERT_TRUE(counts) << counts.error();
    // i-sale, i-stranger, i-nocontact and i-bill-as-sale. An unknown or missing contact does not
    // keep an invoice out; it only leaves the link empty.
    EXPECT_EQ(counts->sales_invoices, 4u);
    EXPECT_EQ(counts->bills, 1u);

    // Sales look up customers only and bills vendors only, so i-bill-as-sale, whose contact is
    // just a vendor, shows NULL twice. The amount is Total, 110.5, and not AmountDue. A missing
    // date becomes the clock's day, a missing status UNKNOWN. The left joins keep unlinked rows in
    // the result.
    EXPECT_EQ(
        rows("SELECT t.xero_invoice_id, t.date, t.type, t.category, t.amount, t.description, "
             "ifnull(c.name, 'NULL'), ifnull(v.vendor_name, 'NULL'), t.payment_status, t.source, t.created_at "
             "FROM transactions t LEFT JOIN customers c ON c.id = t.customer_id "
             "LEFT JOIN vendors v ON v.id = t.vendor_id ORDER BY t.xero_invoice_id"),
        (Rows{
            fmt::format("i-bill|2025-03-04|expense|bills|0|Xero Bill|NULL|Supplier|UNKNOWN|xero|{}", kFirstNow),
            fmt::format("i-bill-as-sale|2025-03-04|income|sales|0|Xero Invoice|NULL|NULL|UNKNOWN|xero|{}",
                        kFirstNow),
            fmt::format("i-nocontact|2024-06-30|income|sales|0|Invoice INV-7|NULL|NULL|UNKNOWN|xero|{}", kFirstNow),
            fmt::format("i-sale|2018-10-15|income|sales|110.5|Invoice INV-0042|Customer|NULL|PAID|xero|{}",
                        kFirstNow),
            fmt::format("i-stranger|2025-03-04|income|sales|5|Xero Invoice|NULL|NULL|UNKNOWN|xero|{}", kFirstNow),
        }));
    // The log holds the sum of both counts, 4 + 1.
    EXPECT_EQ(one("SELECT entity_type || ' ' || records_synced FROM xero_sync_log WHERE entity_type = 'invoices'"),
              "invoices 5");
}

TEST_F(XeroWriters, InvoiceResyncKeepsTypeCategoryAndCreatedAt) {
    ASSERT_TRUE(sync_xero_contacts(db(), contacts(kInvoiceContacts), kBusiness, clock_));
    ASSERT_TRUE(sync_xero_invoices(db(), invoices(kInvoices), kBusiness, clock_));
    const std::string before = table_counts();
    clock_.set(kSecondRun);
    // The same invoice, now read as a bill of the supplier.
    auto counts = sync_xero_invoices(db(), invoices(R"([
      {"InvoiceID": "i-sale", "Type": "ACCPAY", "InvoiceNumber": "B-1", "Date": "2025-01-02T00:00:00",
       "Total": 99, "Status": "AUTHORISED", "Contact": {"ContactID": "supp"}}])"),
                                     kBusiness, clock_);
    ASSERT_TRUE(counts) << counts.error();
    // The count follows the type in the incoming record, even though the stored row remains an
    // income row.
    EXPECT_EQ(counts->bills, 1u);
    // Type and category are set on insert only, while the date, amount, description, links and
    // status follow the new record. The row therefore still says income and sales but has lost its
    // customer and gained a vendor. If that vendor were not linked, the inner join would return no
    // row and the comparison would fail.
    EXPECT_EQ(one("SELECT t.date, t.type, t.category, t.amount, t.description, ifnull(t.customer_id, 'NULL'), "
                  "v.vendor_name, t.payment_status, t.created_at FROM transactions t "
                  "JOIN vendors v ON v.id = t.vendor_id WHERE t.xero_invoice_id = 'i-sale'"),
              fmt::format("2025-01-02|income|sales|99|Bill B-1|NULL|Supplier|AUTHORISED|{}", kFirstNow));
    EXPECT_EQ(table_counts(), before);
}

// ---- employees -----------------------------------------------------------------------------

const std::string kEmployees = R"([
  {"EmployeeID": "e-full", "FirstName": "Ann", "LastName": "Lee", "Email": "ann@shop.test", "Phone": "02 1",
   "Mobile": "0400", "JobTitle": "Chef", "StartDate": "/Date(1539561600000+0000)/",
   "TerminationDate": "2024-02-29T00:00:00", "Status": "TERMINATED", "Classification": "Level 3",
   "PayTemplate": {"EarningsLines": [{"RatePerUnit": 31.5}, {"RatePerUnit": 99}]}},
  {"EmployeeID": "e-bare"},
  {"EmployeeID": "e-mobile", "FirstName": "Bo", "Mobile": "0411", "Status": "terminated",
   "PayTemplate": {"EarningsLines": []}},
  {"EmployeeID": "e-norate", "FirstName": "Cy", "Status": "ACTIVE",
   "PayTemplate": {"EarningsLines": [{"NumberOfUnits": 38}, {"RatePerUnit": 40}]}}])";

// No employee is skipped, not even e-bare, which has nothing but an id, so four records give four
// rows.
TEST_F(XeroWriters, EmployeesFromPayroll) {
    auto count = sync_xero_employees(db(), employees(kEmployees), kBusiness, clock_);
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, 4u);
    // Phone wins over Mobile, which is used only as a fallback, as for e-mobile. The rate comes
    // from the first earnings line alone: 31.5 and not 99 for e-full, and NULL for e-norate, whose
    // second line has 40. Only the exact status TERMINATED ends as terminated; the lower-case one
    // becomes active.
    EXPECT_EQ(rows("SELECT xero_employee_id, first_name, last_name, email, phone, position, start_date, end_date, "
                   "status, pay_rate, pay_frequency, award_level, source FROM employees ORDER BY xero_employee_id"),
              (Rows{"e-bare|Unknown||NULL|NULL|NULL|NULL|NULL|active|NULL|hourly|NULL|xero",
                    "e-full|Ann|Lee|ann@shop.test|02 1|Chef|2018-10-15|2024-02-29|terminated|31.5|hourly|Level 3|xero",
                    "e-mobile|Bo||NULL|0411|NULL|NULL|NULL|active|NULL|hourly|NULL|xero",
                    "e-norate|Cy||NULL|NULL|NULL|NULL|NULL|active|NULL|hourly|NULL|xero"}));

    // A second sync updates and keeps what the user set.
    exec("UPDATE employees SET pay_frequency = 'weekly' WHERE xero_employee_id = 'e-full'");
    clock_.set(kSecondRun);
    ASSERT_TRUE(sync_xero_employees(db(), employees(R"([{"EmployeeID": "e-full", "FirstName": "Ann"}])"),
                                    kBusiness, clock_));
    // Fields absent from the second record are overwritten: the start date and rate become NULL,
    // the last name empty, and the missing status turns a terminated employee active again. Only
    // the pay frequency and created_at are kept.
    EXPECT_EQ(one("SELECT first_name, last_name, start_date, status, pay_rate, pay_frequency, created_at, "
                  "updated_at FROM employees WHERE xero_employee_id = 'e-full'"),
              fmt::format("Ann||NULL|active|NULL|weekly|{}|{}", kFirstNow, kSecondNow));
    EXPECT_EQ(table_counts(), "0 0 0 4 0 0 0");
}

// ---- pay runs ------------------------------------------------------------------------------

const std::string kPayRuns = R"([
  {"PayRunID": "r-slips", "PayRunStatus": "POSTED", "Wages": 0,
   "PayRunPeriodStartDate": "/Date(1704067200000+0000)/", "PayRunPeriodEndDate": "2024-01-14T00:00:00",
   "PaymentDate": "2024-01-15T00:00:00",
   "Payslips": [
     {"EmployeeID": "e-full", "GrossEarnings": 1000, "Tax": 200, "Super": 115, "Deductions": 10, "NetPay": 790},
     {"EmployeeID": "e-bare", "GrossEarnings": 500, "NetPay": 450}]},
  {"PayRunID": "r-own", "PayRunStatus": "DRAFT", "Wages": 2000, "Tax": 400, "Super": 230, "Deductions": 0,
   "NetPay": 1600, "Reimbursement": 50,
   "Payslips": [
     {"EmployeeID": "e-full", "GrossEarnings": 1200, "Deductions": 7, "NetPay": 1000},
     {"EmployeeID": "e-stranger", "GrossEarnings": 800, "NetPay": 600},
     {"GrossEarnings": 1, "NetPay": 1}]},
  {"PayRunID": "r-empty"}])";

TEST_F(XeroWriters, PayRunsWithTheirLineItems) {
    // Payslips are matched to stored employees, so these must exist first; otherwise the runs
    // would be written without line items.
    ASSERT_TRUE(sync_xero_employees(db(), employees(kEmployees), kBusiness, clock_));
    auto count = sync_xero_pay_runs(db(), pay_runs(kPayRuns), kBusiness, clock_);
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, 3u);

    // A total of 0 or none on the run is replaced by the payslips' sum: r-slips gets 1000 + 500 =
    // 1500 wages and 790 + 450 = 1240 net. A non-zero total is kept, so r-own stays at 2000
    // although its slips add up to 2001. POSTED maps to completed, and missing dates take the
    // clock's day.
    EXPECT_EQ(rows("SELECT xero_payrun_id, pay_period_start, pay_period_end, payment_date, status, "
                   "total_gross_wages, total_tax_withheld, total_super, total_deductions, total_net_pay, source "
                   "FROM payroll_runs ORDER BY xero_payrun_id"),
              (Rows{"r-empty|2025-03-04|2025-03-04|2025-03-04|draft|0|0|0|0|0|xero",
                    // Deductions 0 on the run: the payslips' sum stands in.
                    "r-own|2025-03-04|2025-03-04|2025-03-04|draft|2000|400|230|7|1600|xero",
                    "r-slips|2024-01-01|2024-01-14|2024-01-15|completed|1500|200|115|10|1240|xero"}));
    // The stranger's payslip and the one without an employee write nothing.
    EXPECT_EQ(rows("SELECT r.xero_payrun_id, e.xero_employee_id, i.gross_wages, i.tax_withheld, "
                   "i.super_contribution, i.other_deductions, i.net_pay, ifnull(i.hours_worked, 'NULL'), "
                   "ifnull(i.notes, 'NULL'), i.created_at FROM payroll_line_items i "
                   "JOIN payroll_runs r ON r.id = i.payroll_run_id JOIN employees e ON e.id = i.employee_id "
                   "ORDER BY r.xero_payrun_id, e.xero_employee_id"),
              (Rows{fmt::format("r-own|e-full|1200|0|0|7|1000|NULL|NULL|{}", kFirstNow),
                    fmt::format("r-slips|e-bare|500|0|0|0|450|NULL|NULL|{}", kFirstNow),
                    fmt::format("r-slips|e-full|1000|200|115|10|790|NULL|NULL|{}", kFirstNow)}));
    EXPECT_EQ(one("SELECT records_synced FROM xero_sync_log WHERE entity_type = 'payroll_runs'"), "3");

    // Synced again with other payslips: the run is updated, its line items stay as first written.
    clock_.set(kSecondRun);
    // The payslip names an employee who had none in this run, so a line item added on update would
    // raise the count checked below from 3 to 4.
    ASSERT_TRUE(sync_xero_pay_runs(db(), pay_runs(R"([{"PayRunID": "r-slips", "PayRunStatus": "POSTED",
        "Payslips": [{"EmployeeID": "e-mobile", "GrossEarnings": 70, "NetPay": 60}]}])"),
                                   kBusiness, clock_));
    // The totals come from the new payslip, 70 and 60, and so no longer match the line items kept
    // from the first sync.
    EXPECT_EQ(one("SELECT total_gross_wages || ' ' || total_net_pay || ' ' || updated_at FROM payroll_runs "
                  "WHERE xero_payrun_id = 'r-slips'"),
              fmt::format("70.0 60.0 {}", kSecondNow));
    EXPECT_EQ(table_counts(), "0 0 0 4 3 3 0");
}

TEST_F(XeroWriters, RunsWithoutTotalsTakeThemFromTheirLineItems) {
    ASSERT_TRUE(sync_xero_employees(db(), employees(kEmployees), kBusiness, clock_));
    // The line items inserted below refer to the local employee id, not to the Xero one.
    const std::string employee = one("SELECT id FROM employees WHERE xero_employee_id = 'e-full'");
    // Runs left by an earlier sync with no totals, and one entered by hand.
    for (const char* source : {"xero", "manual"}) {
        // Both runs get the same two line items and differ only in source, so any difference in
        // the result comes from that column. The null deductions check that a sum over nothing but
        // nulls ends as 0.
        exec(fmt::format("INSERT INTO payroll_runs (id, pay_period_start, pay_period_end, payment_date, "
                         "total_net_pay, source) VALUES ('old-{0}', 'a', 'b', 'c', 5, '{0}');"
                         "INSERT INTO payroll_line_items (id, payroll_run_id, employee_id, gross_wages, tax_withheld, "
                         "super_contribution, other_deductions, net_pay) VALUES "
                         "('i1-{0}', 'old-{0}', '{1}', 300, 30, 33, NULL, 240), "
                         "('i2-{0}', 'old-{0}', '{1}', 100, 10, 11, NULL, 80)",
                         source, employee));
    }
    // The list is empty on purpose: filling in missing totals works on the runs already stored,
    // whether or not the sync brought any.
    ASSERT_TRUE(sync_xero_pay_runs(db(), {}, kBusiness, clock_));
    // For the xero run the items add up to 300 + 100 = 400 wages, 40 tax and 44 super. Net pay
    // stays 5 although its items come to 320, and the manual run is left as it was.
    EXPECT_EQ(rows("SELECT id, total_gross_wages, total_tax_withheld, total_super, total_deductions, total_net_pay "
                   "FROM payroll_runs ORDER BY id"),
              (Rows{"old-manual|0|0|0|0|5", "old-xero|400|40|44|0|5"}));
    // Runs whose totals were filled in do not count as synced records.
    EXPECT_EQ(one("SELECT records_synced FROM xero_sync_log WHERE entity_type = 'payroll_runs'"), "0");
}

// ---- bank accounts -------------------------------------------------------------------------

const std::string kAccounts = R"([
  {"AccountID": "a-sales", "Type": "REVENUE", "Name": "Sales"},
  {"AccountID": "a-main", "Type": "BANK", "Status": "ACTIVE", "Name": "Everyday", "BankAccountNumber": "12-3456 7890",
   "BankAccountType": "BANK", "CurrencyCode": "NZD"},
  {"AccountID": "a-old", "Type": "BANK", "Status": "ARCHIVED", "Name": "Closed"},
  {"AccountID": "a-short", "Type": "BANK", "BankAccountNumber": "123", "BankAccountType": "CREDITCARD"},
  {"AccountID": "a-untyped", "Name": "No type"}])";

TEST_F(XeroWriters, BankAccountsFromTheChartOfAccounts) {
    // Balances arrive separately, keyed by account id, because the account records do not carry
    // them here. An account absent from the map is stored with 0.
    auto count = sync_xero_bank_accounts(db(), accounts(kAccounts), kBusiness, {{"a-main", 1500.25}}, clock_);
    ASSERT_TRUE(count) << count.error();
    // a-main and a-short. The type must be exactly BANK and an archived account is left out, but a
    // missing status, as on a-short, is no obstacle.
    EXPECT_EQ(*count, 2u);
    // The last four characters are taken after stripping, so 12-3456 7890 gives 7890, and a
    // shorter number such as 123 is kept whole. a-main is primary as the first account that
    // qualifies, although a-sales stands before it in the list. A missing currency becomes AUD.
    EXPECT_EQ(rows("SELECT xero_account_id, account_name, account_number_last4, account_type, currency, "
                   "current_balance, is_primary, is_active, source FROM bank_accounts ORDER BY xero_account_id"),
              (Rows{"a-main|Everyday|7890|BANK|NZD|1500.25|1|1|xero",
                    "a-short|Bank Account|123|CREDITCARD|AUD|0|0|1|xero"}));
    EXPECT_EQ(one("SELECT records_synced FROM xero_sync_log WHERE entity_type = 'bank_accounts'"), "2");

    // With no primary left and the first candidate already stored, no account becomes primary,
    // a new one included; an update keeps is_active and moves the balance.
    exec("UPDATE bank_accounts SET is_primary = 0; UPDATE bank_accounts SET is_active = 0 "
         "WHERE xero_account_id = 'a-short'");
    ASSERT_TRUE(sync_xero_bank_accounts(db(), accounts(R"([
      {"AccountID": "a-short", "Type": "BANK"}, {"AccountID": "a-new", "Type": "BANK", "Name": "New"}])"),
                                        kBusiness, {{"a-new", 10}}, clock_));
    // a-main is not in the second list and keeps its balance. a-short came without a number this
    // time, so its stored 123 is replaced by NULL.
    EXPECT_EQ(rows("SELECT xero_account_id, account_name, ifnull(account_number_last4, 'NULL'), current_balance, "
                   "is_primary, is_active FROM bank_accounts ORDER BY xero_account_id"),
              (Rows{"a-main|Everyday|7890|1500.25|0|1", "a-new|New|NULL|10|0|1", "a-short|Bank Account|NULL|0|0|0"}));
}

TEST_F(XeroWriters, ANewFirstAccountIsPrimaryOnlyWhenNoneIs) {
    // This account has no Xero id. Any primary row in the table blocks the choice, not just one
    // written by a sync.
    exec("INSERT INTO bank_accounts (id, account_name, is_primary) VALUES ('hand', 'By hand', 1)");
    ASSERT_TRUE(sync_xero_bank_accounts(db(), accounts(R"([{"AccountID": "a-1", "Type": "BANK"}])"), kBusiness, {},
                                        clock_));
    EXPECT_EQ(rows("SELECT id, is_primary FROM bank_accounts WHERE is_primary = 1"), (Rows{"hand|1"}));
}

// Only hyphens and spaces are removed. Letters, dots, slashes and even a tab stay, so the result
// is not necessarily all digits.
TEST(XeroBankAccountHelpers, StripAccountNumber) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : {Case{"12-3456 7890", "1234567890"}, Case{"", ""}, Case{"--  -", ""},
                          Case{"AB.12/34", "AB.12/34"}, Case{"06\t01", "06\t01"}}) {
        EXPECT_EQ(strip_account_number(c.in), c.out) << c.in;
    }
}

// ---- failures ------------------------------------------------------------------------------

// A trigger makes the third record's statement fail; the two before it stay, no log row follows.
TEST_F(XeroWriters, AFailingStatementKeepsTheRowsBeforeIt) {
    // Each case pairs a statement that will fail with a writer call that reaches it after two good
    // records, then checks what is left.
    struct Case {
        const char* name;
        // May hold more than the trigger: two cases first insert a row that their writer needs to
        // find.
        const char* trigger;  // fails on the record named "bad"
        // Gets the fixture as an argument because the table is built from captureless lambdas.
        // They share one result type, so the invoice case has to reduce its two counts to one
        // number.
        std::function<std::expected<std::uint32_t, std::string>(XeroWriters&)> run;
        const char* rows_left;  // a query counting the rows written
        const char* expected;
    };
    const Case cases[] = {
        {"customer insert",
         "CREATE TRIGGER fail BEFORE INSERT ON customers WHEN NEW.name = 'bad' BEGIN SELECT RAISE(ABORT, 'no bad'); END",
         [](XeroWriters& t) {
             // Contact 2 is both kinds, so its vendor row must also be there after the failure.
             // Contact 4 would be valid and shows that the writer stops at the first error instead
             // of skipping it.
             return sync_xero_contacts(t.db(), contacts(R"([{"ContactID": "1", "Name": "a", "IsCustomer": true},
                 {"ContactID": "2", "Name": "b", "IsCustomer": true, "IsSupplier": true},
                 {"ContactID": "3", "Name": "bad", "IsCustomer": true},
                 {"ContactID": "4", "Name": "d", "IsCustomer": true}])"),
                                       kBusiness, t.clock_);
         },
         "SELECT (SELECT group_concat(name) FROM customers) || ' ' || (SELECT COUNT(*) FROM vendors)", "a,b 1"},
        {"vendor insert (entity form)",
         "CREATE TRIGGER fail BEFORE INSERT ON vendors WHEN NEW.vendor_name = 'bad' BEGIN SELECT RAISE(ABORT, "
         "'no bad'); END",
         [](XeroWriters& t) {
             // Contact 3 is a customer too, and its customer row is written before its vendor row
             // fails. That is the single customer counted below: a failure can leave one contact
             // half written.
             return sync_xero_contacts_entity(t.db(), contacts(R"([{"ContactID": "1", "Name": "a", "IsSupplier": true},
                 {"ContactID": "2", "Name": "b", "IsSupplier": true},
                 {"ContactID": "3", "Name": "bad", "IsSupplier": true, "IsCustomer": true}])"),
                                              t.clock_);
         },
         "SELECT (SELECT group_concat(vendor_name) FROM vendors) || ' ' || (SELECT COUNT(*) FROM customers)",
         "a,b 1"},
        {"transaction update",
         "INSERT INTO transactions (id, date, type, amount, created_at, xero_invoice_id) VALUES "
         "('t', 'd', 'income', 1, 'c', 'i3'); CREATE TRIGGER fail BEFORE UPDATE ON transactions "
         "WHEN NEW.description = 'Invoice bad' BEGIN SELECT RAISE(ABORT, 'no bad'); END",
         [](XeroWriters& t) -> std::expected<std::uint32_t, std::string> {
             // i3 is already stored, so it takes the update path while i1 and i2 are inserted. The
             // aborted update leaves the seeded row without source xero, which is why the check
             // filters on that column.
             auto r = sync_xero_invoices(t.db(), invoices(R"([{"InvoiceID": "i1", "Type": "ACCREC"},
                 {"InvoiceID": "i2", "Type": "ACCPAY"}, {"InvoiceID": "i3", "Type": "ACCREC", "InvoiceNumber": "bad"},
                 {"InvoiceID": "i4", "Type": "ACCREC"}])"),
                                         kBusiness, t.clock_);
             if (!r) return std::unexpected(r.error());
             return r->total();
         },
         "SELECT group_concat(xero_invoice_id) FROM transactions WHERE source = 'xero'", "i1,i2"},
        {"employee insert",
         "CREATE TRIGGER fail BEFORE INSERT ON employees WHEN NEW.first_name = 'bad' BEGIN SELECT RAISE(ABORT, "
         "'no bad'); END",
         [](XeroWriters& t) {
             return sync_xero_employees(t.db(), employees(R"([{"EmployeeID": "1", "FirstName": "a"},
                 {"EmployeeID": "2", "FirstName": "b"}, {"EmployeeID": "3", "FirstName": "bad"}])"),
                                        kBusiness, t.clock_);
         },
         "SELECT group_concat(first_name) FROM employees", "a,b"},
        {"line item insert",
         "INSERT INTO employees (id, first_name, last_name, xero_employee_id, created_at, updated_at) VALUES "
         "('emp', 'E', 'F', 'x-emp', 'c', 'c'); CREATE TRIGGER fail BEFORE INSERT ON payroll_line_items "
         "WHEN NEW.gross_wages = 666 BEGIN SELECT RAISE(ABORT, 'no bad'); END",
         [](XeroWriters& t) {
             // A run is written before its line items, and each run is finished before the next
             // starts. r2 therefore remains with its first item, 2.0, while the 666 item and the
             // whole of r3 are missing.
             return sync_xero_pay_runs(t.db(), pay_runs(R"([
                 {"PayRunID": "r1", "Payslips": [{"EmployeeID": "x-emp", "GrossEarnings": 1}]},
                 {"PayRunID": "r2", "Payslips": [{"EmployeeID": "x-emp", "GrossEarnings": 2},
                                                 {"EmployeeID": "x-emp", "GrossEarnings": 666}]},
                 {"PayRunID": "r3"}])"),
                                       kBusiness, t.clock_);
         },
         "SELECT (SELECT group_concat(xero_payrun_id) FROM payroll_runs) || ' ' || "
         "(SELECT group_concat(gross_wages) FROM payroll_line_items)",
         "r1,r2 1.0,2.0"},
        {"bank account insert",
         "CREATE TRIGGER fail BEFORE INSERT ON bank_accounts WHEN NEW.account_name = 'bad' BEGIN SELECT "
         "RAISE(ABORT, 'no bad'); END",
         [](XeroWriters& t) {
             return sync_xero_bank_accounts(t.db(), accounts(R"([{"AccountID": "1", "Type": "BANK", "Name": "a"},
                 {"AccountID": "2", "Type": "BANK", "Name": "b"}, {"AccountID": "3", "Type": "BANK", "Name": "bad"}])"),
                                            kBusiness, {}, t.clock_);
         },
         "SELECT group_concat(account_name) FROM bank_accounts", "a,b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs an empty database, since each trigger is named fail and rows from the
        // case before would spoil the counts. SetUp does the real work by replacing the
        // connection; the trigger must be created after it.
        TearDown();
        SetUp();
        exec(c.trigger);
        auto result = c.run(*this);
        ASSERT_FALSE(result);
        // The text given to RAISE comes back unchanged, with no prefix from the writer.
        EXPECT_EQ(result.error(), "no bad");
        EXPECT_EQ(one(c.rows_left), c.expected);
        // The log is written only after all records have succeeded, so a partial sync leaves rows
        // but no trace in the log.
        EXPECT_EQ(one("SELECT COUNT(*) FROM xero_sync_log"), "0");
    }
}

TEST_F(XeroWriters, APoisonedLockFailsEveryWriterBeforeItWrites) {
    // The exception reaches the caller and also leaves the lock poisoned for good, which is the
    // state the calls below need. The lambda's return type is spelled out because its body never
    // returns a value to deduce it from.
    EXPECT_ANY_THROW(db().with_lock([](Connection&) -> std::expected<void, std::string> {
        throw std::logic_error("fault while holding the lock");
    }));
    const std::string lock_error = "Failed to lock database connection: poisoned lock: another task failed inside";
    // Generic because the invoice writer returns a pair of counts and the others a single number.
    // A writer that succeeds by mistake shows up as <written> in the failure message.
    const auto error_of = [](const auto& result) { return result ? std::string("<written>") : result.error(); };
    EXPECT_EQ(error_of(sync_xero_contacts(db(), contacts(kContacts), kBusiness, clock_)), lock_error);
    EXPECT_EQ(error_of(sync_xero_invoices(db(), invoices(kInvoices), kBusiness, clock_)), lock_error);
    EXPECT_EQ(error_of(sync_xero_employees_entity(db(), employees(kEmployees), clock_)), lock_error);
    EXPECT_EQ(error_of(sync_xero_pay_runs(db(), pay_runs(kPayRuns), kBusiness, clock_)), lock_error);
    EXPECT_EQ(error_of(sync_xero_bank_accounts(db(), accounts(kAccounts), kBusiness, {}, clock_)), lock_error);
}

TEST_F(XeroWriters, ALogRowThatCannotBeWrittenIsIgnored) {
    // No such business: the log row breaks its foreign key, the rows stand.
    auto count = sync_xero_employees(db(), employees(R"([{"EmployeeID": "1"}])"), "no-such-business", clock_);
    ASSERT_TRUE(count) << count.error();
    // The failed log row changes neither the result nor the count; the caller is not told about
    // it.
    EXPECT_EQ(*count, 1u);
    EXPECT_EQ(table_counts(), "0 0 0 1 0 0 0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM xero_sync_log"), "0");
}

// ---- entity form ---------------------------------------------------------------------------

TEST_F(XeroWriters, EntityFormWritesNoLogAndLeavesTermsAndDatesAlone) {
    ASSERT_TRUE(sync_xero_contacts(db(), contacts(kContacts), kBusiness, clock_));
    ASSERT_TRUE(sync_xero_employees(db(), employees(kEmployees), kBusiness, clock_));
    // Clears the rows of the two full syncs above, so that the zero at the end speaks for the
    // entity calls alone.
    exec("DELETE FROM xero_sync_log");
    clock_.set(kSecondRun);

    auto contact_count = sync_xero_contacts_entity(db(), contacts(R"([
      {"ContactID": "c-both", "Name": "Acme 2", "IsSupplier": true, "PaymentTerms": {"Bills": {"Day": 60}}},
      {"ContactID": "c-new", "Name": "New", "IsSupplier": true, "IsCustomer": true,
       "PaymentTerms": {"Bills": {"Day": 60}}}])"),
                                                   clock_);
    ASSERT_TRUE(contact_count) << contact_count.error();
    // c-both is only a supplier in this list and counts once, c-new is both and counts twice.
    EXPECT_EQ(*contact_count, 3u);
    // Day 60 is ignored in both records: the stored 30 days survive an update, and a new vendor
    // gets no terms at all.
    EXPECT_EQ(rows("SELECT xero_contact_id, vendor_name, ifnull(payment_terms, 'NULL'), updated_at FROM vendors "
                   "WHERE xero_contact_id IN ('c-both', 'c-new') ORDER BY xero_contact_id"),
              (Rows{fmt::format("c-both|Acme 2|30 days|{}", kSecondNow),
                    fmt::format("c-new|New|NULL|{}", kSecondNow)}));
    EXPECT_EQ(one("SELECT name || ' ' || status FROM customers WHERE xero_contact_id = 'c-new'"), "New active");

    auto employee_count = sync_xero_employees_entity(db(), employees(R"([
      {"EmployeeID": "e-full", "FirstName": "Ann", "StartDate": "2020-01-01T00:00:00", "Phone": "1"},
      {"EmployeeID": "e-new", "FirstName": "Di", "StartDate": "2020-01-01T00:00:00", "Status": "TERMINATED",
       "PayTemplate": {"EarningsLines": [{"RatePerUnit": 28}]}}])"),
                                                     clock_);
    ASSERT_TRUE(employee_count) << employee_count.error();
    EXPECT_EQ(*employee_count, 2u);
    // Start and end dates are neither changed on update nor filled on insert, so e-new has none
    // although its record gives one. Status and rate are still written each time: e-full turns
    // active and loses its rate while keeping its old end date, and e-new gets 28.
    EXPECT_EQ(rows("SELECT xero_employee_id, first_name, phone, ifnull(start_date, 'NULL'), ifnull(end_date, 'NULL'), "
                   "status, ifnull(pay_rate, 'NULL'), pay_frequency, created_at FROM employees "
                   "WHERE xero_employee_id IN ('e-full', 'e-new') ORDER BY xero_employee_id"),
              (Rows{fmt::format("e-full|Ann|1|2018-10-15|2024-02-29|active|NULL|hourly|{}", kFirstNow),
                    fmt::format("e-new|Di|NULL|NULL|NULL|terminated|28|hourly|{}", kSecondNow)}));

    auto bank_count = sync_xero_bank_accounts_entity(db(), accounts(kAccounts), {}, clock_);
    ASSERT_TRUE(bank_count) << bank_count.error();
    EXPECT_EQ(*bank_count, 2u);
    EXPECT_EQ(one("SELECT COUNT(*) FROM xero_sync_log"), "0");
}

TEST_F(XeroWriters, EntityFormInvoicesWithoutNumberAndOneCount) {
    // The last record checks that mixed case is refused in this form too, which leaves three of
    // the four.
    const auto list = invoices(R"([{"InvoiceID": "s", "Type": "ACCREC"}, {"InvoiceID": "b", "Type": "ACCPAY"},
                                   {"InvoiceID": "n", "Type": "ACCPAY", "InvoiceNumber": "B-9"},
                                   {"InvoiceID": "x", "Type": "Accpay"}])");
    auto count = sync_xero_invoices_entity(db(), list, clock_);
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, 3u);
    // A missing number is shown as a question mark here, where the full form uses a fixed text
    // without a number.
    EXPECT_EQ(rows("SELECT xero_invoice_id, description FROM transactions ORDER BY xero_invoice_id"),
              (Rows{"b|Bill ?", "n|Bill B-9", "s|Invoice ?"}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM xero_sync_log"), "0");

    // A later full sync describes them its own way.
    ASSERT_TRUE(sync_xero_invoices(db(), list, kBusiness, clock_));
    // The same three rows are updated, not doubled, so both forms find a transaction by its
    // invoice id. B-9 reads alike in both because it has a number.
    EXPECT_EQ(rows("SELECT xero_invoice_id, description FROM transactions ORDER BY xero_invoice_id"),
              (Rows{"b|Xero Bill", "n|Bill B-9", "s|Xero Invoice"}));
}

// ---- a second run --------------------------------------------------------------------------

TEST_F(XeroWriters, ASecondRunOverTheSameListsInsertsNothing) {
    // The order matters: contacts before invoices and employees before pay runs, as the later
    // writers look up rows of the earlier ones. A failed ASSERT leaves only this lambda, so the
    // counts below are still checked.
    const auto run_all = [&] {
        ASSERT_TRUE(sync_xero_contacts(db(), contacts(kContacts), kBusiness, clock_));
        ASSERT_TRUE(sync_xero_contacts(db(), contacts(kInvoiceContacts), kBusiness, clock_));
        ASSERT_TRUE(sync_xero_invoices(db(), invoices(kInvoices), kBusiness, clock_));
        ASSERT_TRUE(sync_xero_employees(db(), employees(kEmployees), kBusiness, clock_));
        ASSERT_TRUE(sync_xero_pay_runs(db(), pay_runs(kPayRuns), kBusiness, clock_));
        ASSERT_TRUE(sync_xero_bank_accounts(db(), accounts(kAccounts), kBusiness, {}, clock_));
    };
    run_all();
    const std::string first = table_counts();
    // The two contact lists add up to 2 + 1 customers and 3 + 1 vendors, since the second list
    // does not remove the first. The rest are five transactions, four employees, three runs with
    // three line items, and two bank accounts.
    EXPECT_EQ(first, "3 4 5 4 3 3 2");
    run_all();
    EXPECT_EQ(table_counts(), first);
    // The log is the one table that grows on a repeat: six syncs in each of two runs.
    EXPECT_EQ(one("SELECT COUNT(*) FROM xero_sync_log"), "12");
}

}  // namespace
}  // namespace vantrel
