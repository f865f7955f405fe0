#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/app.hpp"

namespace vantrel {

namespace ipc {
class Router;
class StateRegistry;
}

// Offers one page call to the router; the answer goes back through `reply`.
// False when the router has no such command.
bool dispatch_to(ipc::Router& router, std::string_view name, std::string args_json, ipc::PageReply reply);

// The application's setup hook: prepares the data folder, the database and
// the shared state before the page may call anything.
std::expected<void, std::string> setup_app(platform::AppHandle& app);

// What a test build adds to the shared state before start-up reads it.
using PrepareStates = std::function<void(ipc::StateRegistry&)>;

// Loads the environment file and runs the window's event loop. Returns only after a failure to
// build or run the application
// has been reported; the process then exits with status 1.
void run(const platform::RunOptions& options = {}, PrepareStates prepare = {});

}  // namespace vantrel
