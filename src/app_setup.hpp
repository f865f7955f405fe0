#pragma once

#include <expected>
#include <filesystem>
#include <memory>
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
// credential store, Clock, Notifier and Opener) and where the knowledge packs
// live. Answers the data folder, or
// the failing step's text ("Failed to get app data directory: {}", "Failed to
// create app data directory: {}", "Failed to initialize database: {}" with
// the opening step's text and its cause after a colon), in
// which case no state has been registered.
std::expected<std::filesystem::path, std::string> setup_backend(ipc::StateRegistry& states);

// Seeds the analyst's knowledge packs on a thread of its own, after `setup_backend`, so that
// start-up never waits on the keyring: readers of the packs wait for it instead
// (KnowledgePackPlaces::seeding). The seeding never prompts; where the keyring cannot answer
// without the user it fails ("Warning: Failed to initialize knowledge packs: {}" on standard
// error) and a later start seeds.
void start_knowledge_pack_seeding(std::shared_ptr<ipc::StateRegistry> states);

}  // namespace vantrel
