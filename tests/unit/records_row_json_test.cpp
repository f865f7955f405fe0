// Rows written straight to reply text must be the very bytes, and fail with the very errors, of
// reading them into records and writing those; and the statements derived from a declaration
// must touch exactly the columns they say.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "database/connection.hpp"
#include "database/open.hpp"
#include "records/record_queries.hpp"
#include "records/business_records.hpp"
#include "records/row_json.hpp"
#include "records/row_mapping.hpp"
#include "records/workforce.hpp"

namespace vantrel {
namespace {

class RowJson : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = open_database_connection(":memory:");
        ASSERT_TRUE(opened) << opened.error().chain();
        db_.emplace(std::move(*opened));
    }

    void exec(const std::string& sql) {
        auto guard = db_->lock();
        ASSERT_TRUE(guard);
        auto r = (*guard)->execute_batch(sql);
        ASSERT_TRUE(r) << r.error().text();
    }

    // The rows of `table` both ways: through records, and written straight from the statement.
    template <class R>
    std::pair<std::string, std::string> both_ways(const std::string& table, std::size_t expected_rows = 0) {
        auto guard = db_->lock();
        const std::string sql = select_from<R>(table) + " ORDER BY rowid";
        auto records = (*guard)->query_map(sql, record_from_row<R>);
        std::string via_records = records ? ipc::write_reply(*records) : "error: " + records.error().text();
        auto st = (*guard)->prepare(sql);
        if (!st) return {via_records, "error: " + st.error().text()};
        auto written = collect_json<R>(*st, expected_rows);
        std::string straight = written ? written->text : "error: " + written.error().text();
        return {via_records, straight};
    }

    std::optional<DatabaseConnection> db_;
};

TEST_F(RowJson, SameBytesAsWritingTheRecords) {
    exec(R"sql(
        INSERT INTO transactions (id, date, type, category, amount, description, created_at) VALUES
          ('t1', '2024-01-02', 'income', NULL, 1500, 'plain', 'c'),
          ('t2', '2024-01-03', 'expense', 'Café ☕', -0.1, 'quote " backslash \ tab	nl
end', 'c'),
          ('t3', '2024-01-04', 'x', '', 1e-7, char(1, 31, 127, 0x2028), 'c'),
          ('t4', '2024-01-05', 'x', 'big', 12345678901234567, NULL, 'c'),
          ('t5', '2024-01-06', 'x', CAST(x'416e6e75616c20ff2022666565732220c3a92061' AS TEXT), -1e21, 'Payment "INV-00042" monthly', 'c');
        INSERT INTO bank_accounts (id, account_name, currency, is_primary, is_active, source, created_at, updated_at)
          VALUES ('a1', 'Ops', 'AUD', 1, 0, 'manual', 'c', 'u'), ('a2', 'Tax', 'NZD', 7, 1, 'xero', 'c', 'u');
        INSERT INTO customers (id, name, lifetime_value, transaction_count, status, created_at, updated_at)
          VALUES ('c1', 'Jo', 7, 2147483647, 'active', 'c', 'u');
    )sql");
    for (auto [records, straight] : {both_ways<Transaction>("transactions", 5), both_ways<BankAccount>("bank_accounts"),
                                     both_ways<Customer>("customers", 100000), both_ways<Vendor>("vendors", 10)}) {
        EXPECT_NE(records.rfind("error", 0), 0u) << records;
        EXPECT_EQ(straight, records);
    }
    EXPECT_EQ(both_ways<Vendor>("vendors").second, "[]");
}

TEST_F(RowJson, FailsWithTheRowReadersFirstError) {
    const struct {
        const char* rows;
        const char* error;
    } cases[] = {
        {"INSERT INTO customers (id, name, lifetime_value, status, created_at, updated_at) "
         "VALUES ('c1', 'a', NULL, 's', 'c', 'u')",
         "Invalid column type Null at index: 7, name: lifetime_value"},
        // The first bad column of the row is the one reported, not a later one.
        {"INSERT INTO customers (id, name, email, transaction_count, status, created_at, updated_at) "
         "VALUES ('c1', 'a', x'00', 1.5, NULL, 'c', 'u')",
         "Invalid column type Blob at index: 2, name: email"},
        {"INSERT INTO customers (id, name, lifetime_value, status, created_at, updated_at) "
         "VALUES ('c1', 'a', 'seven', 's', 'c', 'u')",
         "Invalid column type Text at index: 7, name: lifetime_value"},
        {"INSERT INTO customers (id, name, transaction_count, status, created_at, updated_at) "
         "VALUES ('c1', 'a', 3000000000, 's', 'c', 'u')",
         "Integer 3000000000 out of range at index 8"},
        // A good row first: the bad second row still fails the whole list.
        {"INSERT INTO customers (id, name, status, created_at, updated_at) VALUES ('c1', 'a', 's', 'c', 'u'), "
         "('c2', x'07', 's', 'c', 'u')",
         "Invalid column type Blob at index: 1, name: name"},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM customers");
        exec(c.rows);
        auto [records, straight] = both_ways<Customer>("customers");
        EXPECT_EQ(records, std::string("error: ") + c.error) << c.rows;
        EXPECT_EQ(straight, records) << c.rows;
    }
}

TEST_F(RowJson, InsertAndUpdateTouchOnlyTheirColumns) {
    auto guard = db_->lock();
    Connection& conn = guard->connection();
    BankAccount account{.id = "a1", .account_name = "Ops", .currency = "AUD", .is_primary = true,
                        .source = "manual", .created_at = "c", .updated_at = "u"};
    // Left out, `xero_account_id` keeps its default; given as empty, `bank_name` is stored as NULL.
    ASSERT_TRUE(insert_record(conn, "bank_accounts", account, {"xero_account_id"}));
    EXPECT_EQ(conn.query_value<std::int64_t>("SELECT is_primary FROM bank_accounts"), 1);
    EXPECT_EQ(conn.query_value<std::int64_t>("SELECT bank_name IS NULL FROM bank_accounts"), 1);
    EXPECT_THROW(insert_record(conn, "bank_accounts", account, {"no_such_field"}), std::logic_error);

    UpdateBankAccountInput changes{.id = "a1", .bank_name = "Westpac", .is_primary = false};
    ASSERT_TRUE(update_given_fields(conn, "bank_accounts", changes, "later"));
    auto row = conn.query_row(select_from<BankAccount>("bank_accounts"), record_from_row<BankAccount>);
    ASSERT_TRUE(row) << row.error().text();
    EXPECT_EQ(row->bank_name, "Westpac");
    EXPECT_FALSE(row->is_primary);
    EXPECT_EQ(row->account_name, "Ops");  // not given: kept
    EXPECT_EQ(row->updated_at, "later");

    // A value that would change which row is written is only ever bound, never part of the SQL.
    changes = {.id = "a1' OR '1'='1", .account_name = "x'); DROP TABLE bank_accounts; --"};
    ASSERT_TRUE(update_given_fields(conn, "bank_accounts", changes, "later"));
    EXPECT_EQ(conn.query_value<std::string>("SELECT account_name FROM bank_accounts"), "Ops");
}

}  // namespace
}  // namespace vantrel
