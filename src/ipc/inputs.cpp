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
ArgResult<std::optional<std::vector<std::uint8_t>>> read_file_data_arg(const Args& args, std::string_view command) {
    return read_arg<std::optional<std::vector<std::uint8_t>>>(args, command, "fileData");
}
ArgResult<LaborCostCalculation> read_labor_cost_calculation_arg(const Args& args, std::string_view command) {
    return read_arg<LaborCostCalculation>(args, command, "calculation");
}

}  // namespace vantrel
