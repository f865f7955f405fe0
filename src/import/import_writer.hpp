#pragma once
// The writing of one run: each row read becomes a transaction, its customer found or created, or
// is counted with why it is left out; at the end the customers' figures are stored and the result
// says which columns the rows left out point to.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/connection.hpp"
#include "import/document_lines.hpp"
#include "import/file_shape.hpp"
#include "import/row_reading.hpp"
#include "records/import_records.hpp"

namespace vantrel::import {

// Known customers by lower-cased name; a later row of the same name wins.
using CustomerIndex = std::unordered_map<std::string, std::string>;

std::expected<CustomerIndex, std::string> known_customers(Connection& conn);

// Writes the rows of one run: customers matched or created, transactions inserted, customers'
// totals kept up, and the rows left out counted with their reasons.
class ImportWriter {
public:
    static std::expected<ImportWriter, std::string> prepare(Connection& conn, const std::string& import_id,
                                                            const std::string& now, CustomerIndex customers,
                                                            std::vector<UnreadColumn> figure_columns);

    // Writes the row's transaction, or counts why it is left out. `document_line`: the row is a
    // line of a document already counted, whether it repeats the document's money, splits it or
    // carries none (an order's item line under its total); a reason of the row's own comes first.
    std::expected<void, std::string> take(const RowValues& row, bool document_line);

    // The lines of nothing but separators, which are no rows.
    std::size_t blank_rows() const { return blank_rows_; }

    // Stores the figures of every customer the run gave a transaction, counted as its rows were
    // written on top of those of its earlier rows, by the rule the accounting syncs follow: its
    // lifetime value is its income, so a supplier paid or a refund adds nothing; its count and
    // first and last dates cover every row.
    // The column of document numbers is named where the lines left out repeat it: their documents
    // told apart by it, or by the file's structure with each line repeating it.
    std::expected<ImportResult, std::string> finish(const std::vector<std::string>& columns, const RoleColumns& roles,
                                                    const DocumentLines& lines, const std::optional<MoneyMarker>& marker);

private:
    // A column that holds a figure on the rows without an amount, and how many rows stored it
    // holds one on.
    struct FigureColumn {
        UnreadColumn column;
        std::size_t on_stored = 0;
    };

    // A customer's figures: those of its rows before the run, and of the rows the run wrote.
    struct Figures {
        std::int64_t count = 0;
        // Added in the order the rows stand, from 0, as SQLite's SUM adds them.
        double income = 0.0;
        std::optional<std::string> first, last;
        // Some earlier row's date is not text, and SQLite orders values of other types apart:
        // SQLite recounts this one.
        bool recount = false;
    };

    // The figures of a customer's rows so far; its rows that hold a date other than text are
    // counted apart.
    static constexpr std::string_view kEarlierFiguresSql =
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN type = 'income' THEN amount END), 0.0), "
        "MIN(CASE WHEN typeof(date) = 'text' THEN date END), MAX(CASE WHEN typeof(date) = 'text' THEN date END), "
        "COUNT(CASE WHEN typeof(date) <> 'text' THEN 1 END) FROM transactions WHERE customer_id = ?1";

    struct Statements {
        Statement insert_customer, insert_transaction, earlier_figures;
    };

    ImportWriter(Connection& conn, const std::string& import_id, const std::string& now, CustomerIndex customers,
                 Statements statements, std::vector<UnreadColumn> figure_columns);

    std::expected<void, std::string> write(const std::string& date, double amount, const RowValues& row);

    // Adds a row to its customer's figures; the first row of a customer the run did not create
    // starts from those of the customer's earlier rows.
    std::expected<void, std::string> count(const std::string& customer, const std::string& date, bool income,
                                           double amount);

    // The customer a row names: found by lower-cased name, else created; none for no name.
    std::expected<std::optional<std::string>, std::string> customer_of(const std::string* cell);

    Connection& conn_;
    std::string import_id_, now_;
    CustomerIndex customers_;
    Statement insert_customer_, insert_transaction_, earlier_figures_;
    // The customers this run created or gave a transaction, by id.
    std::unordered_map<std::string, Figures> figures_;
    std::vector<FigureColumn> figure_columns_;
    // Whether the refund column took from any row's amount.
    bool refund_read_ = false;
    std::size_t blank_rows_ = 0;
    ImportResult result_;
};

}  // namespace vantrel::import
