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
#include <vector>

namespace vantrel::import {

// How strongly a header names the column of a document's number: 0 for not at all; an invoice,
// receipt or document number ("Invoice Number", "*InvoiceNumber", "Receipt No", "Invoice #") over
// an order's ("Order ID") over a plain reference ("Reference", "Ref"). A customer's, account's or
// payee's reference names a party, not a document: 0.
int document_reference_rank(std::string_view header);

// The column holding the documents' numbers: the best ranked header, the leftmost of equals, of
// the columns the mapping does not read as a date, an amount, a customer, a category or a payment
// status. None when no header names one.
std::optional<std::size_t> document_reference_column(const std::vector<std::string>& columns,
                                                     const std::map<std::string, std::string>& mapping);

// The number a reference cell gives its document, trimmed; none for a cell without a digit: a
// word ("Rent", "Catering") refers to no one document.
std::optional<std::string_view> document_number(std::string_view cell);

// Finds, row by row, the lines that repeat a document already counted. A document is a run of
// adjacent rows with the same number; when every row of it that would be stored has the same date
// and amount, the first is the document and the others repeat it. A run whose rows differ in date
// or amount is lines with money of their own: none of them repeats. Holds one bit a row.
class DocumentLines {
public:
    // The next row, every row once in file order: its document number (none without one), its date
    // cell's text and its amount, and whether it would be stored (a row that would not neither
    // counts for its document nor repeats it).
    void observe(std::optional<std::string_view> number, std::string_view date, double amount, bool stored);
    // After the last row.
    void finish();
    // Whether row `index` (from 0) repeats its document.
    bool repeats(std::size_t index) const { return index < repeat_.size() && repeat_[index]; }

private:
    void close_run();

    std::vector<bool> repeat_;
    // The run of rows sharing `number_`, from row `run_start_`.
    std::string number_;
    bool in_run_ = false;
    std::size_t run_start_ = 0;
    // The run's first row that would be stored, and whether every later one repeats it.
    bool counted_ = false;
    std::string date_;
    double amount_ = 0.0;
    bool alike_ = true;
};

}  // namespace vantrel::import
