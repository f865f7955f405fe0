#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace vantrel {

namespace ipc {
class StateRegistry;
}

// `$XDG_DATA_HOME/com.morvelin.vantrel-app`, else `~/.local/share/com.morvelin.vantrel-app`.
std::expected<std::filesystem::path, std::string> app_data_dir();

// The start-up steps that need no window, shared by the application's setup
// hook and the headless tools, in this order: the data folder (created 0700
// with its parents), `vantrel.db` opened there, the managed states
// (DatabaseConnection, ApiKeyCache, XeroAuthState, QboAuthState, then the
// credential store, Clock, Notifier and Opener) and the
// knowledge packs (a failure there only warns). Answers the data folder, or
// the failing step's text ("Failed to get app data directory: {}", "Failed to
// create app data directory: {}", "Failed to initialize database: {}" with
// the opening step's text and its cause after a colon), in
// which case no state has been registered.
std::expected<std::filesystem::path, std::string> setup_backend(ipc::StateRegistry& states);

}  // namespace vantrel
