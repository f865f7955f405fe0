#pragma once
// Workforce records as the page receives them. `LaborCostCalculation` is declared with the command
// inputs (ipc/inputs.hpp): the same 27 fields travel in both directions.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/inputs.hpp"
#include "ipc/record.hpp"

namespace vantrel {

// Table `employees`. The later columns `award_level` and `casual_loading_rate` (a fraction: 0.25
// is 25 per cent) are written between `super_member_number` and `xero_employee_id`.
struct Employee {
    std::string id;
    std::optional<std::string> employee_number;
    std::string first_name;
    std::string last_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> position;
    std::optional<std::string> department;
    std::optional<std::string> employment_type;
    std::optional<std::string> start_date;
    std::optional<std::string> end_date;
    std::string status;
    std::optional<double> pay_rate;
    std::optional<std::string> pay_frequency;
    std::optional<std::string> pay_schedule;
    std::optional<std::string> tfn;
    std::optional<std::string> tax_scale;
    std::optional<std::string> super_fund_name;
    std::optional<std::string> super_member_number;
    std::optional<std::string> award_level;
    std::optional<double> casual_loading_rate;
    std::optional<std::string> xero_employee_id;
    std::string source;
    std::string created_at;
    std::string updated_at;
};
VANTREL_RECORD(Employee, VANTREL_FIELD(id), VANTREL_FIELD(employee_number), VANTREL_FIELD(first_name),
               VANTREL_FIELD(last_name), VANTREL_FIELD(email), VANTREL_FIELD(phone), VANTREL_FIELD(position),
               VANTREL_FIELD(department), VANTREL_FIELD(employment_type), VANTREL_FIELD(start_date),
               VANTREL_FIELD(end_date), VANTREL_FIELD(status), VANTREL_FIELD(pay_rate), VANTREL_FIELD(pay_frequency),
               VANTREL_FIELD(pay_schedule), VANTREL_FIELD(tfn), VANTREL_FIELD(tax_scale),
               VANTREL_FIELD(super_fund_name), VANTREL_FIELD(super_member_number), VANTREL_FIELD(award_level),
               VANTREL_FIELD(casual_loading_rate), VANTREL_FIELD(xero_employee_id), VANTREL_FIELD(source),
               VANTREL_FIELD(created_at), VANTREL_FIELD(updated_at));

// Table `payroll_runs`, every column.
struct PayrollRun {
    std::string id;
    std::string pay_period_start;
    std::string pay_period_end;
    std::string payment_date;
    std::string status;
    double total_gross_wages = 0.0;
    double total_tax_withheld = 0.0;
    double total_super = 0.0;
    double total_deductions = 0.0;
    double total_net_pay = 0.0;
    std::optional<std::string> xero_payrun_id;
    std::string source;
    std::string created_at;
    std::string updated_at;
};
VANTREL_RECORD(PayrollRun, VANTREL_FIELD(id), VANTREL_FIELD(pay_period_start), VANTREL_FIELD(pay_period_end),
               VANTREL_FIELD(payment_date), VANTREL_FIELD(status), VANTREL_FIELD(total_gross_wages),
               VANTREL_FIELD(total_tax_withheld), VANTREL_FIELD(total_super), VANTREL_FIELD(total_deductions),
               VANTREL_FIELD(total_net_pay), VANTREL_FIELD(xero_payrun_id), VANTREL_FIELD(source),
               VANTREL_FIELD(created_at), VANTREL_FIELD(updated_at));

// Table `payroll_line_items`, every column.
struct PayrollLineItem {
    std::string id;
    std::string payroll_run_id;
    std::string employee_id;
    std::optional<double> hours_worked;
    std::optional<double> regular_hours;
    std::optional<double> overtime_hours;
    double gross_wages = 0.0;
    double tax_withheld = 0.0;
    double super_contribution = 0.0;
    double other_deductions = 0.0;
    double net_pay = 0.0;
    std::optional<std::string> notes;
    std::string created_at;
};
VANTREL_RECORD(PayrollLineItem, VANTREL_FIELD(id), VANTREL_FIELD(payroll_run_id), VANTREL_FIELD(employee_id),
               VANTREL_FIELD(hours_worked), VANTREL_FIELD(regular_hours), VANTREL_FIELD(overtime_hours),
               VANTREL_FIELD(gross_wages), VANTREL_FIELD(tax_withheld), VANTREL_FIELD(super_contribution),
               VANTREL_FIELD(other_deductions), VANTREL_FIELD(net_pay), VANTREL_FIELD(notes),
               VANTREL_FIELD(created_at));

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
};
VANTREL_RECORD(TrueCostSummary, VANTREL_FIELD(employees), VANTREL_FIELD(total_annual_cost),
               VANTREL_FIELD(average_markup_pct), VANTREL_FIELD(business_state), VANTREL_FIELD(business_industry));

}  // namespace vantrel
