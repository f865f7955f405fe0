#pragma once
// Pay runs (table `payroll_runs`) and what each employee was paid in them (table
// `payroll_line_items`). A run's five totals are the sums of its line items, recomputed whenever a
// line item is added here.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "records/workforce.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// A new "draft" run from "manual" with all totals 0, as stored. Each date must be a day of the
// calendar (stored as "%Y-%m-%d"), the period may not end before it starts, nor the payment fall
// before the period starts; such a run is refused with the reason and nothing is written.
Result<PayrollRun> create_payroll_run(CreatePayrollRunInput input, DatabaseConnection& db);

// The run with that id, or nothing.
Result<std::optional<PayrollRun>> get_payroll_run(std::string id, DatabaseConnection& db);

// Every run, latest period start first.
Result<std::vector<PayrollRun>> get_payroll_runs(DatabaseConnection& db);

// Removes the run; its line items go with it through their cascading foreign key.
Result<void> delete_payroll_run(std::string id, DatabaseConnection& db);

// The largest total a run may hold: far past any payroll, and small enough that every cent of it
// is still exact.
inline constexpr double kMaxPayrollFigure = 1e13;

// The most one line item may pay (more than two years at the highest pay rate an employee may
// have), and the most hours it may count (every hour of a leap year).
inline constexpr double kMaxLineItemAmount = 10'000'000;
inline constexpr double kMaxLineItemHours = 24 * 366;

// Stores the line item and recomputes its run's totals in one transaction; answers the line item.
// Hours from 0 to kMaxLineItemHours, amounts from 0 to kMaxLineItemAmount in whole cents (stored
// as those cents) and net pay no more than gross wages; any other figure is refused, by its
// field's name, before anything is written. So is an item that would carry one of the run's
// totals (each exact to the cent) past kMaxPayrollFigure, which is then not written either.
Result<PayrollLineItem> create_payroll_line_item(CreatePayrollLineItemInput input,
                                                 DatabaseConnection& db);

// The run's line items, oldest first (empty for a run that does not exist).
Result<std::vector<PayrollLineItem>> get_payroll_line_items(std::string payroll_run_id,
                                                            DatabaseConnection& db);

}  // namespace vantrel
