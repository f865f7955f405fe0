#pragma once
// The page's inputs that create and change a table's rows (derived from each record's field list,
// beside the record), with a reader for each under the argument key `input`.

#include <string_view>

#include "ipc/inputs.hpp"
#include "ipc/record.hpp"
#include "records/business.hpp"
#include "records/compliance.hpp"
#include "records/workforce.hpp"

namespace vantrel {

// Reads the input under `input` and fails with the full "invalid args ..." text; `command` is the
// calling command's name.
template <ipc::Record Input>
ArgResult<Input> read_input_arg(const ipc::Args& args, std::string_view command) {
    return ipc::read_arg<Input>(args, command, "input");
}

inline ArgResult<CreateComplianceDocumentInput> read_create_compliance_document_input_arg(const ipc::Args& args,
                                                                                        std::string_view command) {
    return read_input_arg<CreateComplianceDocumentInput>(args, command);
}
inline ArgResult<UpdateComplianceDocumentInput> read_update_compliance_document_input_arg(const ipc::Args& args,
                                                                                        std::string_view command) {
    return read_input_arg<UpdateComplianceDocumentInput>(args, command);
}
inline ArgResult<CreateEmployeeInput> read_create_employee_input_arg(const ipc::Args& args, std::string_view command) {
    return read_input_arg<CreateEmployeeInput>(args, command);
}
inline ArgResult<UpdateEmployeeInput> read_update_employee_input_arg(const ipc::Args& args, std::string_view command) {
    return read_input_arg<UpdateEmployeeInput>(args, command);
}
inline ArgResult<CreatePayrollRunInput> read_create_payroll_run_input_arg(const ipc::Args& args,
                                                                        std::string_view command) {
    return read_input_arg<CreatePayrollRunInput>(args, command);
}
inline ArgResult<CreatePayrollLineItemInput> read_create_payroll_line_item_input_arg(const ipc::Args& args,
                                                                                  std::string_view command) {
    return read_input_arg<CreatePayrollLineItemInput>(args, command);
}
inline ArgResult<CreateBankAccountInput> read_create_bank_account_input_arg(const ipc::Args& args,
                                                                          std::string_view command) {
    return read_input_arg<CreateBankAccountInput>(args, command);
}
inline ArgResult<UpdateBankAccountInput> read_update_bank_account_input_arg(const ipc::Args& args,
                                                                          std::string_view command) {
    return read_input_arg<UpdateBankAccountInput>(args, command);
}
inline ArgResult<CreateVendorInput> read_create_vendor_input_arg(const ipc::Args& args, std::string_view command) {
    return read_input_arg<CreateVendorInput>(args, command);
}
inline ArgResult<UpdateVendorInput> read_update_vendor_input_arg(const ipc::Args& args, std::string_view command) {
    return read_input_arg<UpdateVendorInput>(args, command);
}

}  // namespace vantrel
