#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace vantrel {

// `$XDG_DATA_HOME/com.morvelin.vantrel-app`, else `~/.local/share/com.morvelin.vantrel-app`.
std::expected<std::filesystem::path, std::string> app_data_dir();

// The start-up steps that need no window: the data folder (created 0700 with
// its parents). Shared by the application and the headless tools.
std::expected<std::filesystem::path, std::string> setup_backend();

}  // namespace vantrel
