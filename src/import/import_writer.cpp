/*
 * Turns the rows of one run into stored transactions and customers, and tallies the rows it leaves
 * out by reason. `prepare` readies the statements, `take` handles one row at a time, and `finish`
 * closes the run once the last row is in. A row with nothing against it goes from `take` to
 * `write`, which finds its customer through `customer_of`, adds to that customer's figures through
 * `count`, then inserts the transaction. The figures stay in memory by customer id until `finish`
 * stores them, so a run that stops earlier leaves the customers' totals unwritten.
 */
#include "import/import_writer.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "database/connection.hpp"
#include "import/text_rules.hpp"
#include "records/customer_figures.hpp"
#include "records/record_queries.hpp"

namespace vantrel::import {

namespace {

using Fail = std::unexpected<std::string>;

// Keeps up to three example texts, trimmed, each once, in row order.
void keep_example(std::vector<std::string>& examples, std::string_view cell) {
    std::string text(trim_unicode(cell));
    if (examples.size() < 3 && std::find(examples.begin(), examples.end(), text) == examples.end())
        examples.push_back(std::move(text));
}

// Keeps up to three example rows, each once, in row order.
void keep_example_row(std::vector<std::vector<std::string>>& examples, const std::vector<std::string>* row) {
    // Rows are compared cell by cell without trimming, so two rows that differ only by a blank are
    // two examples. A null row adds nothing.
    if (row && examples.size() < 3 && std::find(examples.begin(), examples.end(), *row) == examples.end())
        examples.push_back(*row);
}

}  // namespace

// Reads the whole customers table once, so that matching a row's name later needs no query.
std::expected<CustomerIndex, std::string> known_customers(Connection& conn) {
    CustomerIndex customers;
    auto known = conn.prepare("SELECT id, name FROM customers");
    if (!known) return Fail("Failed to prepare: " + known.error().text());
    if (auto b = known->bind(); !b) return Fail("Failed to query: " + b.error().text());
    for (;;) {
        auto stepped = known->step();
        if (!stepped || !*stepped) break;
        Row r(known->handle());
        auto id = r.try_get<std::string>(0);
        auto name = r.try_get<std::string>(1);
        // "Acme" and "ACME" both land under "acme". The assignment overwrites, so new rows of that
        // name go to the id read last.
        if (id && name) customers[lower_case(*name)] = std::move(*id);
    }
    return customers;
}

// Any statement that cannot be prepared ends the run here, before a writer exists and before a row
// is stored. A name absent from `customers` is later inserted as new, so the index has to cover
// the customers already stored.
std::expected<ImportWriter, std::string> ImportWriter::prepare(Connection& conn, const std::string& import_id,
                                                              const std::string& now, CustomerIndex customers,
                                                              std::vector<UnreadColumn> figure_columns) {
    // A new customer starts with zero figures; the real ones are stored by `finish`.
    auto insert_customer = conn.prepare(
        "INSERT INTO customers (id, name, lifetime_value, transaction_count, status, created_at, updated_at)\n"
        "VALUES (?1, ?2, 0, 0, 'active', ?3, ?4)");
    if (!insert_customer) return Fail("Failed to create customer: " + insert_customer.error().text());
    // `write` binds these ten values by position, so the column order here and the argument order
    // there have to change together.
    auto insert_transaction = conn.prepare(
        "INSERT INTO transactions (id, date, type, category, amount, description, customer_id, payment_status, "
        "import_id, created_at)\n"
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    if (!insert_transaction) return Fail("Failed to create transaction: " + insert_transaction.error().text());
    auto earlier = conn.prepare(kEarlierFiguresSql);
    if (!earlier) return Fail("Failed to update customer: " + earlier.error().text());
    return ImportWriter(conn, import_id, now, std::move(customers),
                        Statements{.insert_customer = std::move(*insert_customer),
                                   .insert_transaction = std::move(*insert_transaction),
                                   .earlier_figures = std::move(*earlier)},
                        std::move(figure_columns));
}

// The order of the tests decides which single tally a row falls in. `row.cells` is read before
// anything else and has to point at a row.
std::expected<void, std::string> ImportWriter::take(const RowValues& row, bool document_line) {
    // A line of nothing but separators (the blank line between two documents) is no row: not
    // one left out for want of a date.
    if (blank_row(*row.cells)) {
        ++blank_rows_;
        return {};
    }
    const LeftOut why = left_out(row);
    if (why == LeftOut::undated) {
        ++result_.undated_rows;
        // A row without a date cell gives an empty example, kept once like any other text.
        keep_example(result_.undated_examples, row.date_cell ? std::string_view(*row.date_cell) : "");
        keep_example_row(result_.undated_example_rows, row.cells);
        return {};
    }
    if (why == LeftOut::no_money) {
        ++result_.no_money_rows;
        keep_example_row(result_.no_money_example_rows, row.cells);
        return {};
    }
    // A statement's entry not booked yet is said with the payments that did not happen: the
    // mapped payment status says both.
    if (why == LeftOut::failed_payment || why == LeftOut::not_booked) {
        ++result_.failed_payment_rows;
        keep_example_row(result_.failed_payment_example_rows, row.cells);
        return {};
    }
    if (why == LeftOut::refunded) {
        ++result_.refunded_rows;
        keep_example_row(result_.refunded_example_rows, row.cells);
        // Noted here as well as for stored rows, so that the refund column is named even when
        // every row it took from was left out.
        if (row.refund_read) refund_read_ = true;
        return {};
    }
    // Tested before the reasons about the amount: an item line with an empty amount under an
    // order's total counts as a document line, not as a row without an amount.
    if (document_line) {
        ++result_.document_line_rows;
        keep_example_row(result_.document_line_example_rows, row.cells);
        return {};
    }
    // There is no default, so each reason is listed. Those that returned above appear again only
    // to share the break with `none`, the one value that goes on to be stored.
    switch (why) {
    case LeftOut::no_amount:
        ++result_.no_amount_rows;
        if (row.amount.unreadable) keep_example(result_.no_amount_examples, *row.amount.unreadable);
        keep_example_row(result_.no_amount_example_rows, row.cells);
        return {};
    case LeftOut::several_amounts:
        ++result_.multiple_amount_rows;
        keep_example_row(result_.multiple_amount_example_rows, row.cells);
        return {};
    case LeftOut::zero_amount:
        ++result_.zero_amount_rows;
        keep_example_row(result_.zero_amount_example_rows, row.cells);
        return {};
    case LeftOut::undated:
    case LeftOut::no_money:
    case LeftOut::failed_payment:
    case LeftOut::not_booked:
    case LeftOut::refunded:
    case LeftOut::none: break;
    }
    // Counts, for each candidate column, the stored rows that also hold a figure in it; `finish`
    // weighs this against the number of transactions.
    for (auto& column : figure_columns_)
        if (figure_in(*row.cells, column.column.index)) ++column.on_stored;
    if (row.refund_read) refund_read_ = true;
    // The date is dereferenced unchecked, which relies on `left_out` answering `undated` for every
    // row that has none.
    return write(*row.date, row.amount.value, row);
}

std::expected<ImportResult, std::string> ImportWriter::finish(const std::vector<std::string>& columns,
                                                              const RoleColumns& roles, const DocumentLines& lines,
                                                              const std::optional<MoneyMarker>& marker) {
    if (const auto number = roles.document_column();
        result_.document_line_rows > 0 && number && (!lines.by_structure() || lines.lines_repeat(*number)))
        result_.document_column = columns[*number];
    if (result_.no_money_rows > 0 && marker) result_.no_money_column = columns[marker->index];
    // `refund_read_` is set only by a row whose refund was read, so the role is taken to be on a
    // column here.
    if (refund_read_) result_.refund_column = columns[*roles.refund_column()];
    // A column with a figure where the amount is missing is where that money is, unless it holds
    // figures on the rows stored too (a running balance, a tax, a quantity).
    const UnreadColumn* best = nullptr;
    for (const auto& column : figure_columns_) {
        // A column is dropped once it holds figures on more than a tenth of the stored rows. With
        // 50 stored, 5 such rows keep it (50 > 50 is false) and 6 drop it (60 > 50). With none
        // stored, no column is dropped.
        if (column.on_stored * 10 > static_cast<std::size_t>(result_.transactions_created)) continue;
        const auto& c = column.column;
        // The most figures win, then the larger `size`; on a full tie the earlier column stays, as
        // the comparison is strict.
        if (!best || std::tie(c.figures, c.size) > std::tie(best->figures, best->size)) best = &c;
    }
    if (best) {
        result_.figure_column = columns[best->index];
        result_.figure_rows = static_cast<std::int32_t>(best->figures);
    }
    if (figures_.empty()) return result_;
    auto store = conn_.prepare(
        "UPDATE customers SET transaction_count = ?1, lifetime_value = ?2, first_transaction_date = ?3, "
        "last_transaction_date = ?4, updated_at = ?5 WHERE id = ?6");
    if (!store) return Fail("Failed to update customer: " + store.error().text());
    auto recount = conn_.prepare(kRecomputeOneCustomerSql);
    if (!recount) return Fail("Failed to update customer: " + recount.error().text());
    for (const auto& [id, f] : figures_) {
        if (f.count == 0) continue;  // created, then given no row
        // A recount reads the customer's rows back from the database and ignores the figures in
        // memory, so it has to run after the last insert. The two statements take the id in
        // different places: first for the recount, last for the store.
        auto r = f.recount ? recount->execute(id, now_) : store->execute(f.count, f.income, f.first, f.last, now_, id);
        if (!r) return Fail("Failed to update customer: " + r.error().text());
    }
    return result_;
}

// The connection is held by reference and has to outlive the writer. The id and the time are
// copied, so every record of the run bears the same time.
ImportWriter::ImportWriter(Connection& conn, const std::string& import_id, const std::string& now,
                           CustomerIndex customers, Statements statements, std::vector<UnreadColumn> figure_columns)
    : conn_(conn), import_id_(import_id), now_(now), customers_(std::move(customers)),
      insert_customer_(std::move(statements.insert_customer)),
      insert_transaction_(std::move(statements.insert_transaction)),
      earlier_figures_(std::move(statements.earlier_figures)),
      result_{.transactions_created = 0, .customers_created = 0, .import_id = import_id} {
    for (auto& column : figure_columns) figure_columns_.push_back({.column = column});
}

// The sign moves into the type and the amount is stored without it: -45.50 becomes an expense of
// 45.50. The customer comes first because the transaction carries its id.
std::expected<void, std::string> ImportWriter::write(const std::string& date, double amount, const RowValues& row) {
    auto customer_id = customer_of(row.customer);
    if (!customer_id) return Fail(std::move(customer_id.error()));
    const std::string id = new_record_id();
    const std::string* description = row.description;
    const char* type = amount >= 0 ? "income" : "expense";
    const double stored_amount = std::fabs(amount);
    // Counted before the row is written, so that a customer's earlier rows are read without it.
    if (*customer_id)
        if (auto r = count(**customer_id, date, amount >= 0, stored_amount); !r) return r;
    // Keeps a missing cell (no value) apart from an empty one (empty text). The views point into
    // the row's strings, which outlive the call to `execute`.
    auto text = [](const std::string* s) { return s ? std::optional<std::string_view>(*s) : std::nullopt; };
    if (auto r = insert_transaction_.execute(id, date, type, text(row.category), stored_amount,
                                             text(description), *customer_id, text(row.payment_status),
                                             import_id_, now_);
        !r)
        return Fail("Failed to create transaction: " + r.error().text());
    ++result_.transactions_created;
    return {};
}

std::expected<void, std::string> ImportWriter::count(const std::string& customer, const std::string& date,
                                                     bool income, double amount) {
    // Only a customer not yet in the map has its earlier rows read, once per run. Reading them
    // again later would count the run's own rows twice.
    auto [it, first_row] = figures_.try_emplace(customer);
    Figures& f = it->second;
    if (first_row) {
        auto earlier = earlier_figures_.query_row(
            [](Row& r) {
                return Figures{.count = r.get<std::int64_t>(0),
                               .income = r.get<double>(1),
                               .first = r.get<std::optional<std::string>>(2),
                               .last = r.get<std::optional<std::string>>(3),
                               .recount = r.get<std::int64_t>(4) > 0};
            },
            customer);
        if (!earlier) return Fail("Failed to update customer: " + earlier.error().text());
        f = std::move(*earlier);
    }
    ++f.count;
    // An expense raises the count and may move the dates but leaves the income alone: from 2 rows
    // and 100, an expense of 30 gives 3 rows and still 100.
    if (income) f.income += amount;
    // Dates are compared as text, so they have to share a form whose text order is time order,
    // such as year, month, day with leading zeros.
    if (!f.first || date < *f.first) f.first = date;
    if (!f.last || date > *f.last) f.last = date;
    return {};
}

// The name is stored trimmed but in the row's own case, and matched in lower case: after " Acme "
// creates a customer, "ACME" finds the same one.
std::expected<std::optional<std::string>, std::string> ImportWriter::customer_of(const std::string* cell) {
    if (!cell) return std::nullopt;
    const std::string name(trim_unicode(*cell));
    if (name.empty()) return std::nullopt;
    std::string key = lower_case(name);
    if (auto it = customers_.find(key); it != customers_.end()) return it->second;
    std::string id = new_record_id();
    if (auto r = insert_customer_.execute(id, name, now_, now_); !r)
        return Fail("Failed to create customer: " + r.error().text());
    // Indexed only after the insert succeeded, so that no later row is matched to an id that was
    // never stored.
    customers_.emplace(std::move(key), id);
    // A customer of its own making has no earlier rows to count.
    figures_.try_emplace(id);
    ++result_.customers_created;
    return id;
}

}  // namespace vantrel::import
