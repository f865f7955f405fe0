#pragma once
// Saved labour-cost scenarios (table `labor_cost_calculations`). The page computes every figure;
// the back end keeps the scenarios exactly as sent.

#include <expected>
#include <string>
#include <vector>

#include "records/workforce.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Stores the scenario under a new id and time (the ones sent are discarded) and answers the id.
Result<std::string> save_labor_cost_calculation(LaborCostCalculation calculation,
                                                DatabaseConnection& db);

// Every stored scenario, newest first.
Result<std::vector<LaborCostCalculation>> load_labor_cost_calculations(DatabaseConnection& db);

// Removes the scenario with that id; an unknown id is no error.
Result<void> delete_labor_cost_calculation(std::string id, DatabaseConnection& db);

}  // namespace vantrel
