#pragma once
// Exports that write one document over several rows: an accounting package's receipts as a
// head row and its allocation rows, an invoice export as one row per line with the invoice's
// total on every line, a shop's orders with the order's total on the first line only. Stored row
// by row, each document's money would count once per line. The rows are told apart by what the
// file gives:
// - its structure: groups of rows between empty rows, or a head row of one shape (a deposit
//   account, an order's total and status filled) followed by rows of another (an allocation
//   account and a tax code filled only there), the rows under a head repeating its date and
//   something that names the document (its number, its customer);
// - else a column of document numbers, lines of one document standing together under one number
//   and date.
// A document is stored once, on its first row: with the head row's amount where the lines split
// it or repeat it, with the sum of its lines where the amount column holds each line's own money.
// Rows that are not one document stay apart, equal or not.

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

// What the one amount column holds.
enum class LineMoney {
    // Each line's own money, as its header says ("Line Amount", "Item Total", "Lineitem price"): a
    // document's total is the sum of its lines, even of two equal ones.
    lines,
    // Any other header ("Amount", "Total", "Unit Price"): the file's figures decide, over the whole
    // file. Where every document of several rows repeats one figure or heads its lines with their
    // sum, the column holds the documents' totals, each taken once; where one holds lines of other
    // figures, it holds each line's money, and every document is the sum of its lines, equal lines
    // included.
    figures,
    // Several amount columns: each row's money is its own.
    whole,
};
LineMoney line_money(const std::vector<std::string>& header_words);

// What the document finder is told of one row.
struct DocumentRow {
    // The row's cells as stored (which of them are filled is the row's shape), and whether every
    // one is empty (white space only): a line between groups of rows.
    const std::vector<std::string>* cells = nullptr;
    bool blank = false;
    // Its document number (none without one) and its date cell's text, trimmed.
    std::optional<std::string_view> number;
    std::string_view date;
    // Its amount, signed as it would be stored, where its amount cell reads as one.
    std::optional<double> amount;
    // Whether the row would be stored on its own; whether it is left out only because its amount
    // cell is empty (a line under an order's total).
    bool stored = false;
    bool amountless = false;
    // The row's figure in a tax amount column beside the amount, 0 without one.
    double tax = 0.0;
};

// Columns whose cells say which rows head a document, as the file's shape suggests them: each is
// tried in turn over every row, and the first whose groups hold together is the file's structure.
struct DocumentShapes {
    // A column filled on each document's first row and empty on its other rows (a deposit
    // account, an order's total), in the order tried.
    std::vector<std::size_t> head_columns;
    // Empty rows stand between the file's rows: each group between them may be one document.
    bool blank_groups = false;
    // The columns that cannot tell one document from the next: the date and the amounts.
    std::vector<std::size_t> not_keys;
    // The column of the documents' numbers, where one is known, and whether they number receipts
    // (payments, whose rows under one number of other figures are payments of their own).
    std::optional<std::size_t> number_column;
    bool receipts = false;
    std::size_t columns = 0;
};

// Finds, row by row, the documents written over several rows and the total each is stored with.
//
// By structure: a group is a head row and the rows after it up to the next head or empty row. The
// file's structure holds when nearly every group fits it: each row under a head repeats the head's
// date, the rows under heads repeat the head's cell in a column that differs from one head to the
// next, and each group's money is one document's: its rows under the head all without an amount
// (an order's item lines), or with amounts that sum to the head's (allocation lines, with their tax
// where a tax column stands beside) or each repeat it, or, in a column of line money, go the head's
// way. Then every row under a head is a line of the head's document, left out, and the head is
// stored with its own amount, or with the sum of the document's lines and their tax where the
// column holds line money. A few groups that do not fit (at most one in fifty documents, none much
// longer than the file's groups) are judged on their own rather than unmaking the structure: a line
// without its head is left out; a group whose money is no one document's is still its head's
// document, stored as the column reads (the head's own amount, or the group's money where the
// column holds line money); under a head without an amount, in a column of line money, each line
// is its own row. A few documents of lines of their own money beside many whose lines add up to
// their head are such groups too: the column holds totals.
//
// Else by number: a run of adjacent rows with the same number and the same date (an invoice and
// its payment on another day are two). Of the rows of a run that would be stored, the first
// stands for the document and the others are its lines, left out, where the run is one document:
// its first row's amount is the sum of the others' (with their tax where a tax column stands
// beside) or every row repeats the same amount, and then the first row's amount is the total;
// or the amount column holds line money, and the total is the lines' sum with their tax. A run
// of other figures in a column of no line money is no one document: each of its rows is its own.
// A run with money both ways (a sale and its fee) is no document either.
//
// Rows left out for a reason of their own neither count for a document nor end it. Holds a few
// bits a row (for the number runs and each shape tried), and one total a document.
class DocumentLines {
public:
    DocumentLines() = default;
    DocumentLines(LineMoney money, DocumentShapes shapes);
    // The next row, every row once in file order.
    void observe(const DocumentRow& row);
    // After the last row.
    void finish();
    // Whether row `index` (from 0) is a line of a document already counted.
    bool repeats(std::size_t index) const { return index < repeat_.size() && repeat_[index]; }
    // The total row `index` is stored with, where it stands for a document whose total is not its
    // own amount.
    std::optional<double> total(std::size_t index) const;
    // Whether the documents were told apart by the file's structure rather than by their numbers.
    bool by_structure() const { return by_structure_; }
    // Whether, where the structure told them apart, every line repeats its document's cell in
    // `column` and the documents differ there: the column names each document.
    bool lines_repeat(std::size_t column) const;

private:
    // One way the file's rows may group into documents: by a head column, or between empty rows.
    struct Shape {
        std::optional<std::size_t> head_column;
        bool holds = true;
        std::size_t heads = 0, documents = 0;
        // Lines without a head above them, or of another date than their head's.
        std::size_t misfits = 0;
        bool in_group = false;
        // The current group's head: its cells, date and amount; the head before it.
        std::vector<std::string> head, previous_head;
        std::string head_date;
        std::size_t head_index = 0;
        std::optional<double> head_amount;
        double head_tax = 0.0;
        // By column: every line so far repeats its head's cell; two heads differ there.
        std::vector<char> agrees, varies;
        // The current group's lines: how many have no amount, how many one, and their money.
        std::size_t amountless = 0, with_amount = 0;
        double sum = 0.0, tax = 0.0;
        bool alike = true, one_way = true;
        // By row: whether it is a line under a head.
        std::vector<bool> lines;
        // Each document's head row with the sum of its money and tax, head and lines alike, for a
        // column of line money.
        std::vector<std::pair<std::size_t, double>> sums;
        // Documents whose lines add up to the head's amount, those whose lines each repeat it, and
        // those whose lines neither repeat nor split it but go its way (lines of their own money),
        // with their rows.
        std::size_t adding = 0, repeating = 0, own = 0, own_rows = 0;
        // Groups whose money is no one document's (lines without an amount beside lines with one,
        // money both ways, a head without money under lines with it), judged on their own, with
        // their rows; the rows of every document, head and lines.
        std::size_t odd = 0, odd_rows = 0, grouped_rows = 0;
        // By row: whether it is a line with an amount under a head without one (a group always
        // odd): in a column of line money each stands as its own row.
        std::vector<bool> bare;
        // By document, in the order of `sums`: its head row's figure in each column (NaN for none),
        // kept for files of up to kHeadFigureColumns columns.
        std::vector<std::vector<double>> head_figures;
    };
    // A run of one number and date of several stored rows, from its first row to its last.
    struct Run {
        std::size_t first = 0, last = 0;
        double amount = 0.0, sum = 0.0;  // its first row's amount; all its money with the lines' tax
        bool document = false;           // its first row heads the others or every row repeats it
        bool both_ways = false;          // money both ways: one document only in a column of line money
    };

    static constexpr std::size_t kHeadFigureColumns = 64;
    static constexpr std::size_t kMisfitsPer = 50;

    void observe_shape(Shape& shape, const DocumentRow& row, std::size_t index);
    // The money each document carries once beside its lines (freight and its tax, repeated on each
    // line), where the file's figures show it: another column repeated on each line equals the
    // lines' sum with it on nearly every document (a bill's Amount Paid). Added to each total.
    static void add_document_money(const std::vector<std::vector<double>>& heads, const std::vector<char>& agrees,
                                   const std::vector<char>& varies, const DocumentShapes& shapes,
                                   std::vector<std::pair<std::size_t, double>>& totals);
    // Documents by number kept with their head figures, up to kHeadFigureDocuments of them.
    static constexpr std::size_t kHeadFigureDocuments = 20'000;
    void close_group(Shape& shape) const;
    // Whether the amount column holds each line's money in the shape's documents.
    bool line_money_in(const Shape& shape) const;
    bool shape_found(const Shape& shape) const;
    void close_run();

    LineMoney money_ = LineMoney::whole;
    DocumentShapes shapes_;
    std::vector<Shape> tried_;
    bool by_structure_ = false;
    std::size_t structure_ = 0;  // in `tried_`, where found
    std::vector<bool> repeat_;
    // Rows that stand for a document, in row order, with the document's total.
    std::vector<std::pair<std::size_t, double>> totals_;
    // The run of rows sharing `number_` and `date_`: its stored rows and their amounts.
    std::string number_, date_;
    bool in_run_ = false;
    std::vector<std::pair<std::size_t, double>> run_;
    // The tax of the run's first stored row, and of those after it.
    double first_tax_ = 0.0, run_tax_ = 0.0;
    // Runs of several rows; by row, whether it is a run's row after its first; single rows of line
    // money with their tax.
    std::vector<Run> runs_;
    std::vector<bool> in_runs_;
    std::vector<std::pair<std::size_t, double>> taxed_singles_;
    // Every run of one number, single rows too: its first row and money with tax, its first row's
    // figures by column; by column, whether each run's rows repeat its first row's cell, and
    // whether runs differ there.
    std::vector<std::pair<std::size_t, double>> run_docs_;
    std::vector<std::vector<double>> run_figures_;
    std::vector<std::string> run_head_;
    std::vector<char> run_agrees_, run_varies_;
    bool run_figures_kept_ = true;
};

}  // namespace vantrel::import
