#include "commands/employees.hpp"

#include <utility>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

namespace {

const std::string& employee_select() {
    static const std::string sql = "SELECT " + select_columns<Employee>() + " FROM employees";
    return sql;
}

DbResult<Employee> read_employee(const Connection& conn, const std::string& id) {
    return conn.query_row(employee_select() + " WHERE id = ?1", record_from_row<Employee>, id);
}

// Only these exact spellings default the loading; "Casual" does not.
std::optional<double> settled_casual_loading(const CreateEmployeeInput& input) {
    if (input.casual_loading_rate) return input.casual_loading_rate;
    if (input.employment_type == "casual" || input.employment_type == "CAS") return 0.25;
    return std::nullopt;
}

}  // namespace

std::expected<Employee, std::string> create_employee(CreateEmployeeInput input, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<Employee, std::string> {
        const std::string id = new_record_id();
        const std::string now = utc_now_rfc3339();
        auto inserted = conn.execute(
            "INSERT INTO employees (id, employee_number, first_name, last_name, email, phone, position, department, "
            "employment_type, start_date, pay_rate, pay_frequency, pay_schedule, award_level, casual_loading_rate, "
            "status, source, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
            "?13, ?14, ?15, ?16, ?17, ?18, ?19)",
            id, input.employee_number, input.first_name, input.last_name, input.email, input.phone, input.position,
            input.department, input.employment_type, input.start_date, input.pay_rate, input.pay_frequency,
            input.pay_schedule, input.award_level, settled_casual_loading(input), "active", "manual", now, now);
        if (!inserted) return std::unexpected(database_error(inserted.error()));
        auto employee = read_employee(conn, id);
        if (!employee) return std::unexpected(database_error(employee.error()));
        return std::move(*employee);
    });
}

std::expected<std::optional<Employee>, std::string> get_employee(std::string id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<std::optional<Employee>, std::string> {
        auto employee = conn.query_optional(employee_select() + " WHERE id = ?1", record_from_row<Employee>, id);
        if (!employee) return std::unexpected(database_error(employee.error()));
        return std::move(*employee);
    });
}

std::expected<std::vector<Employee>, std::string> get_employees(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> std::expected<std::vector<Employee>, std::string> {
        auto employees = conn.query_map(employee_select() + " ORDER BY last_name ASC, first_name ASC",
                                        record_from_row<Employee>);
        if (!employees) return std::unexpected(database_error(employees.error()));
        return std::move(*employees);
    });
}

std::expected<Employee, std::string> update_employee(UpdateEmployeeInput input, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<Employee, std::string> {
        const std::string now = utc_now_rfc3339();
        std::string assignments;
        std::vector<SqlValue> values;
        auto set = [&](std::string_view column, const auto& field) {
            if (!field) return;
            if (!assignments.empty()) assignments += ", ";
            assignments += column;
            assignments += " = ?";
            values.emplace_back(*field);
        };
        // The input's field order; `null` and an absent key both leave a column as it is.
        set("employee_number", input.employee_number);
        set("first_name", input.first_name);
        set("last_name", input.last_name);
        set("email", input.email);
        set("phone", input.phone);
        set("position", input.position);
        set("department", input.department);
        set("employment_type", input.employment_type);
        set("start_date", input.start_date);
        set("end_date", input.end_date);
        set("status", input.status);
        set("pay_rate", input.pay_rate);
        set("pay_frequency", input.pay_frequency);
        set("pay_schedule", input.pay_schedule);
        set("award_level", input.award_level);
        set("casual_loading_rate", input.casual_loading_rate);
        set("updated_at", std::optional<std::string>(now));
        values.emplace_back(input.id);

        auto updated = conn.execute_values("UPDATE employees SET " + assignments + " WHERE id = ?", values);
        if (!updated) return std::unexpected(database_error(updated.error()));
        auto employee = read_employee(conn, input.id);
        if (!employee) return std::unexpected(database_error(employee.error()));
        return std::move(*employee);
    });
}

std::expected<void, std::string> delete_employee(std::string id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        // The breakdowns' foreign key does not cascade, so they go first; both deletions stand or
        // fall together.
        auto tx = conn.transaction();
        if (!tx) return std::unexpected(database_error(tx.error()));
        if (auto r = conn.execute("DELETE FROM employee_cost_breakdown WHERE employee_id = ?1", id); !r)
            return std::unexpected(database_error(r.error()));
        if (auto r = conn.execute("DELETE FROM employees WHERE id = ?1", id); !r)
            return std::unexpected(database_error(r.error()));
        if (auto r = tx->commit(); !r) return std::unexpected(database_error(r.error()));
        return {};
    });
}

}  // namespace vantrel
