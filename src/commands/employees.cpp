#include "commands/employees.hpp"

#include <cmath>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "database/connection.hpp"
#include "records/calendar_date.hpp"
#include "records/record_queries.hpp"
#include "records/row_mapping.hpp"

namespace vantrel {

namespace {

constexpr std::string_view table = "employees";

// Only these exact spellings default the loading; "Casual" does not.
std::optional<double> settled_casual_loading(const CreateEmployeeInput& input) {
    if (input.casual_loading_rate) return input.casual_loading_rate;
    if (input.employment_type == "casual" || input.employment_type == "CAS") return 0.25;
    return std::nullopt;
}

// The most a pay rate may be, by what it pays for: 2,000 an hour, and as much over a long working
// day, week, fortnight, month or year. Far past any award or salary a business pays, and near
// enough to catch a figure typed with a digit or two too many.
struct PayRateBound {
    std::string_view frequency;
    double most;
    std::string_view most_text;
};
constexpr PayRateBound kPayRateBounds[] = {
    {"daily", 20'000, "20,000 a day"},          {"weekly", 100'000, "100,000 a week"},
    {"fortnightly", 200'000, "200,000 a fortnight"}, {"monthly", 400'000, "400,000 a month"},
    {"salary", 4'000'000, "4,000,000 a year"},  {"annual", 4'000'000, "4,000,000 a year"},
};
// Any other frequency (or none) is read as a rate per hour, as the true-cost engine reads it.
constexpr PayRateBound kHourlyBound{"hourly", 2'000, "2,000 an hour"};

const PayRateBound& pay_rate_bound(const std::optional<std::string>& frequency) {
    if (frequency)
        for (const auto& bound : kPayRateBounds)
            if (bound.frequency == *frequency) return bound;
    return kHourlyBound;
}

// A pay rate is above 0 and no more than its frequency's bound; a casual loading is a fraction
// from 0 to 1 (100 %). The reason names the field, as the page reads it.
Result<void> check_pay(std::optional<double> pay_rate, const std::optional<std::string>& pay_frequency,
                       std::optional<double> casual_loading_rate) {
    if (pay_rate) {
        const PayRateBound& bound = pay_rate_bound(pay_frequency);
        if (!(*pay_rate > 0 && *pay_rate <= bound.most))
            return fail(ErrorKind::refused,
                        fmt::format("Invalid pay_rate: must be a number above 0 and at most {}", bound.most_text));
    }
    if (casual_loading_rate && !(*casual_loading_rate >= 0 && *casual_loading_rate <= 1))
        return fail(ErrorKind::refused, "Invalid casual_loading_rate: must be a number from 0 to 1");
    return {};
}

// A date the owner gives is a day of the calendar, stored in its four-two-two form.
Result<void> check_date(std::optional<std::string>& date, std::string_view label) {
    if (!date) return {};
    auto given = read_given_date(*date, label);
    if (!given) return std::unexpected(given.error());
    *date = std::move(given->text);
    return {};
}

}  // namespace

Result<Employee> create_employee(CreateEmployeeInput input, DatabaseConnection& db) {
    if (auto r = check_date(input.start_date, "start date"); !r) return std::unexpected(r.error());
    if (auto r = check_pay(input.pay_rate, input.pay_frequency, input.casual_loading_rate); !r)
        return std::unexpected(r.error());
    // Leaving and the tax, super and sync details start from their column defaults.
    return insert_and_read_back<Employee>(
        db, table, {"end_date", "tfn", "tax_scale", "super_fund_name", "super_member_number", "xero_employee_id"},
        [&](const std::string& now) {
            auto casual_loading_rate = settled_casual_loading(input);
            return Employee{
                .id = new_record_id(),
                .employee_number = std::move(input.employee_number),
                .first_name = std::move(input.first_name),
                .last_name = std::move(input.last_name),
                .email = std::move(input.email),
                .phone = std::move(input.phone),
                .position = std::move(input.position),
                .department = std::move(input.department),
                .employment_type = std::move(input.employment_type),
                .start_date = std::move(input.start_date),
                .status = "active",
                .pay_rate = input.pay_rate,
                .pay_frequency = std::move(input.pay_frequency),
                .pay_schedule = std::move(input.pay_schedule),
                .award_level = std::move(input.award_level),
                .casual_loading_rate = casual_loading_rate,
                .source = "manual",
                .created_at = now,
                .updated_at = now,
            };
        });
}

Result<std::optional<Employee>> get_employee(std::string id, DatabaseConnection& db) {
    return find_by_id<Employee>(db, table, id);
}

Result<std::vector<Employee>> get_employees(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<std::vector<Employee>> {
        auto employees = conn.query_map(select_from<Employee>(table) + " ORDER BY last_name ASC, first_name ASC",
                                        record_from_row<Employee>);
        if (!employees) return std::unexpected(database_failure(employees.error()));
        return std::move(*employees);
    });
}

Result<Employee> update_employee(UpdateEmployeeInput input, DatabaseConnection& db) {
    if (auto r = check_date(input.start_date, "start date"); !r) return std::unexpected(r.error());
    if (auto r = check_date(input.end_date, "end date"); !r) return std::unexpected(r.error());
    if (auto r = check_pay(std::nullopt, std::nullopt, input.casual_loading_rate); !r) return std::unexpected(r.error());
    return db.with_lock([&](Connection& conn) -> Result<Employee> {
        // A new rate is bounded by the frequency it will be paid at, and a new frequency by the
        // rate already stored: a salary of 85,000 does not become 85,000 an hour.
        if (input.pay_rate || input.pay_frequency) {
            auto stored = conn.query_optional(
                "SELECT pay_rate, pay_frequency FROM employees WHERE id = ?1",
                [](Row& r) {
                    return std::pair{r.get<std::optional<double>>(0), r.get<std::optional<std::string>>(1)};
                },
                input.id);
            if (!stored) return std::unexpected(database_failure(stored.error()));
            auto [rate, frequency] = stored->value_or(std::pair<std::optional<double>, std::optional<std::string>>{});
            if (input.pay_rate) rate = input.pay_rate;
            if (input.pay_frequency) frequency = input.pay_frequency;
            if (auto r = check_pay(rate, frequency, std::nullopt); !r) return std::unexpected(r.error());
        }
        if (auto r = update_given_fields(conn, table, input, utc_now_rfc3339()); !r)
            return std::unexpected(database_failure(r.error()));
        return read_by_id<Employee>(conn, table, input.id);
    });
}

Result<void> delete_employee(std::string id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        // The breakdowns' foreign key does not cascade, so they go first; both deletions stand or
        // fall together.
        auto tx = conn.transaction();
        if (!tx) return std::unexpected(database_failure(tx.error()));
        if (auto r = conn.execute("DELETE FROM employee_cost_breakdown WHERE employee_id = ?1", id); !r)
            return std::unexpected(database_failure(r.error()));
        if (auto r = conn.execute("DELETE FROM employees WHERE id = ?1", id); !r)
            return std::unexpected(database_failure(r.error()));
        if (auto r = tx->commit(); !r) return std::unexpected(database_failure(r.error()));
        return {};
    });
}

}  // namespace vantrel
