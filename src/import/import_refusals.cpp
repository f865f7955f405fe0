/*
 * Decides whether an import should be turned down and words the reason. Each check returns a
 * finished message, or nothing when it has no objection. The journal and unit price checks read
 * the stored rows back and stop after a bounded number of them; the decimal comma and empty-run
 * checks judge by evidence and counts the caller has already gathered. Columns are named in the
 * messages by their index into the file's header list, so indexes and headers must come from the
 * same import.
 */
#include "import/import_refusals.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "database/connection.hpp"
#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/import_words.hpp"
#include "import/journal_lines.hpp"
#include "import/stored_import.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

// Gives the names as "Debit", "Credit", each in quotes. The indexes are not checked against the
// columns, so the caller passes only ones in range.
std::string quoted_names(const std::vector<std::string>& columns, const std::vector<std::size_t>& indexes) {
    std::string out;
    for (auto i : indexes) {
        if (!out.empty()) out += ", ";
        out += fmt::format("\"{}\"", columns[i]);
    }
    return out;
}

// Why money written with a decimal comma is refused, and how to export it instead.
std::string decimal_comma_sentence(std::string_view names, std::string_view example) {
    return fmt::format("The amounts in {} are written with a decimal comma (\"{}\"), which is not read as money: "
                       "export the file with a decimal point (\"30.40\"), or set your spreadsheet to a decimal point "
                       "and save it again.",
                       names, example);
}

// How many rows tell a journal: its legs are written alike throughout a file.
constexpr std::size_t kJournalRows = 2'000, kJournalCells = 400'000;

}  // namespace

// Looks for a journal in two ways during one read of the rows: `evidence` looks for a column
// naming classes of account, and the rows kept in `first` are then tested for entries that
// balance. The class column is asked first, as its message can quote the class it found.
std::optional<std::string> journal_refusal(const Connection& conn, const StoredImport& stored) {
    JournalEvidence evidence(stored.columns);
    StoredRows rows(conn, stored.rowid);
    std::vector<std::vector<std::string>> first;
    std::vector<std::string> row;
    // Set only once a row past the limit has been read, so a file of exactly `limit` rows counts
    // as whole. `balanced_entries` is told, since the rows it gets then stop before the file does.
    bool cut = false;
    // Bounded in cells as well as rows: a file of thousands of columns is told by fewer rows.
    const std::size_t limit = std::max<std::size_t>(20, std::min(kJournalRows, kJournalCells / std::max<std::size_t>(1, stored.columns.size())));
    // Up to 200 columns the limit is the full 2,000 rows; 1,000 columns bring it to 400 (400,000 /
    // 1,000), and it never falls below 20 however wide the file.
    while (rows.next(row)) {
        if (first.size() == limit) {
            cut = true;
            break;
        }
        if (evidence.open()) evidence.observe(row);
        first.push_back(row);
    }
    constexpr std::string_view kTwice =
        ": it lists every sale and bill twice, once on a balance-sheet account, so importing it would count each of "
        "them twice. Export your income and expense transactions instead, or import the bank account's own statement.";
    if (const auto journal = evidence.journal())
        return fmt::format("This file is a double-entry journal (\"{}\" books each line to a class of account, such as "
                           "\"{}\"){}",
                           stored.columns[journal->column], journal->balance_sheet_class, kTwice);
    const auto entries = balanced_entries(first, stored.columns.size(), cut);
    if (!entries) return std::nullopt;
    const auto name = [&](std::size_t c) { return fmt::format("\"{}\"", stored.columns[c]); };
    // The entry column is optional: without one the message speaks of "each entry's" lines and
    // names no column.
    const std::string entry = entries->entry_column ? "each " + name(*entries->entry_column) + " entry's" : "each entry's";
    // With a credit column, two columns are said to equal each other; without one, a single signed
    // column is said to add up to 0.00.
    if (entries->credit)
        return fmt::format("This file is a double-entry journal ({} {} lines equal its {} lines){}", entry,
                           name(entries->amount), name(*entries->credit), kTwice);
    return fmt::format("This file is a double-entry journal ({} {} lines add up to 0.00){}", entry, name(entries->amount),
                       kTwice);
}

// Refuses only when everything points the same way: a single amount column whose lines hold
// figures, a header with a word for a price, a quantity column beside it, and a row with a
// quantity that makes price and line money differ. The cheap header tests come first, so most
// mappings never cause the rows to be read.
std::optional<std::string> unit_price_refusal(const Connection& conn, const StoredImport& stored,
                                              const RoleColumns& roles) {
    const auto& amounts = roles.amounts();
    if (amounts.size() != 1 || roles.line_money(stored.columns) != LineMoney::figures) return std::nullopt;
    const std::string& header = stored.columns[amounts.front().index];
    const auto words = header_words(header);
    const bool price = std::any_of(words.begin(), words.end(), [](const std::string& w) {
        return w == "price" || w == "unit" || w == "each" || w == "rate";
    });
    if (!price) return std::nullopt;
    // Every matching column is kept, since the first may hold nothing but ones while another holds
    // the real counts.
    std::vector<std::size_t> quantities;
    for (std::size_t c = 0; c < stored.columns.size(); ++c) {
        const auto w = header_words(stored.columns[c]);
        if (names_count(stored.columns[c]) &&
            std::any_of(w.begin(), w.end(), [](const std::string& x) { return x == "quantity" || x == "qty"; }))
            quantities.push_back(c);
    }
    if (quantities.empty()) return std::nullopt;
    StoredRows rows(conn, stored.rowid);
    std::vector<std::string> row;
    // The count is tested before `rows.next`, so no row past the bound is fetched. The first
    // telling cell ends the search and is quoted in the message.
    for (std::size_t n = 0; n < kJournalRows && rows.next(row); ++n) {
        for (const auto q : quantities) {
            // A stored row may have fewer cells than the file has columns.
            if (q >= row.size()) continue;
            const auto count = parse_amount(row[q]);
            // For a quantity of 1 or -1 the price is the line's money, sign aside; 0 or an
            // unreadable cell proves nothing. A 3 is enough to refuse.
            if (!count || *count == 0.0 || std::fabs(*count) == 1.0) continue;
            return fmt::format("No column holds each line's money: \"{}\" is a price for each unit, and \"{}\" "
                               "holds quantities other than 1 (\"{}\"), so the price is not what the line cost. "
                               "Export the lines with their totals, or the documents with theirs, and import that "
                               "file.",
                               header, stored.columns[q], std::string(trim_unicode(row[q])));
        }
    }
    return std::nullopt;
}

std::optional<std::string> decimal_comma_refusal(const std::vector<std::string>& columns,
                                                 const std::optional<DecimalCommaEvidence::Column>& commas) {
    if (!commas) return std::nullopt;
    return decimal_comma_sentence(quoted_names(columns, {commas->index}), commas->example);
}

// Explains a run that created no transactions. The tests run in a fixed order and the first that
// fits gives the message, not the commonest cause: one zero amount among nine empty ones is
// reported as zero amounts. The date column must be mapped, since its index is used without a
// check when all rows are undated.
std::optional<std::string> nothing_imported(const ImportResult& result, std::size_t rows,
                                            const std::vector<std::string>& columns, const RoleColumns& roles,
                                            const std::vector<std::string>& decimal_comma_examples) {
    if (rows == 0 || result.transactions_created > 0) return std::nullopt;
    // Quotes the first example that is not empty, so a blank cell at the top does not hide what
    // the column holds.
    auto holding = [](const std::vector<std::string>& examples) {
        const auto it = std::find_if(examples.begin(), examples.end(), [](const std::string& e) { return !e.empty(); });
        return it == examples.end() ? std::string("its cells are empty")
                                    : fmt::format("it holds \"{}\"", *it);
    };
    // Amounts with a decimal comma are said at once, whatever else the rows lack.
    const std::string decimal_comma =
        decimal_comma_examples.empty()
            ? std::string()
            : " " + decimal_comma_sentence(quoted_names(columns, roles.amount_indexes()),
                                           decimal_comma_examples.front());
    if (static_cast<std::size_t>(result.undated_rows) == rows) {
        const auto& examples = result.undated_examples;
        // `all_of` is true for an empty list, so without the first test a run with no examples
        // would be told its dates lack a year.
        if (!examples.empty() && std::all_of(examples.begin(), examples.end(), is_yearless_date))
            return fmt::format("The dates in \"{}\" carry no year, so they cannot be stored: export the statement "
                               "with full dates.{}",
                               columns[*roles.column_of(Role::date)], decimal_comma);
        return fmt::format("None of the rows has a date in the column mapped as Date (\"{}\"; {}), so nothing was "
                           "imported. Map the column that holds the dates.{}",
                           columns[*roles.column_of(Role::date)], holding(result.undated_examples), decimal_comma);
    }
    // Here the sentence stands alone, so the space that joins it to a date message is cut off.
    if (!decimal_comma.empty() && result.no_amount_rows > 0) return decimal_comma.substr(1);
    if (result.zero_amount_rows > 0)
        return fmt::format("None of the rows has an amount other than 0 in the columns mapped as Amount ({}), so "
                           "nothing was imported. Map the column that holds the amounts.",
                           quoted_names(columns, roles.amount_indexes()));
    if (result.no_amount_rows > 0)
        return fmt::format("None of the rows has an amount in the columns mapped as Amount ({}; {}), so nothing was "
                           "imported. Map the column that holds the amounts.",
                           quoted_names(columns, roles.amount_indexes()), holding(result.no_amount_examples));
    if (result.multiple_amount_rows > 0)
        return fmt::format("Every row has more than one amount filled in the columns mapped as Amount ({}), so "
                           "nothing was imported. Map only the column that holds the amounts (a bank's money out "
                           "and money in columns may both be Amount).",
                           quoted_names(columns, roles.amount_indexes()));
    // Rows left out for any other reason are not blamed on the mapping.
    return std::nullopt;
}

}  // namespace vantrel::import
