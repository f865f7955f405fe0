#include "commands/employees.hpp"

#include <utility>

#include "database/connection.hpp"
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

}  // namespace

Result<Employee> create_employee(CreateEmployeeInput input, DatabaseConnection& db) {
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
    return update_and_read_back<Employee>(db, table, input);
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
