#pragma once
// The true-cost engine: what an employee really costs per hour once superannuation, workers'
// compensation, payroll tax, casual loading, leave and the per-hour overheads are added to the
// base pay. Rates come from the seeded tables `industry_cost_factors` and `payroll_tax_rates`;
// each computed breakdown is stored once per employee and UTC month in `employee_cost_breakdown`.

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "records/workforce.hpp"

namespace vantrel {

class Connection;
class DatabaseConnection;
class Statement;

// The business's state and industry as stored; "NSW" and "other" stand in for a missing row, a
// NULL value or a failed read. Never fails. The caller holds the lock.
std::pair<std::string, std::string> load_business_state_industry(const Connection& conn);

// One employee's breakdown, computed now and stored nowhere. The caller holds the lock.
// Fails with "Employee not found: {}" or "Employee {} has no valid pay rate".
std::expected<TrueCostBreakdown, std::string> compute_true_cost(const Connection& conn, const std::string& employee_id);

// Stores the breakdown as the current UTC month's row of its employee, replacing an earlier row
// of the same month. The caller holds the lock.
std::expected<void, std::string> save_cost_breakdown(const Connection& conn, const TrueCostBreakdown& breakdown);

// Body of `calculate_all_true_costs`: computes and stores every active employee that has a pay
// rate; an employee that cannot be computed is left out with a warning on standard error.
std::expected<TrueCostSummary, std::string> calculate_all_true_costs(DatabaseConnection& db);

// Body of `calculate_employee_true_cost`: computes one employee and stores nothing.
std::expected<TrueCostBreakdown, std::string> calculate_employee_true_cost(std::string employee_id,
                                                                         DatabaseConnection& db);

// Recomputes and stores every active employee that has a pay rate; the caller holds the lock.
// Employees that cannot be computed are reported on standard error only.
void recalculate_all_true_costs(Connection& conn);

// The entry point for the accounting sync: takes the lock, then recalculates. Its only failure is
// the poisoned-lock text.
std::expected<void, std::string> recalculate_all_true_costs_locked(DatabaseConnection& db);
inline std::expected<void, std::string> recalculate_all_true_costs(DatabaseConnection& db) {
    return recalculate_all_true_costs_locked(db);
}

}  // namespace vantrel
