#pragma once
// Arguments that are no record: the bytes of a file (`fileData`). The records that commands
// receive as one argument are declared with the other records, under records/.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel {

// Each reader reads its argument under its key and fails with the full "invalid args ..." text.
// `command` is the calling command's name.
template <class T>
using ArgResult = std::expected<T, std::string>;

// `fileData`: the bytes of a file as a JSON array of 0..255, absent or null for none.
ArgResult<std::optional<std::vector<std::uint8_t>>> read_file_data_arg(const ipc::Args& args,
                                                                       std::string_view command);

}  // namespace vantrel
