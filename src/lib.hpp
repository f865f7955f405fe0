#pragma once

#include <expected>
#include <string>

#include "platform/app.hpp"

namespace vantrel {

// The application's setup hook: prepares the data folder, the database and
// the shared state before the page may call anything.
std::expected<void, std::string> setup_app(platform::AppHandle& app);

// Loads the environment file, builds the application context and runs the
// event loop. Returns only after a failure to build or run the application
// has been reported; the process then exits with status 1.
void run(const platform::RunOptions& options = {});

}  // namespace vantrel
