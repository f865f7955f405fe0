#include "commands/true_cost.hpp"

#include <utility>

#include "database/connection.hpp"
#include "services/clock.hpp"
#include "workforce/true_cost.hpp"

namespace vantrel {

Result<TrueCostSummary> calculate_all_true_costs(DatabaseConnection& db, const Clock& clock) {
    return calculate_all_true_costs_on(db, utc_today(clock));
}

Result<TrueCostBreakdown> calculate_employee_true_cost(std::string employee_id,
                                                       DatabaseConnection& db, const Clock& clock) {
    return db.with_lock([&](Connection& conn) -> Result<TrueCostBreakdown> {
        return compute_true_cost(conn, employee_id, utc_today(clock));
    });
}

}  // namespace vantrel
