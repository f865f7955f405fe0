#include "import/row_reading.hpp"

#include <cmath>
#include <map>

#include "database/connection.hpp"
#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/import_words.hpp"
#include "import/stored_import.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

using Fail = std::unexpected<std::string>;

// A cell of text that stands for nothing ("--", "n/a", "none") is read as an empty one.
const std::string* unless_placeholder(const std::string* cell) {
    return cell && is_placeholder_cell(*cell) ? nullptr : cell;
}

// A settlement's row: the sum of the amount cells it fills (a fee and the tax on it), each as the
// cell says.
RowAmount read_components(const std::vector<std::string>& row, const RoleColumns& roles) {
    RowAmount sum{.kind = RowAmount::Kind::missing};
    for (const auto& a : roles.amounts()) {
        if (a.index >= row.size() || blank(row[a.index])) continue;
        const auto value = parse_amount(row[a.index]);
        if (!value) return {.kind = RowAmount::Kind::missing, .unreadable = &row[a.index]};
        sum.kind = RowAmount::Kind::amount;
        sum.value += *value;
    }
    return sum;
}

// Which way a cell's money went: as its own mark says (a CR or DR, a sign), else as the marker
// beside it says, else as its column writes unmarked figures. In a column of money going out
// only a CR says money came back: a minus or a plus there only says the figure again.
double directed(const RoleColumns::AmountColumn& column, const AmountCell& cell, const std::vector<std::string>& row) {
    const double size = std::fabs(cell.value);
    switch (cell.mark) {
    case AmountMark::credit: return size;
    case AmountMark::debit: return -size;
    case AmountMark::minus: return -size;
    case AmountMark::plus: return column.money_out ? -size : size;
    case AmountMark::none: break;
    }
    if (column.marks && *column.marks < row.size()) {
        if (const auto beside = balance_impact(row[*column.marks]); beside && *beside != BalanceImpact::none)
            return *beside == BalanceImpact::in ? size : -size;
    }
    return column.money_out || column.unmarked_out ? -size : size;
}

// A row's amount is its one filled amount cell, in the direction `directed` gives it. A zero
// beside another filled cell is a bank writing 0.00 in the column it does not use.
RowAmount read_amount(const std::vector<std::string>& row, const RoleColumns& roles) {
    if (roles.components()) return read_components(row, roles);
    auto zero = [&](const RoleColumns::AmountColumn& a) {
        const auto value = parse_amount(row[a.index]);
        return value && *value == 0.0;
    };
    const RoleColumns::AmountColumn* filled = nullptr;
    for (const auto& a : roles.amounts()) {
        if (a.index >= row.size() || blank(row[a.index])) continue;
        if (filled && zero(a)) continue;
        if (filled && !zero(*filled)) return {.kind = RowAmount::Kind::several};
        filled = &a;
    }
    if (!filled) return {.kind = RowAmount::Kind::missing};
    const std::string& cell = row[filled->index];
    const auto value = read_amount_cell(cell);
    if (!value) return {.kind = RowAmount::Kind::missing, .unreadable = &cell};
    return {.kind = RowAmount::Kind::amount, .value = directed(*filled, *value, row)};
}

}  // namespace

std::optional<double> figure_in(const std::vector<std::string>& row, std::size_t column) {
    if (column >= row.size() || blank(row[column])) return std::nullopt;
    const auto value = parse_amount(row[column]);
    if (!value || *value == 0.0) return std::nullopt;
    return value;
}

RowValues read_row(const std::vector<std::string>& row, const RoleColumns& roles, DateCells& dates,
                   const std::optional<MoneyMarker>& marker) {
    RowValues values;
    values.cells = &row;
    values.date_cell = roles.cell(row, Role::date);
    if (values.date_cell) values.date = dates.date(*values.date_cell);
    values.amount = read_amount(row, roles);
    const auto impact = marked(row, marker);
    values.no_money = impact == BalanceImpact::none;
    // The marker says which way the money went, whatever sign the amount carries.
    if (impact == BalanceImpact::in || impact == BalanceImpact::out)
        values.amount.value = impact == BalanceImpact::out ? -std::fabs(values.amount.value) : std::fabs(values.amount.value);
    values.category = unless_placeholder(roles.cell(row, Role::category));
    values.service = unless_placeholder(roles.cell(row, Role::service));
    values.payment_status = unless_placeholder(roles.cell(row, Role::payment_status));
    values.not_booked = roles.booked_statuses() && values.payment_status &&
                        payment_meaning(*values.payment_status) == PaymentMeaning::pending;
    values.not_captured = roles.not_captured(row);
    values.customer = unless_placeholder(roles.cell(row, Role::customer));
    // A note in the name column ("To get contact details, please visit ...") names no one.
    if (values.customer && is_sentence_cell(*values.customer)) values.customer = nullptr;
    // A blank service cell says nothing: the row's category describes it, as it does where there
    // is no service column, unless the category is a code.
    const bool service_says = values.service && !blank(*values.service);
    const bool service_column = roles.column_of(Role::service).has_value();
    values.description = service_says ? values.service
                         : values.category && (!service_column || roles.category_describes()) ? values.category
                                                                                               : values.service;
    // Money that came back: a sale is stored net of its refund, and one refunded in full moved
    // no money.
    if (values.amount.kind == RowAmount::Kind::amount && values.amount.value > 0) {
        if (const auto adjusted = roles.adjusted(row)) values.amount.value = *adjusted;
        if (const double refund = roles.refund(row); refund > 0) {
            values.refund_read = true;
            // A refund within half a cent of the sale, or beyond it, is all of it. What is left is
            // rounded past the float's noise: 77.48 less 75.00 is 2.48.
            if (refund + 0.005 >= values.amount.value) values.refunded = true;
            else values.amount.value = std::round((values.amount.value - refund) * 1e6) / 1e6;
        }
        // A status that says refunded leaves the sale out only where no row of the file gives the
        // money back: where one does, that row takes it off.
        if (values.payment_status && !roles.refunds_as_rows() && refunded_in_full(*values.payment_status))
            values.refunded = true;
    }
    return values;
}

LeftOut left_out(const RowValues& row) {
    if (!row.date) return LeftOut::undated;
    if (row.no_money) return LeftOut::no_money;
    if (row.not_captured || (row.payment_status && payment_not_made(*row.payment_status)))
        return LeftOut::failed_payment;
    if (row.not_booked) return LeftOut::not_booked;
    switch (row.amount.kind) {
    case RowAmount::Kind::missing: return LeftOut::no_amount;
    case RowAmount::Kind::several: return LeftOut::several_amounts;
    case RowAmount::Kind::amount: break;
    }
    // "0.00", "-0", "(0)" or a 0 on either side of a pair moves no money.
    if (row.amount.value == 0.0) return LeftOut::zero_amount;
    return row.refunded ? LeftOut::refunded : LeftOut::none;
}

std::expected<FirstPass, std::string> first_pass(const Connection& conn, const StoredImport& stored,
                                                 const RoleColumns& roles, const FileShape& shape) {
    const auto& marker = shape.marker;
    FirstPass pass{.rows = 0,
                   .dates = {.order = DateOrder::day_first, .serial_days = stored.workbook},
                   .lines = DocumentLines(roles.line_money(stored.columns), shape.documents)};
    const std::size_t date_column = *roles.column_of(Role::date);
    std::map<std::size_t, DateOrderEvidence> evidence;
    evidence[date_column];
    std::vector<UnreadColumn> unread;
    // The refund column holds money of its own on the rows stored: never where a missing amount is.
    for (auto index : roles.unread())
        if (index < stored.columns.size() && index != roles.refund_column() && !names_count(stored.columns[index]))
            unread.push_back({.index = index});
    StoredRows rows(conn, stored.rowid);
    std::vector<std::string> row;
    DateCells dates(pass.dates);
    DecimalCommaEvidence commas(roles.amount_indexes());
    bool open = true;
    while (rows.next(row)) {
        ++pass.rows;
        if (open) open = observe_dates(row, evidence);
        commas.observe(row);
        // Whether a row holds a date does not depend on the day/month order, only which date.
        const RowValues values = read_row(row, roles, dates, marker);
        const LeftOut why = left_out(values);
        if (pass.decimal_commas.empty() && values.amount.unreadable && is_decimal_comma(*values.amount.unreadable))
            pass.decimal_commas.emplace_back(trim_unicode(*values.amount.unreadable));
        // The lines of a document repeat its date as the same text.
        pass.lines.observe(DocumentRow{
            .cells = &row,
            .blank = blank_row(row),
            .number = roles.document_number(row),
            .date = values.date_cell ? trim_unicode(*values.date_cell) : std::string_view(),
            .amount = values.amount.kind == RowAmount::Kind::amount ? std::optional(values.amount.value) : std::nullopt,
            .stored = why == LeftOut::none,
            .amountless = why == LeftOut::no_amount && !values.amount.unreadable,
            .tax = roles.tax(row),
        });
        if (why == LeftOut::no_amount || why == LeftOut::zero_amount) {
            ++pass.amountless;
            for (auto& column : unread) {
                if (const auto figure = figure_in(row, column.index)) {
                    ++column.figures;
                    column.size += std::fabs(*figure);
                }
            }
        }
    }
    pass.lines.finish();
    const bool whole = rows.whole();
    if (auto failure = rows.read_failure()) return Fail("Import not found: " + *failure);
    if (!whole) return FirstPass{.rows = 0, .dates = pass.dates};
    pass.dates.order = evidence[date_column].order();
    pass.dates.order_from_sequence = evidence[date_column].order_from_sequence();
    pass.decimal_comma_column = commas.found();
    for (const auto& column : unread)
        if (column.figures > 0 && column.figures * 2 >= pass.amountless) pass.figure_columns.push_back(column);
    return pass;
}

}  // namespace vantrel::import
