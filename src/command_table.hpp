#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ipc/command.hpp"

namespace vantrel {

// Every command the page can call, each with its parameters in declared order.
std::span<const ipc::CommandEntry> command_table();

// Application commands the page may name that are not built yet.
std::span<const std::string_view> planned_commands();

// Body of `greet`.
std::string greet(std::string name);

}  // namespace vantrel
