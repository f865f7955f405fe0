#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/command.hpp"

namespace vantrel {

// Every command the page can call, each with its parameters in declared order.
std::span<const ipc::CommandEntry> command_table();

// Application commands the page may name that are not built yet.
std::span<const std::string_view> planned_commands();

// The names of the host commands the table declares, for the page bridge.
std::vector<std::string_view> host_command_names();

// Body of `greet`.
std::string greet(std::string name);

}  // namespace vantrel
