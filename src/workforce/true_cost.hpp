#pragma once
// The true-cost engine: what an employee really costs per hour once superannuation, workers'
// compensation, payroll tax, casual loading, leave and the per-hour overheads are added to the
// base pay. Rates come from the seeded tables `industry_cost_factors` and `payroll_tax_rates`;
// each computed breakdown is stored once per employee and UTC month in `employee_cost_breakdown`.
//
// A breakdown has a calculation date: the UTC day it is computed on. It decides the month the
// breakdown is stored under, the superannuation guarantee rate in force and the twelve months of
// payroll that decide payroll tax. Stored rows keep the rate they were computed with.

#include <chrono>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "error.hpp"
#include "records/workforce.hpp"

namespace vantrel {

class Clock;
class Connection;
class DatabaseConnection;
class Statement;

// The superannuation guarantee in force on `day`, as a percentage: 11.5 before 1 July 2025 and
// 12 from that day on.
double superannuation_guarantee_rate(std::chrono::year_month_day day);

// The business's state and industry as stored; "NSW" and "other" stand in for a missing row, a
// NULL value or a failed read. Never fails. The caller holds the lock.
std::pair<std::string, std::string> load_business_state_industry(const Connection& conn);

// One employee's breakdown as of the calculation date `on`, stored nowhere. The caller holds the
// lock. Fails with "Employee not found: {}" or "Employee {} has no valid pay rate".
Result<TrueCostBreakdown> compute_true_cost(const Connection& conn, const std::string& employee_id,
                                            std::chrono::year_month_day on);

// Computes and stores every active employee that has a pay rate, as of the calculation date `on`
// and under its month; an employee that cannot be computed is left out of the figures, with a
// warning on standard error and the reason, naming the employee, in `not_costed`.
Result<TrueCostSummary> calculate_all_true_costs_on(DatabaseConnection& db, std::chrono::year_month_day on);

// Recomputes and stores every active employee that has a pay rate, as of the calculation date
// `on`; the caller holds the lock. Employees that cannot be computed are reported on standard
// error only.
void recalculate_all_true_costs(Connection& conn, std::chrono::year_month_day on);

// The entry point for the accounting sync: takes the lock, then recalculates as of today on the
// sync's clock (the same clock the commands read). Its only failure is the poisoned-lock text.
std::expected<void, std::string> recalculate_all_true_costs_locked(DatabaseConnection& db, const Clock& clock);

}  // namespace vantrel
