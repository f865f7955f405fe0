#pragma once
// The page's inputs that create and change a table's rows (derived from each record's field list,
// beside the record), with a reader for each under the argument key `input`; and the readers of
// the records that arrive under keys of their own (`messages`, `calculation`).

#include <string_view>
#include <vector>

#include "ipc/inputs.hpp"
#include "ipc/record.hpp"
#include "records/business_records.hpp"
#include "records/chat_records.hpp"
#include "records/compliance.hpp"
#include "records/workforce.hpp"

namespace vantrel {

// Reads the input under `input` and fails with the full "invalid args ..." text; `command` is the
// calling command's name.
template <ipc::Record Input>
ArgResult<Input> read_input_arg(const ipc::Args& args, std::string_view command) {
    return ipc::read_arg<Input>(args, command, "input");
}

inline constexpr auto read_create_compliance_document_input_arg = &read_input_arg<CreateComplianceDocumentInput>;
inline constexpr auto read_update_compliance_document_input_arg = &read_input_arg<UpdateComplianceDocumentInput>;
inline constexpr auto read_create_employee_input_arg = &read_input_arg<CreateEmployeeInput>;
inline constexpr auto read_update_employee_input_arg = &read_input_arg<UpdateEmployeeInput>;
inline constexpr auto read_create_payroll_run_input_arg = &read_input_arg<CreatePayrollRunInput>;
inline constexpr auto read_create_payroll_line_item_input_arg = &read_input_arg<CreatePayrollLineItemInput>;
inline constexpr auto read_create_bank_account_input_arg = &read_input_arg<CreateBankAccountInput>;
inline constexpr auto read_update_bank_account_input_arg = &read_input_arg<UpdateBankAccountInput>;
inline constexpr auto read_create_vendor_input_arg = &read_input_arg<CreateVendorInput>;
inline constexpr auto read_update_vendor_input_arg = &read_input_arg<UpdateVendorInput>;

inline ArgResult<std::vector<DorroMessage>> read_dorro_messages_arg(const ipc::Args& args, std::string_view command) {
    return ipc::read_arg<std::vector<DorroMessage>>(args, command, "messages");
}
inline ArgResult<LaborCostCalculation> read_labor_cost_calculation_arg(const ipc::Args& args,
                                                                       std::string_view command) {
    return ipc::read_arg<LaborCostCalculation>(args, command, "calculation");
}

}  // namespace vantrel
