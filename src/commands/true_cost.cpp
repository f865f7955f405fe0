#include "commands/true_cost.hpp"

#include <utility>

#include "database/connection.hpp"
#include "workforce/true_cost.hpp"

namespace vantrel {

std::expected<TrueCostSummary, std::string> calculate_all_true_costs(DatabaseConnection& db) {
    return calculate_all_true_costs_on(db, utc_today());
}

std::expected<TrueCostBreakdown, std::string> calculate_employee_true_cost(std::string employee_id,
                                                                         DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) { return compute_true_cost(conn, employee_id); });
}

}  // namespace vantrel
