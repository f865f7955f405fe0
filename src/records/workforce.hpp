#pragma once
// Workforce records as the page receives them, and the saved labour-cost scenario the page also
// sends.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel {

// Table `employees`, and the page's inputs that add and change an employee. The later columns
// `award_level` and `casual_loading_rate` (a fraction: 0.25 is 25 per cent) are written between
// `super_member_number` and `xero_employee_id`. Tax and super details come only from the sync.
#define VANTREL_EMPLOYEE_FIELDS(F)                                               \
    /* field                type                        create    update   */  \
    F(id,                   std::string,                no,       id)          \
    F(employee_number,      std::optional<std::string>, same,     optional)    \
    F(first_name,           std::string,                same,     optional)    \
    F(last_name,            std::string,                same,     optional)    \
    F(email,                std::optional<std::string>, same,     optional)    \
    F(phone,                std::optional<std::string>, same,     optional)    \
    F(position,             std::optional<std::string>, same,     optional)    \
    F(department,           std::optional<std::string>, same,     optional)    \
    F(employment_type,      std::optional<std::string>, same,     optional)    \
    F(start_date,           std::optional<std::string>, same,     optional)    \
    F(end_date,             std::optional<std::string>, no,       optional)    \
    F(status,               std::string,                no,       optional)    \
    F(pay_rate,             std::optional<double>,      same,     optional)    \
    F(pay_frequency,        std::optional<std::string>, same,     optional)    \
    F(pay_schedule,         std::optional<std::string>, same,     optional)    \
    F(tfn,                  std::optional<std::string>, no,       no)          \
    F(tax_scale,            std::optional<std::string>, no,       no)          \
    F(super_fund_name,      std::optional<std::string>, no,       no)          \
    F(super_member_number,  std::optional<std::string>, no,       no)          \
    F(award_level,          std::optional<std::string>, same,     optional)    \
    F(casual_loading_rate,  std::optional<double>,      same,     optional)    \
    F(xero_employee_id,     std::optional<std::string>, no,       no)          \
    F(source,               std::string,                no,       no)          \
    F(created_at,           std::string,                no,       no)          \
    F(updated_at,           std::string,                no,       no)
VANTREL_TABLE_RECORD(Employee, VANTREL_EMPLOYEE_FIELDS);
VANTREL_CREATE_INPUT(CreateEmployeeInput, VANTREL_EMPLOYEE_FIELDS);
VANTREL_UPDATE_INPUT(UpdateEmployeeInput, VANTREL_EMPLOYEE_FIELDS);

// Table `payroll_runs`, every column, and the page's input that starts a run.
#define VANTREL_PAYROLL_RUN_FIELDS(F)                                            \
    /* field                type                        create    update   */  \
    F(id,                   std::string,                no,       no)          \
    F(pay_period_start,     std::string,                same,     no)          \
    F(pay_period_end,       std::string,                same,     no)          \
    F(payment_date,         std::string,                same,     no)          \
    F(status,               std::string,                no,       no)          \
    F(total_gross_wages,    double,                     no,       no)          \
    F(total_tax_withheld,   double,                     no,       no)          \
    F(total_super,          double,                     no,       no)          \
    F(total_deductions,     double,                     no,       no)          \
    F(total_net_pay,        double,                     no,       no)          \
    F(xero_payrun_id,       std::optional<std::string>, no,       no)          \
    F(source,               std::string,                no,       no)          \
    F(created_at,           std::string,                no,       no)          \
    F(updated_at,           std::string,                no,       no)
VANTREL_TABLE_RECORD(PayrollRun, VANTREL_PAYROLL_RUN_FIELDS);
VANTREL_CREATE_INPUT(CreatePayrollRunInput, VANTREL_PAYROLL_RUN_FIELDS);

// Table `payroll_line_items`, every column, and the page's input that adds a line to a run.
#define VANTREL_PAYROLL_LINE_ITEM_FIELDS(F)                                      \
    /* field                type                        create    update   */  \
    F(id,                   std::string,                no,       no)          \
    F(payroll_run_id,       std::string,                same,     no)          \
    F(employee_id,          std::string,                same,     no)          \
    F(hours_worked,         std::optional<double>,      same,     no)          \
    F(regular_hours,        std::optional<double>,      same,     no)          \
    F(overtime_hours,       std::optional<double>,      same,     no)          \
    F(gross_wages,          double,                     same,     no)          \
    F(tax_withheld,         double,                     same,     no)          \
    F(super_contribution,   double,                     same,     no)          \
    F(other_deductions,     double,                     same,     no)          \
    F(net_pay,              double,                     same,     no)          \
    F(notes,                std::optional<std::string>, same,     no)          \
    F(created_at,           std::string,                no,       no)
VANTREL_TABLE_RECORD(PayrollLineItem, VANTREL_PAYROLL_LINE_ITEM_FIELDS);
VANTREL_CREATE_INPUT(CreatePayrollLineItemInput, VANTREL_PAYROLL_LINE_ITEM_FIELDS);

// The true cost of one employee per hour. Fields from `base_hourly_rate` on mirror the columns of
// `employee_cost_breakdown`; rates are percent numbers (11.5 is 11.5 per cent), so
// `casual_loading_rate` here is the employee's stored fraction times 100.
struct TrueCostBreakdown {
    std::string employee_id;
    std::string employee_name;
    double base_hourly_rate = 0.0;
    std::string employment_type;
    double superannuation_rate = 0.0;
    double superannuation_per_hour = 0.0;
    double workers_comp_rate = 0.0;
    double workers_comp_per_hour = 0.0;
    double payroll_tax_rate = 0.0;
    double payroll_tax_per_hour = 0.0;
    bool payroll_tax_applies = false;
    double casual_loading_rate = 0.0;
    double casual_loading_per_hour = 0.0;
    double annual_leave_pct = 0.0;
    double sick_leave_pct = 0.0;
    double public_holiday_pct = 0.0;
    double total_leave_per_hour = 0.0;
    double payroll_processing_per_hour = 0.0;
    double training_onboarding_per_hour = 0.0;
    double uniform_equipment_per_hour = 0.0;
    double total_true_cost_per_hour = 0.0;
    double markup_percentage = 0.0;
    double annual_cost = 0.0;
};
VANTREL_RECORD(TrueCostBreakdown, VANTREL_FIELD(employee_id), VANTREL_FIELD(employee_name),
               VANTREL_FIELD(base_hourly_rate), VANTREL_FIELD(employment_type), VANTREL_FIELD(superannuation_rate),
               VANTREL_FIELD(superannuation_per_hour), VANTREL_FIELD(workers_comp_rate),
               VANTREL_FIELD(workers_comp_per_hour), VANTREL_FIELD(payroll_tax_rate),
               VANTREL_FIELD(payroll_tax_per_hour), VANTREL_FIELD(payroll_tax_applies),
               VANTREL_FIELD(casual_loading_rate), VANTREL_FIELD(casual_loading_per_hour),
               VANTREL_FIELD(annual_leave_pct), VANTREL_FIELD(sick_leave_pct), VANTREL_FIELD(public_holiday_pct),
               VANTREL_FIELD(total_leave_per_hour), VANTREL_FIELD(payroll_processing_per_hour),
               VANTREL_FIELD(training_onboarding_per_hour), VANTREL_FIELD(uniform_equipment_per_hour),
               VANTREL_FIELD(total_true_cost_per_hour), VANTREL_FIELD(markup_percentage),
               VANTREL_FIELD(annual_cost));

// The result of calculating every employee: not stored as such.
struct TrueCostSummary {
    std::vector<TrueCostBreakdown> employees;
    double total_annual_cost = 0.0;
    double average_markup_pct = 0.0;
    std::string business_state;
    std::string business_industry;
    // One sentence per active employee with a pay rate who could not be costed, naming them; they
    // are not in `employees` or the totals.
    std::vector<std::string> not_costed;
};
VANTREL_RECORD(TrueCostSummary, VANTREL_FIELD(employees), VANTREL_FIELD(total_annual_cost),
               VANTREL_FIELD(average_markup_pct), VANTREL_FIELD(business_state), VANTREL_FIELD(business_industry),
               VANTREL_FIELD(not_costed));

// A saved labour-cost scenario (table `labor_cost_calculations`): the argument `calculation` of
// `save_labor_cost_calculation` and the element of `load_labor_cost_calculations`' reply, the same
// 27 fields in both directions.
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

// The limits of the text the owner types into the workforce inputs (kept apart from the field
// lists, one list per table).
#define VANTREL_EMPLOYEE_TEXT(L)                                                                    \
    L(id, kLineText) L(employee_number, kLineText) L(first_name, kLineText) L(last_name, kLineText) \
    L(email, kLineText) L(phone, kLineText) L(position, kLineText) L(department, kLineText)        \
    L(employment_type, kLineText) L(start_date, kLineText) L(end_date, kLineText)                  \
    L(status, kLineText) L(pay_frequency, kLineText) L(pay_schedule, kLineText)                    \
    L(award_level, kLineText)
VANTREL_TEXT_LIMITS(CreateEmployeeInput, VANTREL_EMPLOYEE_TEXT);
VANTREL_TEXT_LIMITS(UpdateEmployeeInput, VANTREL_EMPLOYEE_TEXT);
#define VANTREL_PAYROLL_RUN_TEXT(L) L(pay_period_start, kLineText) L(pay_period_end, kLineText) L(payment_date, kLineText)
VANTREL_TEXT_LIMITS(CreatePayrollRunInput, VANTREL_PAYROLL_RUN_TEXT);
#define VANTREL_PAYROLL_LINE_ITEM_TEXT(L) L(payroll_run_id, kLineText) L(employee_id, kLineText) L(notes, kNoteText)
VANTREL_TEXT_LIMITS(CreatePayrollLineItemInput, VANTREL_PAYROLL_LINE_ITEM_TEXT);
#define VANTREL_LABOR_COST_CALCULATION_TEXT(L)                                                      \
    L(id, kLineText) L(name, kLineText) L(created_at, kLineText) L(employment_pay_type, kLineText) \
    L(employment_type, kLineText) L(state, kLineText) L(industry, kLineText)
VANTREL_TEXT_LIMITS(LaborCostCalculation, VANTREL_LABOR_COST_CALCULATION_TEXT);

}  // namespace vantrel
