#include "ipc/inputs.hpp"

namespace vantrel {

ArgResult<std::optional<std::vector<std::uint8_t>>> read_file_data_arg(const ipc::Args& args,
                                                                       std::string_view command) {
    return ipc::read_arg<std::optional<std::vector<std::uint8_t>>>(args, command, "fileData");
}

}  // namespace vantrel
