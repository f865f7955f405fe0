#pragma once
// Exports that write one document over several rows: an accounting package's receipts as a
// header line and its allocation lines, each with the receipt's reference, date and amount; an
// invoice export as one row per line with the invoice's total on every line. Stored row by row,
// each document's money would count once per line. The rows are told apart by what the file
// gives: a column whose header names a document's number, and lines of one document that stand
// together and repeat its date and amount. Where the lines of a document carry amounts of their
// own (line totals), every line is money and every line is stored.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::import {

// How strongly a header names the column of a document's number: 0 for not at all; an invoice,
// receipt, bill or document number ("Invoice Number", "*InvoiceNumber", "Receipt No", "Invoice #",
// "Invoice Reference") over an order's or purchase's ("Order ID") or an accounting package's own
// number of each entry ("ID No."). A plain reference ("Reference", "Ref"), a transaction's id and
// a customer's, account's or payee's reference name no document: 0.
int document_reference_rank(std::string_view header);

// The column holding the documents' numbers: the best ranked header, the leftmost of equals, of
// the columns the mapping does not read as a date, an amount, a customer, a category or a payment
// status. None when no header names one.
std::optional<std::size_t> document_reference_column(const std::vector<std::string>& columns,
                                                     const std::map<std::string, std::string>& mapping);

// Whether a header is a plain reference or number ("Reference", "Ref", "No."), whose cells may
// still show it holds documents' numbers.
bool plain_reference(std::string_view header);

// The number a reference cell gives its document, trimmed; none for a cell without a digit: a
// word ("Rent", "Catering") refers to no one document.
std::optional<std::string_view> document_number(std::string_view cell);

// Finds, row by row, the documents written over several rows and the total each is stored with.
// A document is a run of adjacent rows with the same number and the same date (an invoice and its
// payment on another day are two). Of the rows of a run that would be stored, the first stands
// for the document and the others are its lines, left out:
// - where the amount column holds each line's own money (its header names a line, an item or a
//   unit: "Line Amount", "Item Total"), the document's total is the sum of its lines, even of two
//   equal ones;
// - otherwise, where the first row's amount is the sum of the others' (a receipt's header line
//   over its allocation lines, with their tax where a tax column stands beside) or every row repeats the same amount (an invoice's total on each of
//   its lines), the first row's amount is the total;
// - otherwise the lines carry money of their own and the total is their sum, with their tax.
// A run with money both ways (a sale and its fee) is no document: each of its rows is its own.
// Rows of a run left out for a reason of their own neither count for the document nor end it.
// Holds one bit a row, the rows of the current run and one total a document.
class DocumentLines {
public:
    // `line_amounts`: the amount column holds each line's own money.
    DocumentLines() = default;
    explicit DocumentLines(bool line_amounts) : line_amounts_(line_amounts) {}
    // The next row, every row once in file order: its document number (none without one), its date
    // cell's text and its amount, and whether it would be stored.
    // `tax`: the row's figure in a tax amount column beside the amount, 0 without one.
    void observe(std::optional<std::string_view> number, std::string_view date, double amount, bool stored,
                 double tax = 0.0);
    // After the last row.
    void finish();
    // Whether row `index` (from 0) is a line of a document already counted.
    bool repeats(std::size_t index) const { return index < repeat_.size() && repeat_[index]; }
    // The total row `index` is stored with, where it stands for a document whose total is not its
    // own amount.
    std::optional<double> total(std::size_t index) const;

private:
    void close_run();

    bool line_amounts_ = false;
    std::vector<bool> repeat_;
    // Rows that stand for a document, in row order, with the document's total.
    std::vector<std::pair<std::size_t, double>> totals_;
    // The run of rows sharing `number_` and `date_`: its stored rows and their amounts.
    std::string number_, date_;
    bool in_run_ = false;
    std::vector<std::pair<std::size_t, double>> run_;
    // The tax of the run's first stored row, and of those after it.
    double first_tax_ = 0.0, run_tax_ = 0.0;
};

}  // namespace vantrel::import
