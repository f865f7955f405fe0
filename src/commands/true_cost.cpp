#include "commands/true_cost.hpp"

#include <utility>

#include "database/connection.hpp"
#include "services/clock.hpp"
#include "workforce/true_cost.hpp"

namespace vantrel {

std::expected<TrueCostSummary, std::string> calculate_all_true_costs(DatabaseConnection& db, const Clock& clock) {
    return calculate_all_true_costs_on(db, calculation_day(clock));
}

std::expected<TrueCostBreakdown, std::string> calculate_employee_true_cost(std::string employee_id,
                                                                         DatabaseConnection& db, const Clock& clock) {
    return db.with_lock([&](Connection& conn) { return compute_true_cost(conn, employee_id, calculation_day(clock)); });
}

}  // namespace vantrel
