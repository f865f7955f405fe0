// Records read from the real schema through their one declaration: every record's columns exist
// in its table, flags come back as true/false, NULLs as absent, stored lists as lists.

#include <gtest/gtest.h>

#include <string>

#include "database/open.hpp"
#include "ipc/record.hpp"
#include "records/business_records.hpp"
#include "records/compliance.hpp"
#include "records/conversation_records.hpp"
#include "records/import_records.hpp"
#include "records/row_mapping.hpp"
#include "records/workforce.hpp"

namespace vantrel {
namespace {

// Every test starts from its own in-memory database, so rows inserted by one test are not seen by
// another. Opening the connection also creates the tables and seeds some rows, which the tests
// rely on without creating anything themselves.
class RowMapping : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the helpers may dereference
    // `db_` without checking it.
    void SetUp() override {
        auto opened = open_database_connection(":memory:");
        ASSERT_TRUE(opened) << opened.error().chain();
        db_.emplace(std::move(*opened));
        // This guard goes out of scope when SetUp returns, so the helpers can take the lock again.
        auto guard = db_->lock();
        ASSERT_TRUE(guard);
    }

    // An ASSERT here returns only from exec, not from the test that called it: a bad statement is
    // recorded as a failure and the test carries on.
    void exec(const std::string& sql) {
        auto guard = db_->lock();
        ASSERT_TRUE(guard);
        auto r = (*guard)->execute_batch(sql);
        ASSERT_TRUE(r) << r.error().text();
    }

    // Reads the whole table as records of type R. Both the column list and the row reader come
    // from R, which keeps them in step. Rowid order returns rows in the order these tests insert
    // them, so results can be compared with a fixed text.
    template <class R>
    DbResult<std::vector<R>> all(const std::string& table, const std::string& order = "rowid") {
        auto guard = db_->lock();
        return (*guard)->query_map("SELECT " + select_columns<R>() + " FROM " + table + " ORDER BY " + order,
                                   record_from_row<R>);
    }

    // A failed query becomes text too, so a comparison with the expected JSON prints the database
    // error instead of reading a result that isn't there.
    template <class R>
    std::string all_json(const std::string& table) {
        auto rows = all<R>(table);
        if (!rows) return "error: " + rows.error().text();
        return ipc::write_reply(*rows);
    }

    // Empty until SetUp moves the opened connection in.
    std::optional<DatabaseConnection> db_;
};

// Only prepares the SELECT and never steps it. SQLite resolves column names while preparing, so a
// wrong name shows up even when the table is empty, and its error text is returned to be printed
// by the failing comparison.
template <class R>
std::string prepare_text(DatabaseConnection& db, const std::string& table) {
    auto guard = db.lock();
    auto st = (*guard)->prepare("SELECT " + select_columns<R>() + " FROM " + table);
    return st ? "ok" : st.error().text();
}

// A record key that is not a column of its table would only show at run time, in one query.
TEST_F(RowMapping, EveryTableRecordNamesColumnsOfItsTable) {
    DatabaseConnection& db = *db_;
    EXPECT_EQ(prepare_text<Business>(db, "business"), "ok");
    EXPECT_EQ(prepare_text<Customer>(db, "customers"), "ok");
    EXPECT_EQ(prepare_text<Vendor>(db, "vendors"), "ok");
    EXPECT_EQ(prepare_text<Transaction>(db, "transactions"), "ok");
    EXPECT_EQ(prepare_text<BankAccount>(db, "bank_accounts"), "ok");
    EXPECT_EQ(prepare_text<DataSource>(db, "data_sources"), "ok");
    EXPECT_EQ(prepare_text<HealthScore>(db, "health_scores"), "ok");
    EXPECT_EQ(prepare_text<KpiSnapshot>(db, "kpi_snapshots"), "ok");
    EXPECT_EQ(prepare_text<Employee>(db, "employees"), "ok");
    EXPECT_EQ(prepare_text<PayrollRun>(db, "payroll_runs"), "ok");
    EXPECT_EQ(prepare_text<PayrollLineItem>(db, "payroll_line_items"), "ok");
    EXPECT_EQ(prepare_text<LaborCostCalculation>(db, "labor_cost_calculations"), "ok");
    EXPECT_EQ(prepare_text<ImportRecord>(db, "imports"), "ok");
    EXPECT_EQ(prepare_text<ComplianceDocument>(db, "compliance_documents"), "ok");
    EXPECT_EQ(prepare_text<ComplianceCategory>(db, "compliance_categories"), "ok");
    EXPECT_EQ(prepare_text<Conversation>(db, "conversations"), "ok");
    EXPECT_EQ(prepare_text<Message>(db, "messages"), "ok");
    // Preparing would succeed with the columns in any order, so the exact text is compared here to
    // fix the order as well.
    EXPECT_EQ(select_columns<Transaction>(),
              "id, date, type, category, amount, description, customer_id, job_id, source_id, metadata_json, "
              "payment_status, import_id, created_at");
    // The chat message a stored message holds gives its columns in its place.
    EXPECT_EQ(select_columns<Message>(), "id, conversation_id, role, content, metadata_json, created_at");
}

TEST_F(RowMapping, FlagsNullsAndNumbersComeBackInTheirJsonForms) {
    exec("INSERT INTO bank_accounts (id, account_name, is_primary, is_active, created_at, updated_at) "
         "VALUES ('a1', 'Everyday', 1, 0, 't', 't')");
    // The stored 1 and 0 must come out as true and false. The insert leaves out currency, balance
    // and source, so their values are the table's defaults, while omitted columns without a
    // default read as null. The balance is written as 0.0 because it is a floating-point field;
    // integer fields such as `file_size` below have no decimal point.
    EXPECT_EQ(all_json<BankAccount>("bank_accounts"),
              R"([{"id":"a1","account_name":"Everyday","bank_name":null,"account_number_last4":null,)"
              R"("account_type":null,"currency":"AUD","current_balance":0.0,"is_primary":true,"is_active":false,)"
              R"("xero_account_id":null,"source":"manual","created_at":"t","updated_at":"t"}])");

    exec("INSERT INTO business (id, name, created_at, updated_at) VALUES ('b1', 'Acme', 't', 't');"
         "INSERT INTO compliance_documents (id, user_id, name, category, file_size, created_at, updated_at) "
         "VALUES ('d1', 'b1', 'Card', 'licences', 2500000, 't', 't')");
    // `reminder_days` stays one comma-separated string; it is not turned into a list as
    // `column_names` is in the imports test.
    EXPECT_EQ(all_json<ComplianceDocument>("compliance_documents"),
              R"([{"id":"d1","user_id":"b1","name":"Card","category":"licences","subcategory":null,)"
              R"("issuing_authority":null,"document_number":null,"holder_name":null,"issue_date":null,)"
              R"("expiry_date":null,"status":"valid","file_path":null,"file_name":null,"file_size":2500000,)"
              R"("file_type":null,"notes":null,"reminder_days":"90,30,14,7","created_at":"t","updated_at":"t"}])");
    // The table's own defaults fill what the row left out.
    EXPECT_EQ(all_json<Business>("business"),
              R"([{"id":"b1","name":"Acme","industry":null,"employees":null,"annual_revenue":null,)"
              R"("founded_date":null,"business_model":null,"country":"AU","business_type":null,)"
              R"("fair_work_award":null,"created_at":"t","updated_at":"t"}])");

    // Seeded categories are not custom; a user's category is.
    exec("INSERT INTO compliance_categories (id, category, subcategory, is_custom, created_at) "
         "VALUES ('zz_custom', 'Mine', 'Own', 1, 't')");
    // Seeded rows went in when the database was opened, so in rowid order they come first and the
    // custom row comes last.
    auto categories = all<ComplianceCategory>("compliance_categories");
    ASSERT_TRUE(categories) << categories.error().text();
    // With at least two rows, front and back are different records.
    ASSERT_GE(categories->size(), 2u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // id begins with `cat_`.
    EXPECT_EQ(categories->front().id.rfind("cat_", 0), 0u);
    EXPECT_FALSE(categories->front().is_custom);
    EXPECT_TRUE(categories->back().is_custom);
    EXPECT_EQ(categories->back().typical_validity_months, std::nullopt);
}

TEST_F(RowMapping, StoredListsParseOrReadAsEmpty) {
    // The three rows cover a proper list of strings, text that is not JSON, and valid JSON whose
    // items are numbers. The last two read as an empty list and do not fail the query. `raw_data`
    // is stored but is no part of the record, so it is missing from the expected JSON.
    exec(R"(INSERT INTO imports (id, filename, upload_date, row_count, column_names, raw_data, created_at) VALUES
            ('i1', 'a.csv', 'u', 2, '["Date","Amount"]', '[]', 't1'),
            ('i2', 'b.csv', 'u', 0, 'Date,Amount', '[]', 't2'),
            ('i3', 'c.csv', 'u', 0, '[1,2]', '[]', 't3'))");
    EXPECT_EQ(all_json<ImportRecord>("imports"),
              R"([{"id":"i1","filename":"a.csv","upload_date":"u","row_count":2,"column_names":["Date","Amount"]},)"
              R"({"id":"i2","filename":"b.csv","upload_date":"u","row_count":0,"column_names":[]},)"
              R"({"id":"i3","filename":"c.csv","upload_date":"u","row_count":0,"column_names":[]}])");
    // Rows may differ in length: two cells and then one are kept as they are, without padding.
    EXPECT_EQ(parse_json_string_rows(R"([["a","b"],["c"]])"), (std::vector<std::vector<std::string>>{{"a", "b"}, {"c"}}));
    // One cell that is not a string empties the whole result, not just its row.
    EXPECT_TRUE(parse_json_string_rows("[[1]]").empty());
    EXPECT_TRUE(parse_json_string_list("").empty());
}

// The first row that does not fit its record fails the whole query with the row reader's text.
TEST_F(RowMapping, ANullInARequiredFieldFailsTheQuery) {
    // The table itself accepts the NULL status; it is the record that requires a value. The good
    // first row shows that no partial list is returned.
    exec("INSERT INTO customers (id, name, status, created_at, updated_at) VALUES ('c1', 'A', 'active', 't', 't');"
         "INSERT INTO customers (id, name, status, created_at, updated_at) VALUES ('c2', 'B', NULL, 't', 't')");
    auto rows = all<Customer>("customers");
    ASSERT_FALSE(rows);
    // The index counts from zero in the selected column list, so 9 is the tenth column.
    EXPECT_EQ(rows.error().text(), "Invalid column type Null at index: 9, name: status");
}

}  // namespace
}  // namespace vantrel
