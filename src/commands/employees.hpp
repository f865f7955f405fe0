#pragma once
// The business's employees (table `employees`): the bodies of the employee commands. Each takes
// the connection's lock for all of its statements; database failures come back as the database's
// own text.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "records/workforce.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Stores a new employee ("active", "manual"; a casual without a loading gets 0.25) and answers
// the row as stored.
Result<Employee> create_employee(CreateEmployeeInput input, DatabaseConnection& db);

// The employee with that id, or nothing.
Result<std::optional<Employee>> get_employee(std::string id, DatabaseConnection& db);

// Every employee, by last name, then first name (byte order).
Result<std::vector<Employee>> get_employees(DatabaseConnection& db);

// Sets the given fields and `updated_at`; a field that is not given is left as it is.
Result<Employee> update_employee(UpdateEmployeeInput input, DatabaseConnection& db);

// Removes the employee with its stored cost breakdowns (and, through the cascade, its payroll
// line items) in one transaction.
Result<void> delete_employee(std::string id, DatabaseConnection& db);

}  // namespace vantrel
