#include "commands/payroll.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "records/calendar_date.hpp"
#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

namespace {

const std::string& run_select() {
    static const std::string sql = "SELECT " + select_columns<PayrollRun>() + " FROM payroll_runs";
    return sql;
}

const std::string& line_item_select() {
    static const std::string sql = "SELECT " + select_columns<PayrollLineItem>() + " FROM payroll_line_items";
    return sql;
}

// Each total is summed in whole cents, which SQLite adds as integers without loss, so a run's
// totals are exact to the cent however many items it has; a float sum of a thousand large items
// drifts by cents.
#define VANTREL_TOTAL_IN_CENTS(column)                                                                   \
    "(SELECT COALESCE(SUM(CAST(ROUND(" column " * 100) AS INTEGER)), 0) FROM payroll_line_items WHERE " \
    "payroll_run_id = ?1) / 100.0"
constexpr std::string_view kRecomputeRunTotalsSql =
    "UPDATE payroll_runs SET "
    "total_gross_wages = " VANTREL_TOTAL_IN_CENTS("gross_wages") ", "
    "total_tax_withheld = " VANTREL_TOTAL_IN_CENTS("tax_withheld") ", "
    "total_super = " VANTREL_TOTAL_IN_CENTS("super_contribution") ", "
    "total_deductions = " VANTREL_TOTAL_IN_CENTS("other_deductions") ", "
    "total_net_pay = " VANTREL_TOTAL_IN_CENTS("net_pay") ", "
    "updated_at = ?2 WHERE id = ?1";
#undef VANTREL_TOTAL_IN_CENTS

// The item's figures with the run total each goes into, in the order the totals are kept.
constexpr std::pair<std::string_view, std::string_view> kTotalled[] = {
    {"gross_wages", "total_gross_wages"},      {"tax_withheld", "total_tax_withheld"},
    {"super_contribution", "total_super"},    {"other_deductions", "total_deductions"},
    {"net_pay", "total_net_pay"},
};

// The first figure whose run total the new totals would carry past kMaxPayrollFigure, or nothing.
// The caller holds the transaction that wrote them, and drops it on a refusal.
Result<std::optional<std::string>> total_refusal(const Connection& conn, const std::string& run_id) {
    auto totals = conn.query_optional(
        "SELECT total_gross_wages, total_tax_withheld, total_super, total_deductions, total_net_pay FROM "
        "payroll_runs WHERE id = ?1",
        [](Row& r) {
            std::array<double, 5> out{};
            for (int i = 0; i < 5; ++i) out[static_cast<std::size_t>(i)] = r.get<double>(i);
            return out;
        },
        run_id);
    if (!totals) return std::unexpected(database_failure(totals.error()));
    if (!*totals) return std::optional<std::string>{};
    for (std::size_t i = 0; i < std::size(kTotalled); ++i)
        if (std::fabs((**totals)[i]) > kMaxPayrollFigure)
            return std::optional<std::string>{fmt::format(
                "Invalid {}: the run's {} would pass 10,000,000,000,000 either way", kTotalled[i].first,
                kTotalled[i].second)};
    return std::optional<std::string>{};
}

// The item as it can be stored, or the first figure that no pay has, by its field's name: hours
// and amounts from 0 to their bound (a figure that is not finite is none either), amounts in whole
// cents, and no more paid out than was earned. Each amount is stored as its cents, so a run's total,
// summed in cents, is the sum of its items as they read back.
Result<CreatePayrollLineItemInput> item_figures(CreatePayrollLineItemInput input) {
    const std::pair<std::string_view, std::optional<double>*> hours[] = {
        {"hours_worked", &input.hours_worked},
        {"regular_hours", &input.regular_hours},
        {"overtime_hours", &input.overtime_hours},
    };
    for (const auto& [field, value] : hours)
        if (*value && !(**value >= 0 && **value <= kMaxLineItemHours))
            return fail(ErrorKind::refused, fmt::format("Invalid {}: must be a number from 0 to 8,784", field));
    const std::pair<std::string_view, double*> amounts[] = {
        {"gross_wages", &input.gross_wages},
        {"tax_withheld", &input.tax_withheld},
        {"super_contribution", &input.super_contribution},
        {"other_deductions", &input.other_deductions},
        {"net_pay", &input.net_pay},
    };
    for (const auto& [field, value] : amounts) {
        if (!(*value >= 0 && *value <= kMaxLineItemAmount))
            return fail(ErrorKind::refused, fmt::format("Invalid {}: must be a number from 0 to 10,000,000", field));
        // The page's 1234.56 reaches here as the double nearest it, a hair off the cent.
        const double cents = std::round(*value * 100);
        if (std::fabs(*value * 100 - cents) > 1e-6)
            return fail(ErrorKind::refused, fmt::format("Invalid {}: must be in whole cents", field));
        *value = cents / 100;
    }
    if (input.net_pay > input.gross_wages)
        return fail(ErrorKind::refused, "Invalid net_pay: must be no more than the gross_wages");
    return input;
}

// The three dates as stored, each a day of the calendar, in an order a pay run can have: the
// period ends on or after its start, and pay goes out no earlier than the period starts.
Result<CreatePayrollRunInput> run_dates(const CreatePayrollRunInput& input) {
    auto start = read_given_date(input.pay_period_start, "period start");
    if (!start) return std::unexpected(start.error());
    auto end = read_given_date(input.pay_period_end, "period end");
    if (!end) return std::unexpected(end.error());
    auto paid = read_given_date(input.payment_date, "payment date");
    if (!paid) return std::unexpected(paid.error());
    if (end->day < start->day) return fail(ErrorKind::refused, "The period ends before it starts");
    if (paid->day < start->day) return fail(ErrorKind::refused, "The payment date falls before the period starts");
    return CreatePayrollRunInput{
        .pay_period_start = std::move(start->text), .pay_period_end = std::move(end->text), .payment_date = std::move(paid->text)};
}

}  // namespace

Result<PayrollRun> create_payroll_run(CreatePayrollRunInput given, DatabaseConnection& db) {
    auto dates = run_dates(given);
    if (!dates) return std::unexpected(dates.error());
    const CreatePayrollRunInput& input = *dates;
    return db.with_lock([&](Connection& conn) -> Result<PayrollRun> {
        const std::string id = new_record_id();
        const std::string now = utc_now_rfc3339();
        auto inserted = conn.execute(
            "INSERT INTO payroll_runs (id, pay_period_start, pay_period_end, payment_date, status, source, "
            "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            id, input.pay_period_start, input.pay_period_end, input.payment_date, "draft", "manual", now, now);
        if (!inserted) return std::unexpected(database_failure(inserted.error()));
        auto run = conn.query_row(run_select() + " WHERE id = ?1", record_from_row<PayrollRun>, id);
        if (!run) return std::unexpected(database_failure(run.error()));
        return std::move(*run);
    });
}

Result<std::optional<PayrollRun>> get_payroll_run(std::string id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<std::optional<PayrollRun>> {
        auto run = conn.query_optional(run_select() + " WHERE id = ?1", record_from_row<PayrollRun>, id);
        if (!run) return std::unexpected(database_failure(run.error()));
        return std::move(*run);
    });
}

Result<std::vector<PayrollRun>> get_payroll_runs(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<std::vector<PayrollRun>> {
        auto runs = conn.query_map(run_select() + " ORDER BY pay_period_start DESC", record_from_row<PayrollRun>);
        if (!runs) return std::unexpected(database_failure(runs.error()));
        return std::move(*runs);
    });
}

Result<void> delete_payroll_run(std::string id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        if (auto r = conn.execute("DELETE FROM payroll_runs WHERE id = ?1", id); !r)
            return std::unexpected(database_failure(r.error()));
        return {};
    });
}

Result<PayrollLineItem> create_payroll_line_item(CreatePayrollLineItemInput given,
                                                 DatabaseConnection& db) {
    auto figures = item_figures(std::move(given));
    if (!figures) return std::unexpected(figures.error());
    const CreatePayrollLineItemInput& input = *figures;
    return db.with_lock([&](Connection& conn) -> Result<PayrollLineItem> {
        const std::string id = new_record_id();
        const std::string created_at = utc_now_rfc3339();
        // The item and the run's totals it changes are written together or not at all, so a run's
        // totals always match its line items.
        auto tx = conn.transaction();
        if (!tx) return std::unexpected(database_failure(tx.error()));
        auto inserted = conn.execute(
            "INSERT INTO payroll_line_items (id, payroll_run_id, employee_id, hours_worked, regular_hours, "
            "overtime_hours, gross_wages, tax_withheld, super_contribution, other_deductions, net_pay, notes, "
            "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
            id, input.payroll_run_id, input.employee_id, input.hours_worked, input.regular_hours,
            input.overtime_hours, input.gross_wages, input.tax_withheld, input.super_contribution,
            input.other_deductions, input.net_pay, input.notes, created_at);
        if (!inserted) return std::unexpected(database_failure(inserted.error()));
        const std::string updated_at = utc_now_rfc3339();
        if (auto r = conn.execute(kRecomputeRunTotalsSql, input.payroll_run_id, updated_at); !r)
            return std::unexpected(database_failure(r.error()));
        auto refusal = total_refusal(conn, input.payroll_run_id);
        if (!refusal) return std::unexpected(std::move(refusal.error()));
        if (*refusal) return fail(ErrorKind::refused, std::move(**refusal));
        auto item = conn.query_row(line_item_select() + " WHERE id = ?1", record_from_row<PayrollLineItem>, id);
        if (!item) return std::unexpected(database_failure(item.error()));
        if (auto r = tx->commit(); !r) return std::unexpected(database_failure(r.error()));
        return std::move(*item);
    });
}

Result<std::vector<PayrollLineItem>> get_payroll_line_items(std::string payroll_run_id,
                                                            DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<std::vector<PayrollLineItem>> {
        auto items = conn.query_map(line_item_select() + " WHERE payroll_run_id = ?1 ORDER BY created_at ASC",
                                    record_from_row<PayrollLineItem>, payroll_run_id);
        if (!items) return std::unexpected(database_failure(items.error()));
        return std::move(*items);
    });
}

}  // namespace vantrel
