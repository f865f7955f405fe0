#include "commands/calculators.hpp"

#include <utility>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

Result<std::string> save_labor_cost_calculation(LaborCostCalculation c, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<std::string> {
        const std::string id = new_record_id();
        const std::string created_at = utc_now_rfc3339();
        auto inserted = conn.execute(
            "INSERT INTO labor_cost_calculations (" + select_columns<LaborCostCalculation>() +
                ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
                "?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27)",
            id, c.name, created_at, c.num_employees, c.employment_pay_type, c.hourly_rate, c.weekly_pay,
            c.annual_salary, c.hours_per_week, c.employment_type, c.state, c.industry, c.super_rate,
            c.workers_comp_rate, c.payroll_tax_rate, c.leave_loading_rate, c.uniforms_cost, c.tools_cost,
            c.vehicle_cost, c.phone_cost, c.training_cost, c.base_hourly, c.true_hourly_cost, c.burden_percentage,
            c.total_weekly_cost, c.total_monthly_cost, c.total_annual_cost);
        if (!inserted) return std::unexpected(database_failure(inserted.error()));
        return id;
    });
}

Result<std::vector<LaborCostCalculation>> load_labor_cost_calculations(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<std::vector<LaborCostCalculation>> {
        auto rows = conn.query_map("SELECT " + select_columns<LaborCostCalculation>() +
                                       " FROM labor_cost_calculations ORDER BY created_at DESC",
                                   record_from_row<LaborCostCalculation>);
        if (!rows) return std::unexpected(database_failure(rows.error()));
        return std::move(*rows);
    });
}

Result<void> delete_labor_cost_calculation(std::string id, DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        if (auto r = conn.execute("DELETE FROM labor_cost_calculations WHERE id = ?1", id); !r)
            return std::unexpected(database_failure(r.error()));
        return {};
    });
}

}  // namespace vantrel
