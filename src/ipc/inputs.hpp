#pragma once
// Records that commands receive as one argument (`calculation`, `messages`),
// each declared once; the declaration gives both the object and the array form
// and, for LaborCostCalculation, also its JSON form on the way out. The inputs
// that create and change a table's rows are derived from the table's record,
// beside it (records/input_records.hpp gathers them).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel {

// ---- chat histories ------------------------------------------------------------

struct ChatMessage {
    std::string role;
    std::string content;
};
VANTREL_RECORD(ChatMessage, VANTREL_FIELD(role), VANTREL_FIELD(content));

struct DorroMessage {
    std::string role;
    std::string content;
};
VANTREL_RECORD(DorroMessage, VANTREL_FIELD(role), VANTREL_FIELD(content));

// ---- labour-cost calculation (input of save_labor_cost_calculation and the
//      element of load_labor_cost_calculations' reply) -------------------------------

struct LaborCostCalculation {
    std::string id;
    std::string name;
    std::string created_at;
    std::int32_t num_employees = 0;
    std::string employment_pay_type;
    std::optional<double> hourly_rate;
    std::optional<double> weekly_pay;
    std::optional<double> annual_salary;
    double hours_per_week = 0.0;
    std::string employment_type;
    std::string state;
    std::string industry;
    double super_rate = 0.0;
    double workers_comp_rate = 0.0;
    double payroll_tax_rate = 0.0;
    double leave_loading_rate = 0.0;
    double uniforms_cost = 0.0;
    double tools_cost = 0.0;
    double vehicle_cost = 0.0;
    double phone_cost = 0.0;
    double training_cost = 0.0;
    double base_hourly = 0.0;
    double true_hourly_cost = 0.0;
    double burden_percentage = 0.0;
    double total_weekly_cost = 0.0;
    double total_monthly_cost = 0.0;
    double total_annual_cost = 0.0;
};
VANTREL_RECORD(LaborCostCalculation, VANTREL_FIELD(id), VANTREL_FIELD(name), VANTREL_FIELD(created_at),
               VANTREL_FIELD(num_employees), VANTREL_FIELD(employment_pay_type), VANTREL_FIELD(hourly_rate),
               VANTREL_FIELD(weekly_pay), VANTREL_FIELD(annual_salary), VANTREL_FIELD(hours_per_week),
               VANTREL_FIELD(employment_type), VANTREL_FIELD(state), VANTREL_FIELD(industry),
               VANTREL_FIELD(super_rate), VANTREL_FIELD(workers_comp_rate), VANTREL_FIELD(payroll_tax_rate),
               VANTREL_FIELD(leave_loading_rate), VANTREL_FIELD(uniforms_cost), VANTREL_FIELD(tools_cost),
               VANTREL_FIELD(vehicle_cost), VANTREL_FIELD(phone_cost), VANTREL_FIELD(training_cost),
               VANTREL_FIELD(base_hourly), VANTREL_FIELD(true_hourly_cost), VANTREL_FIELD(burden_percentage),
               VANTREL_FIELD(total_weekly_cost), VANTREL_FIELD(total_monthly_cost),
               VANTREL_FIELD(total_annual_cost));

// ---- argument readers ----------------------------------------------------------------
// Each reads its record under its argument key and fails with the full
// "invalid args ..." text. `command` is the calling command's name.

template <class T>
using ArgResult = std::expected<T, std::string>;

ArgResult<std::vector<ChatMessage>> read_chat_messages_arg(const ipc::Args& args, std::string_view command);
ArgResult<std::vector<DorroMessage>> read_dorro_messages_arg(const ipc::Args& args, std::string_view command);
// `fileData`: the bytes of a file as a JSON array of 0..255, absent or null for none.
ArgResult<std::optional<std::vector<std::uint8_t>>> read_file_data_arg(const ipc::Args& args,
                                                                       std::string_view command);
ArgResult<LaborCostCalculation> read_labor_cost_calculation_arg(const ipc::Args& args, std::string_view command);

}  // namespace vantrel
