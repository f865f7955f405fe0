#pragma once
// Records of data imports as the page receives them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel {

// One stored import (table `imports`). The column `column_names` holds the header texts as a JSON
// array; the row mapping parses it, and text that is not an array of strings reads as empty.
struct ImportRecord {
    std::string id;
    std::string filename;
    std::string upload_date;
    std::int32_t row_count = 0;
    std::vector<std::string> column_names;
};
VANTREL_RECORD(ImportRecord, VANTREL_FIELD(id), VANTREL_FIELD(filename), VANTREL_FIELD(upload_date),
               VANTREL_FIELD(row_count), VANTREL_FIELD(column_names));

// One import with its first rows (at most five).
struct ImportPreview {
    std::string id;
    std::string filename;
    std::string upload_date;
    std::int32_t row_count = 0;
    std::vector<std::string> column_names;
    std::vector<std::vector<std::string>> sample_rows;
    bool normalized = false;
    // The columns (from 0) of a workbook that hold date cells: their text is a serial day number,
    // which the page shows as the date the sheet shows.
    std::vector<std::int32_t> date_columns;
    // The workbook sheet the rows were read from (none for a CSV file), and how many later sheets
    // of the workbook hold rows that were not read.
    std::optional<std::string> sheet;
    std::int32_t other_sheets_with_rows = 0;
};
VANTREL_RECORD(ImportPreview, VANTREL_FIELD(id), VANTREL_FIELD(filename), VANTREL_FIELD(upload_date),
               VANTREL_FIELD(row_count), VANTREL_FIELD(column_names), VANTREL_FIELD(sample_rows),
               VANTREL_FIELD(normalized), VANTREL_FIELD(date_columns), VANTREL_FIELD(sheet),
               VANTREL_FIELD(other_sheets_with_rows));

// What a normalisation made, and what it left out and why.
struct ImportResult {
    std::int32_t transactions_created = 0;
    std::int32_t customers_created = 0;
    std::string import_id;
    // Rows not imported because the column mapped as the date holds no date there.
    std::int32_t undated_rows = 0;
    // Always 0: every row of a file is its own transaction, however much it looks like another
    // (a refund after a sale, two equal purchases on one day). Kept so the reply keeps its shape.
    std::int32_t duplicate_rows = 0;
    // Up to three of those date cells' texts, trimmed, each once, in row order.
    std::vector<std::string> undated_examples;
    // Rows not imported because their amount cell is empty or holds no amount.
    std::int32_t no_amount_rows = 0;
    // Up to three of the amount cells that hold no amount, trimmed, each once, in row order
    // (empty cells are counted, not listed).
    std::vector<std::string> no_amount_examples;
    // Rows not imported because more than one of the columns mapped as the amount is filled.
    std::int32_t multiple_amount_rows = 0;
    // Up to three of the rows left out for each reason, each once, in row order, with their cells
    // as stored: the owner finds them in the file by what they hold.
    std::vector<std::vector<std::string>> undated_example_rows;
    std::vector<std::vector<std::string>> no_amount_example_rows;
    std::vector<std::vector<std::string>> multiple_amount_example_rows;
    // Always empty: a row whose amount is 0 is left out and counted (`zero_amount_rows`), so no run
    // stores only zeros any more. Kept so the reply keeps its shape.
    std::vector<std::string> zero_amount_columns;
    // Rows not imported because the column mapped as the payment status says the payment did not
    // happen (failed, declined, voided, cancelled), with up to three of them as stored.
    std::int32_t failed_payment_rows = 0;
    std::vector<std::vector<std::string>> failed_payment_example_rows;
    // Rows not imported because their amount is exactly 0: they move no money.
    std::int32_t zero_amount_rows = 0;
    std::vector<std::vector<std::string>> zero_amount_example_rows;
    // Rows not imported because they are lines of a document already counted: rows under one
    // document number and date, or rows the file's structure sets under a document's head row (an
    // allocation line, an order's item line), whose document is stored once, on its first row.
    // The column of document numbers the lines repeat, when they were left out; none where the
    // file's structure alone told the documents apart.
    std::int32_t document_line_rows = 0;
    std::vector<std::vector<std::string>> document_line_example_rows;
    std::optional<std::string> document_column;
    // A column no role reads that holds a figure on the rows left out for no amount (or an amount
    // of 0) and hardly ever on the rows stored: where the money of those rows is. Of several, the
    // one with a figure on most of them, then the one whose figures are larger (the money, not its
    // fee). How many of those rows it holds a figure on.
    std::optional<std::string> figure_column;
    std::int32_t figure_rows = 0;
    // Rows not imported because a column of the file marks them as moving no money (a
    // balance-impact column's memos: an invoice sent, an authorisation; a running balance left
    // without a figure), with up to three of them as stored.
    std::int32_t no_money_rows = 0;
    std::vector<std::vector<std::string>> no_money_example_rows;
    // The column that marks them, when it left rows out.
    std::optional<std::string> no_money_column;
    // Rows not imported because the sale was refunded in full (its payment status says refunded,
    // or the refund beside its amount is all of it), with up to three of them as stored.
    std::int32_t refunded_rows = 0;
    std::vector<std::vector<std::string>> refunded_example_rows;
    // The column read as the money each sale gave back, when it took from any row: a sale is
    // stored net of its refund there, and one refunded in full is left out.
    std::optional<std::string> refund_column;
    // How the dates were read where none of them has a day or month part above 12, so the order
    // came from their sequence: "day_first" or "month_first"; none where a part told it.
    std::optional<std::string> date_order;
};
VANTREL_RECORD(ImportResult, VANTREL_FIELD(transactions_created), VANTREL_FIELD(customers_created),
               VANTREL_FIELD(import_id), VANTREL_FIELD(undated_rows), VANTREL_FIELD(duplicate_rows),
               VANTREL_FIELD(undated_examples), VANTREL_FIELD(no_amount_rows), VANTREL_FIELD(no_amount_examples),
               VANTREL_FIELD(multiple_amount_rows), VANTREL_FIELD(undated_example_rows),
               VANTREL_FIELD(no_amount_example_rows), VANTREL_FIELD(multiple_amount_example_rows),
               VANTREL_FIELD(zero_amount_columns), VANTREL_FIELD(failed_payment_rows),
               VANTREL_FIELD(failed_payment_example_rows), VANTREL_FIELD(zero_amount_rows),
               VANTREL_FIELD(zero_amount_example_rows), VANTREL_FIELD(document_line_rows),
               VANTREL_FIELD(document_line_example_rows), VANTREL_FIELD(document_column),
               VANTREL_FIELD(figure_column), VANTREL_FIELD(figure_rows), VANTREL_FIELD(no_money_rows),
               VANTREL_FIELD(no_money_example_rows), VANTREL_FIELD(no_money_column), VANTREL_FIELD(refunded_rows),
               VANTREL_FIELD(refunded_example_rows), VANTREL_FIELD(refund_column),
               VANTREL_FIELD(date_order));

// The guessed role of one column of an import; confidence 1.0 for a remembered mapping.
struct ColumnDetection {
    std::string column_name;
    std::string detected_role;
    double confidence = 0.0;
    std::vector<std::string> sample_values;
    // For each of the import's first five rows (the preview's), the date normalisation would store
    // from this column's cell were the column mapped as the date; none where it holds no date.
    std::vector<std::optional<std::string>> sample_dates;
    // The role is the one the owner chose for the same column names before, not a guess.
    bool remembered = false;
};
VANTREL_RECORD(ColumnDetection, VANTREL_FIELD(column_name), VANTREL_FIELD(detected_role),
               VANTREL_FIELD(confidence), VANTREL_FIELD(sample_values), VANTREL_FIELD(sample_dates),
               VANTREL_FIELD(remembered));

}  // namespace vantrel
