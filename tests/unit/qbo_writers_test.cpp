/*
 * Feeds hand-built QuickBooks records to the writers and compares what lands in the test database,
 * read back as one pipe-joined string per row. Most entities have two forms: the full form takes a
 * business id and logs its batch in xero_sync_log, while the entity form takes only the records.
 * Both match on the QuickBooks id, inserting the first time and updating after that, so several
 * tests sync the same id twice and the order of the calls matters. Timestamps come from the
 * fixture's clock, which stands at the batch start unless a test moves it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qbo_test_support.hpp"
#include "quickbooks/writers.hpp"

namespace vantrel {
namespace {

using qbotest::kBatchStamp;
using Strings = std::vector<std::string>;

// GoogleTest builds a new fixture for each test and each parameter case, so rows and clock changes
// never carry over. The parameterised suites below derive from it to reach the same database and
// clock.
class QboWriters : public ::testing::Test {
protected:
    qbotest::Db t;
    DatabaseConnection& db() { return *t.db; }
    const Clock& clock() { return t.clock; }
    // Counts from the batch start, not from the current time, so a second call would not move the
    // clock further. With the batch at 2026-02-28T23:00:00 it gives 2026-03-01T23:00:00.
    void later() { t.clock.set(qbotest::batch_time() + std::chrono::hours(24)); }
};

TEST_F(QboWriters, CustomersInsertThenUpdateByTheirIdAlone) {
    // A manual row with the same name is never matched.
    t.exec("INSERT INTO customers (id, name, created_at, updated_at) VALUES ('m1', 'Acme', 'x', 'x')");
    auto c1 = qbotest::customer("1", "Acme", "a@acme.test");
    c1.primary_phone = qbotest::phone("0400");
    // The second customer is built from an id alone and shows the fallbacks: the name becomes
    // "Unknown", while e-mail and phone stay NULL.
    ASSERT_EQ(sync_qbo_customers(db(), "biz-1", {c1, qbotest::customer("2")}, clock()), 2u);
    EXPECT_EQ(t.rows("SELECT name, email, phone, qb_customer_id, source, status, lifetime_value, transaction_count, "
                     "created_at, updated_at FROM customers WHERE qb_customer_id IS NOT NULL ORDER BY qb_customer_id"),
              (Strings{"Acme|a@acme.test|0400|1|quickbooks|active|0|0|" + std::string(kBatchStamp) + "|" + kBatchStamp,
                       "Unknown|NULL|NULL|2|quickbooks|active|0|0|" + std::string(kBatchStamp) + "|" + kBatchStamp}));
    // The local id is kept so that the later check can prove the row was updated in place, not
    // deleted and inserted again.
    const auto ids = t.rows("SELECT id FROM customers WHERE qb_customer_id = '1'");

    // The name set locally, the removed e-mail and the totals: the update rewrites only its columns.
    t.exec("UPDATE customers SET name = 'Local', status = 'vip', lifetime_value = 5, source = 'x' "
           "WHERE qb_customer_id = '1'");
    later();
    // The same id twice in one batch returns 2, because the count is of records handled, not of
    // rows changed. The record has no name, e-mail or phone, so "Local" turns into "Unknown" and
    // the contact columns are cleared. Source is rewritten too, but status 'vip', the lifetime
    // value of 5 and created_at survive.
    ASSERT_EQ(sync_qbo_customers(db(), "biz-1", {qbotest::customer("1"), qbotest::customer("1")}, clock()), 2u);
    EXPECT_EQ(t.rows("SELECT id, name, email, phone, source, status, lifetime_value, created_at, updated_at "
                     "FROM customers WHERE qb_customer_id = '1'"),
              Strings{ids[0] + "|Unknown|NULL|NULL|quickbooks|vip|5|" + kBatchStamp + "|2026-03-01T23:00:00+00:00"});
    // The manual row plus QuickBooks ids 1 and 2; the repeated id added nothing.
    EXPECT_EQ(t.count("customers"), 3);
    // The insert above named no source, so 'manual' is supplied by the schema.
    EXPECT_EQ(t.rows("SELECT name, source FROM customers WHERE id = 'm1'"), Strings{"Acme|manual"});
}

TEST_F(QboWriters, VendorsKeepTheirTotalsAndListedTwiceCountTwice) {
    auto v = qbotest::vendor("7", "Supplies");
    v.primary_email_addr = QboEmailAddr{};  // an address object without an address
    // The first copy inserts and the second updates, giving a count of 2 but a single row.
    ASSERT_EQ(sync_qbo_vendors(db(), {v, v}, clock()), 2u);
    EXPECT_EQ(t.rows("SELECT vendor_name, email, phone, qb_vendor_id, source, total_spend, transaction_count, "
                     "outstanding_balance, created_at FROM vendors"),
              Strings{"Supplies|NULL|NULL|7|quickbooks|0|0|0|" + std::string(kBatchStamp)});
    EXPECT_EQ(t.count("xero_sync_log"), 0);  // the entity form logs nothing
}

// One set of optional inputs is used for both an invoice and a bill, and each expected string
// holds only the four columns that depend on them. The test adds the fixed columns around it.
struct DocumentCase {
    const char* name;
    std::optional<std::string> doc_number, txn_date;
    std::optional<double> total, balance;
    const char* invoice_row;  // date|amount|description|payment_status
    const char* bill_row;
};

// GoogleTest finds this overload by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class QboDocumentValues : public QboWriters, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(QboDocumentValues, InvoiceAndBillRows) {
    const auto& c = GetParam();
    QboInvoice inv{};
    // Invoice and bill share the id 17 on purpose. Both go into the transactions table, and the
    // prefixes inv_ and bill_ in qb_invoice_id keep them from overwriting each other.
    inv.id = "17";
    inv.doc_number = c.doc_number;
    inv.txn_date = c.txn_date;
    inv.total_amt = c.total;
    inv.balance = c.balance;
    QboBill bill{};
    bill.id = "17";
    bill.doc_number = c.doc_number;
    bill.txn_date = c.txn_date;
    bill.total_amt = c.total;
    bill.balance = c.balance;
    ASSERT_EQ(sync_qbo_transactions(db(), {inv}, {bill}, clock()), 2u);
    const std::string tail = std::string("|quickbooks|") + kBatchStamp;
    // Descending order on type puts income before expense, so the invoice row comes first.
    EXPECT_EQ(t.rows("SELECT qb_invoice_id, type, category, date, amount, description, payment_status, customer_id, "
                     "vendor_id, source, created_at FROM transactions ORDER BY type DESC"),
              (Strings{std::string("inv_17|income|sales|") + c.invoice_row + "|NULL|NULL" + tail,
                       std::string("bill_17|expense|bills|") + c.bill_row + "|NULL|NULL" + tail}));
}

// Payment status follows the balance alone: 0.01 is still AUTHORISED, while 0, -3 and a missing
// balance are PAID. A date that is present is stored as it came, even "not a date", and a missing
// total becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Table, QboDocumentValues,
    ::testing::Values(
        DocumentCase{"full", "A-1", "2025-07-01", 110.5, 0.01, "2025-07-01|110.5|Invoice A-1|AUTHORISED",
                     "2025-07-01|110.5|Bill A-1|AUTHORISED"},
        DocumentCase{"paid", "A-2", "not a date", 50, 0, "not a date|50|Invoice A-2|PAID", "not a date|50|Bill A-2|PAID"},
        DocumentCase{"negative balance", "A-3", "2025-07-02", 50, -3, "2025-07-02|50|Invoice A-3|PAID",
                     "2025-07-02|50|Bill A-3|PAID"},
        // No date: the UTC date of the batch start, the day before the local one.
        DocumentCase{"bare", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     "2026-02-28|0|QBO Invoice|PAID", "2026-02-28|0|QBO Bill|PAID"}));

TEST_F(QboWriters, DocumentsLinkTheirCustomerOrVendorAsItIsAtEachSync) {
    QboInvoice inv{};
    inv.id = "5";
    // References carry the QuickBooks id, whereas customer_id and vendor_id hold the local row id,
    // so a link needs the customer or vendor row to exist first.
    inv.customer_ref = qbotest::ref("c1");
    QboBill bill{};
    bill.id = "5";
    bill.vendor_ref = qbotest::ref("v1");
    QboBill unreferenced{};
    unreferenced.id = "6";
    // A reference object with nothing filled in counts as no reference: bill_6 stays unlinked in
    // every round.
    unreferenced.vendor_ref = QboRef{};
    const char* links = "SELECT qb_invoice_id, ifnull(customer_id, '-'), ifnull(vendor_id, '-') FROM transactions "
                        "ORDER BY qb_invoice_id";

    // Neither is written yet: no link, and the records are still written.
    ASSERT_EQ(sync_qbo_invoices(db(), "biz-1", {inv}, clock()), 1u);
    ASSERT_EQ(sync_qbo_bills(db(), "biz-1", {bill, unreferenced}, clock()), 2u);
    EXPECT_EQ(t.rows(links), (Strings{"bill_5|-|-", "bill_6|-|-", "inv_5|-|-"}));

    ASSERT_EQ(sync_qbo_customers(db(), {qbotest::customer("c1", "C")}, clock()), 1u);
    ASSERT_EQ(sync_qbo_vendors(db(), {qbotest::vendor("v1", "V")}, clock()), 1u);
    const auto customer_id = t.rows("SELECT id FROM customers")[0];
    const auto vendor_id = t.rows("SELECT id FROM vendors")[0];
    // Sending the same documents again picks up the links that could not be resolved the first
    // time.
    ASSERT_EQ(sync_qbo_transactions(db(), {inv}, {bill, unreferenced}, clock()), 3u);
    EXPECT_EQ(t.rows(links), (Strings{"bill_5|-|" + vendor_id, "bill_6|-|-", "inv_5|" + customer_id + "|-"}));

    // The reference has gone: the link is cleared.
    inv.customer_ref.reset();
    // An empty bill list leaves the stored bills alone, so bill_5 keeps its vendor.
    ASSERT_EQ(sync_qbo_transactions(db(), {inv}, {}, clock()), 1u);
    EXPECT_EQ(t.rows(links), (Strings{"bill_5|-|" + vendor_id, "bill_6|-|-", "inv_5|-|-"}));
    EXPECT_EQ(t.count("transactions"), 3);
}

TEST_F(QboWriters, EmployeesFullFormWritesDatesEntityFormLeavesThem) {
    QboEmployee e{};
    e.id = "e1";
    e.given_name = "Ann";
    e.hire_date = "2020-01-02";
    e.released_date = "2024-05-06";
    e.active = false;
    QboEmployee bare{};
    bare.id = "e2";
    const char* sql = "SELECT qb_employee_id, first_name, last_name, email, start_date, end_date, status, source "
                      "FROM employees ORDER BY qb_employee_id";

    // The entity form has to run first: e1 carries both dates, yet they stay NULL until the full
    // form writes them. A missing first name becomes "Unknown", but a missing last name becomes an
    // empty string, not NULL.
    ASSERT_EQ(sync_qbo_employees(db(), {e, bare}, clock()), 2u);
    EXPECT_EQ(t.rows(sql), (Strings{"e1|Ann||NULL|NULL|NULL|terminated|quickbooks",
                                    "e2|Unknown||NULL|NULL|NULL|active|quickbooks"}));

    ASSERT_EQ(sync_qbo_employees(db(), "biz-1", {e, bare}, clock()), 2u);
    EXPECT_EQ(t.rows(sql), (Strings{"e1|Ann||NULL|2020-01-02|2024-05-06|terminated|quickbooks",
                                    "e2|Unknown||NULL|NULL|NULL|active|quickbooks"}));

    // Status follows the active flag and not the end date: e1 turns active again while 2024-05-06
    // stays in end_date.
    e.active = true;
    e.family_name = "Lee";
    ASSERT_EQ(sync_qbo_employees(db(), {e}, clock()), 1u);
    EXPECT_EQ(t.rows(sql)[0], "e1|Ann|Lee|NULL|2020-01-02|2024-05-06|active|quickbooks");
}

struct PrimaryCase {
    const char* name;
    const char* before;  // SQL run first
    Strings primary;     // qb_account_id|is_primary after syncing a1, a2, a3
};

void PrintTo(const PrimaryCase& c, std::ostream* os) { *os << c.name; }

class QboPrimaryAccount : public QboWriters, public ::testing::WithParamInterface<PrimaryCase> {};

// Two things must hold for an account to become primary: no primary exists yet, and it is both new
// and first in the list. In "first exists", a1 is already stored with 0 and keeps it, and a2 is
// not promoted in its place although it is new.
TEST_P(QboPrimaryAccount, OnlyANewFirstAccountOfABatchWithoutPrimaryBecomesPrimary) {
    t.exec(GetParam().before);
    ASSERT_EQ(sync_qbo_bank_accounts(db(), "biz-1",
                                     {qbotest::account("a1"), qbotest::account("a2"), qbotest::account("a3")}, clock()),
              3u);
    // The filter drops the manual account of the "primary present" case, which has no QuickBooks
    // id.
    EXPECT_EQ(t.rows("SELECT qb_account_id, is_primary FROM bank_accounts WHERE qb_account_id IS NOT NULL "
                     "ORDER BY qb_account_id"),
              GetParam().primary);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QboPrimaryAccount,
    ::testing::Values(
        PrimaryCase{"empty", "SELECT 1", {"a1|1", "a2|0", "a3|0"}},
        PrimaryCase{"primary present",
                    "INSERT INTO bank_accounts (id, account_name, is_primary, created_at, updated_at) "
                    "VALUES ('m', 'Mine', 1, 'x', 'x')",
                    {"a1|0", "a2|0", "a3|0"}},
        PrimaryCase{"first exists",
                    "INSERT INTO bank_accounts (id, account_name, is_primary, qb_account_id, created_at, updated_at) "
                    "VALUES ('m', 'Old', 0, 'a1', 'x', 'x')",
                    {"a1|0", "a2|0", "a3|0"}}));

TEST_F(QboWriters, BankAccountDefaultsAndValues) {
    // This account's sub-type is what ends up in account_type, and its negative balance is stored
    // unchanged. The second account, built from its id alone, shows the fallbacks: "Bank Account",
    // BANK, AUD and 0.
    auto a = qbotest::account("a1", "Everyday");
    a.account_sub_type = "Checking";
    a.currency_ref = qbotest::ref("NZD");
    a.current_balance = -12.25;
    ASSERT_EQ(sync_qbo_bank_accounts(db(), {a, qbotest::account("a2")}, clock()), 2u);
    EXPECT_EQ(t.rows("SELECT account_name, account_type, currency, current_balance, is_active, source, bank_name "
                     "FROM bank_accounts ORDER BY qb_account_id"),
              (Strings{"Everyday|Checking|NZD|-12.25|1|quickbooks|NULL", "Bank Account|BANK|AUD|0|1|quickbooks|NULL"}));
}

TEST_F(QboWriters, FullFormLogsTheBatch) {
    t.clock.set(qbotest::batch_time());
    ASSERT_EQ(sync_qbo_vendors(db(), "biz-1", {qbotest::vendor("1"), qbotest::vendor("2")}, clock()), 2u);
    // An empty list still logs a completed batch, with 0 records.
    ASSERT_EQ(sync_qbo_bank_accounts(db(), "biz-1", {}, clock()), 0u);
    EXPECT_EQ(t.rows("SELECT business_id, entity_type, sync_status, source, records_synced, started_at, completed_at, "
                     "error_message FROM xero_sync_log ORDER BY id"),
              (Strings{std::string("biz-1|vendors|completed|quickbooks|2|") + kBatchStamp + "|" + kBatchStamp + "|NULL",
                       std::string("biz-1|bank_accounts|completed|quickbooks|0|") + kBatchStamp + "|" + kBatchStamp +
                           "|NULL"}));
}

// A record the database refuses stops the batch: the rows before it stay and the log row stays
// 'started'. RAISE(ROLLBACK) also makes SQLite drop any open transaction on its own.
class QboFailingRecord : public QboWriters, public ::testing::WithParamInterface<const char*> {};

TEST_P(QboFailingRecord, StopsKeepingEarlierRows) {
    // ABORT undoes only the refused insert, while ROLLBACK would also take back everything in an
    // open transaction. The same rows are expected for both, so c1, c2 and the log row must
    // already be committed when c3 fails; one transaction around the batch would lose them.
    t.exec(std::string("CREATE TRIGGER refuse BEFORE INSERT ON customers WHEN NEW.qb_customer_id = 'c3' "
                       "BEGIN SELECT RAISE(") + GetParam() + ", 'refused c3'); END");
    // c4 would pass the trigger, so its absence shows that the loop stops at c3 instead of
    // skipping it.
    const std::vector<QboCustomer> list{qbotest::customer("c1"), qbotest::customer("c2"), qbotest::customer("c3"),
                                        qbotest::customer("c4")};
    auto r = sync_qbo_customers(db(), "biz-1", list, clock());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "refused c3");
    EXPECT_EQ(t.rows("SELECT qb_customer_id FROM customers ORDER BY qb_customer_id"), (Strings{"c1", "c2"}));
    // The count and the completion time are filled in only when a batch finishes, so both are
    // still NULL here.
    EXPECT_EQ(t.rows("SELECT entity_type, sync_status, records_synced, completed_at FROM xero_sync_log"),
              Strings{"customers|started|NULL|NULL"});
}

// The values are pasted into the trigger's SQL, so each must be an action that RAISE accepts.
INSTANTIATE_TEST_SUITE_P(Raise, QboFailingRecord, ::testing::Values("ABORT", "ROLLBACK"));

TEST_F(QboWriters, PoisonedLockWritesNothing) {
    try {
        // The guard must be a named local: it is then destroyed while the exception unwinds, which
        // is what poisons the lock. The next writer reports this as an error result and does not
        // throw.
        auto guard = t.db->lock();
        throw std::runtime_error("dies holding the lock");
    } catch (const std::runtime_error&) {
    }
    auto r = sync_qbo_customers(db(), "biz-1", {qbotest::customer("1")}, clock());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Failed to lock database connection: ")) << r.error();
}

}  // namespace
}  // namespace vantrel
