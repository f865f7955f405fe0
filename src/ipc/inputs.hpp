#pragma once
// Records that commands receive as one argument (`input`, `calculation`,
// `messages`), each declared once; the declaration gives both the object and
// the array form and, for LaborCostCalculation, also its JSON form on the way out.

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

// ---- compliance documents ------------------------------------------------------

struct CreateComplianceDocumentInput {
    std::string user_id;
    std::string name;
    std::string category;
    std::optional<std::string> subcategory;
    std::optional<std::string> issuing_authority;
    std::optional<std::string> document_number;
    std::optional<std::string> holder_name;
    std::optional<std::string> issue_date;
    std::optional<std::string> expiry_date;
    std::optional<std::string> notes;
    std::optional<std::string> reminder_days;
    std::optional<std::string> file_name;
    std::optional<std::string> file_type;
};
VANTREL_RECORD(CreateComplianceDocumentInput, VANTREL_FIELD(user_id), VANTREL_FIELD(name), VANTREL_FIELD(category),
               VANTREL_FIELD(subcategory), VANTREL_FIELD(issuing_authority), VANTREL_FIELD(document_number),
               VANTREL_FIELD(holder_name), VANTREL_FIELD(issue_date), VANTREL_FIELD(expiry_date),
               VANTREL_FIELD(notes), VANTREL_FIELD(reminder_days), VANTREL_FIELD(file_name),
               VANTREL_FIELD(file_type));

struct UpdateComplianceDocumentInput {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> category;
    std::optional<std::string> subcategory;
    std::optional<std::string> issuing_authority;
    std::optional<std::string> document_number;
    std::optional<std::string> holder_name;
    std::optional<std::string> issue_date;
    std::optional<std::string> expiry_date;
    std::optional<std::string> notes;
    std::optional<std::string> reminder_days;
};
VANTREL_RECORD(UpdateComplianceDocumentInput, VANTREL_FIELD(id), VANTREL_FIELD(name), VANTREL_FIELD(category),
               VANTREL_FIELD(subcategory), VANTREL_FIELD(issuing_authority), VANTREL_FIELD(document_number),
               VANTREL_FIELD(holder_name), VANTREL_FIELD(issue_date), VANTREL_FIELD(expiry_date),
               VANTREL_FIELD(notes), VANTREL_FIELD(reminder_days));

// ---- employees -------------------------------------------------------------------

struct CreateEmployeeInput {
    std::optional<std::string> employee_number;
    std::string first_name;
    std::string last_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> position;
    std::optional<std::string> department;
    std::optional<std::string> employment_type;
    std::optional<std::string> start_date;
    std::optional<double> pay_rate;
    std::optional<std::string> pay_frequency;
    std::optional<std::string> pay_schedule;
    std::optional<std::string> award_level;
    std::optional<double> casual_loading_rate;
};
VANTREL_RECORD(CreateEmployeeInput, VANTREL_FIELD(employee_number), VANTREL_FIELD(first_name),
               VANTREL_FIELD(last_name), VANTREL_FIELD(email), VANTREL_FIELD(phone), VANTREL_FIELD(position),
               VANTREL_FIELD(department), VANTREL_FIELD(employment_type), VANTREL_FIELD(start_date),
               VANTREL_FIELD(pay_rate), VANTREL_FIELD(pay_frequency), VANTREL_FIELD(pay_schedule),
               VANTREL_FIELD(award_level), VANTREL_FIELD(casual_loading_rate));

struct UpdateEmployeeInput {
    std::string id;
    std::optional<std::string> employee_number;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> position;
    std::optional<std::string> department;
    std::optional<std::string> employment_type;
    std::optional<std::string> start_date;
    std::optional<std::string> end_date;
    std::optional<std::string> status;
    std::optional<double> pay_rate;
    std::optional<std::string> pay_frequency;
    std::optional<std::string> pay_schedule;
    std::optional<std::string> award_level;
    std::optional<double> casual_loading_rate;
};
VANTREL_RECORD(UpdateEmployeeInput, VANTREL_FIELD(id), VANTREL_FIELD(employee_number), VANTREL_FIELD(first_name),
               VANTREL_FIELD(last_name), VANTREL_FIELD(email), VANTREL_FIELD(phone), VANTREL_FIELD(position),
               VANTREL_FIELD(department), VANTREL_FIELD(employment_type), VANTREL_FIELD(start_date),
               VANTREL_FIELD(end_date), VANTREL_FIELD(status), VANTREL_FIELD(pay_rate),
               VANTREL_FIELD(pay_frequency), VANTREL_FIELD(pay_schedule), VANTREL_FIELD(award_level),
               VANTREL_FIELD(casual_loading_rate));

// ---- payroll -------------------------------------------------------------------------

struct CreatePayrollRunInput {
    std::string pay_period_start;
    std::string pay_period_end;
    std::string payment_date;
};
VANTREL_RECORD(CreatePayrollRunInput, VANTREL_FIELD(pay_period_start), VANTREL_FIELD(pay_period_end),
               VANTREL_FIELD(payment_date));

struct CreatePayrollLineItemInput {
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
};
VANTREL_RECORD(CreatePayrollLineItemInput, VANTREL_FIELD(payroll_run_id), VANTREL_FIELD(employee_id),
               VANTREL_FIELD(hours_worked), VANTREL_FIELD(regular_hours), VANTREL_FIELD(overtime_hours),
               VANTREL_FIELD(gross_wages), VANTREL_FIELD(tax_withheld), VANTREL_FIELD(super_contribution),
               VANTREL_FIELD(other_deductions), VANTREL_FIELD(net_pay), VANTREL_FIELD(notes));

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

// ---- bank accounts and vendors -------------------------------------------------------

struct CreateBankAccountInput {
    std::string account_name;
    std::optional<std::string> bank_name;
    std::optional<std::string> account_number_last4;
    std::optional<std::string> account_type;
    std::optional<std::string> currency;
    std::optional<double> current_balance;
    std::optional<bool> is_primary;
};
VANTREL_RECORD(CreateBankAccountInput, VANTREL_FIELD(account_name), VANTREL_FIELD(bank_name),
               VANTREL_FIELD(account_number_last4), VANTREL_FIELD(account_type), VANTREL_FIELD(currency),
               VANTREL_FIELD(current_balance), VANTREL_FIELD(is_primary));

struct UpdateBankAccountInput {
    std::string id;
    std::optional<std::string> account_name;
    std::optional<std::string> bank_name;
    std::optional<std::string> account_number_last4;
    std::optional<std::string> account_type;
    std::optional<double> current_balance;
    std::optional<bool> is_primary;
    std::optional<bool> is_active;
};
VANTREL_RECORD(UpdateBankAccountInput, VANTREL_FIELD(id), VANTREL_FIELD(account_name), VANTREL_FIELD(bank_name),
               VANTREL_FIELD(account_number_last4), VANTREL_FIELD(account_type), VANTREL_FIELD(current_balance),
               VANTREL_FIELD(is_primary), VANTREL_FIELD(is_active));

struct CreateVendorInput {
    std::string vendor_name;
    std::optional<std::string> vendor_type;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> address;
    std::optional<std::string> payment_terms;
};
VANTREL_RECORD(CreateVendorInput, VANTREL_FIELD(vendor_name), VANTREL_FIELD(vendor_type), VANTREL_FIELD(email),
               VANTREL_FIELD(phone), VANTREL_FIELD(address), VANTREL_FIELD(payment_terms));

struct UpdateVendorInput {
    std::string id;
    std::optional<std::string> vendor_name;
    std::optional<std::string> vendor_type;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> address;
    std::optional<std::string> payment_terms;
};
VANTREL_RECORD(UpdateVendorInput, VANTREL_FIELD(id), VANTREL_FIELD(vendor_name), VANTREL_FIELD(vendor_type),
               VANTREL_FIELD(email), VANTREL_FIELD(phone), VANTREL_FIELD(address), VANTREL_FIELD(payment_terms));

// ---- argument readers ----------------------------------------------------------------
// Each reads its record under its argument key and fails with the full
// "invalid args ..." text. `command` is the calling command's name.

template <class T>
using ArgResult = std::expected<T, std::string>;

ArgResult<std::vector<ChatMessage>> read_chat_messages_arg(const ipc::Args& args, std::string_view command);
ArgResult<std::vector<DorroMessage>> read_dorro_messages_arg(const ipc::Args& args, std::string_view command);
ArgResult<CreateComplianceDocumentInput> read_create_compliance_document_input_arg(const ipc::Args& args,
                                                                                 std::string_view command);
ArgResult<UpdateComplianceDocumentInput> read_update_compliance_document_input_arg(const ipc::Args& args,
                                                                                 std::string_view command);
// `fileData`: the bytes of a file as a JSON array of 0..255, absent or null for none.
ArgResult<std::optional<std::vector<std::uint8_t>>> read_file_data_arg(const ipc::Args& args,
                                                                       std::string_view command);
ArgResult<CreateEmployeeInput> read_create_employee_input_arg(const ipc::Args& args, std::string_view command);
ArgResult<UpdateEmployeeInput> read_update_employee_input_arg(const ipc::Args& args, std::string_view command);
ArgResult<CreatePayrollRunInput> read_create_payroll_run_input_arg(const ipc::Args& args, std::string_view command);
ArgResult<CreatePayrollLineItemInput> read_create_payroll_line_item_input_arg(const ipc::Args& args,
                                                                           std::string_view command);
ArgResult<LaborCostCalculation> read_labor_cost_calculation_arg(const ipc::Args& args, std::string_view command);
ArgResult<CreateBankAccountInput> read_create_bank_account_input_arg(const ipc::Args& args,
                                                                   std::string_view command);
ArgResult<UpdateBankAccountInput> read_update_bank_account_input_arg(const ipc::Args& args,
                                                                   std::string_view command);
ArgResult<CreateVendorInput> read_create_vendor_input_arg(const ipc::Args& args, std::string_view command);
ArgResult<UpdateVendorInput> read_update_vendor_input_arg(const ipc::Args& args, std::string_view command);

}  // namespace vantrel
