#include "ipc/inputs.hpp"

namespace vantrel {

using ipc::Args;
using ipc::read_arg;

ArgResult<std::vector<ChatMessage>> read_chat_messages_arg(const Args& args, std::string_view command) {
    return read_arg<std::vector<ChatMessage>>(args, command, "messages");
}
ArgResult<std::vector<DorroMessage>> read_dorro_messages_arg(const Args& args, std::string_view command) {
    return read_arg<std::vector<DorroMessage>>(args, command, "messages");
}
ArgResult<CreateComplianceDocumentInput> read_create_compliance_document_input_arg(const Args& args,
                                                                                 std::string_view command) {
    return read_arg<CreateComplianceDocumentInput>(args, command, "input");
}
ArgResult<UpdateComplianceDocumentInput> read_update_compliance_document_input_arg(const Args& args,
                                                                                 std::string_view command) {
    return read_arg<UpdateComplianceDocumentInput>(args, command, "input");
}
ArgResult<std::optional<std::vector<std::uint8_t>>> read_file_data_arg(const Args& args, std::string_view command) {
    return read_arg<std::optional<std::vector<std::uint8_t>>>(args, command, "fileData");
}
ArgResult<CreateEmployeeInput> read_create_employee_input_arg(const Args& args, std::string_view command) {
    return read_arg<CreateEmployeeInput>(args, command, "input");
}
ArgResult<UpdateEmployeeInput> read_update_employee_input_arg(const Args& args, std::string_view command) {
    return read_arg<UpdateEmployeeInput>(args, command, "input");
}
ArgResult<CreatePayrollRunInput> read_create_payroll_run_input_arg(const Args& args, std::string_view command) {
    return read_arg<CreatePayrollRunInput>(args, command, "input");
}
ArgResult<CreatePayrollLineItemInput> read_create_payroll_line_item_input_arg(const Args& args,
                                                                           std::string_view command) {
    return read_arg<CreatePayrollLineItemInput>(args, command, "input");
}
ArgResult<LaborCostCalculation> read_labor_cost_calculation_arg(const Args& args, std::string_view command) {
    return read_arg<LaborCostCalculation>(args, command, "calculation");
}
ArgResult<CreateBankAccountInput> read_create_bank_account_input_arg(const Args& args, std::string_view command) {
    return read_arg<CreateBankAccountInput>(args, command, "input");
}
ArgResult<UpdateBankAccountInput> read_update_bank_account_input_arg(const Args& args, std::string_view command) {
    return read_arg<UpdateBankAccountInput>(args, command, "input");
}
ArgResult<CreateVendorInput> read_create_vendor_input_arg(const Args& args, std::string_view command) {
    return read_arg<CreateVendorInput>(args, command, "input");
}
ArgResult<UpdateVendorInput> read_update_vendor_input_arg(const Args& args, std::string_view command) {
    return read_arg<UpdateVendorInput>(args, command, "input");
}

}  // namespace vantrel
