#pragma once
// The true-cost commands: the engine (workforce/true_cost.hpp) run as of today on the
// application's clock.

#include <expected>
#include <string>

#include "records/workforce.hpp"
#include "error.hpp"

namespace vantrel {

class Clock;
class DatabaseConnection;

// Computes and stores every active employee that has a pay rate; an employee that cannot be
// computed is left out with a warning on standard error.
Result<TrueCostSummary> calculate_all_true_costs(DatabaseConnection& db, const Clock& clock);

// Computes one employee and stores nothing.
Result<TrueCostBreakdown> calculate_employee_true_cost(std::string employee_id,
                                                       DatabaseConnection& db, const Clock& clock);

}  // namespace vantrel
