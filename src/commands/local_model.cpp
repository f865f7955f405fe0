/*
 * Forwards each command to its counterpart in local_model and keeps no state of its own. Most
 * results pass through with_kind with ErrorKind::outside_service; the status and system info
 * queries return theirs as they come.
 */
#include "commands/local_model.hpp"

#include "local_model/install.hpp"
#include "local_model/pull.hpp"

namespace vantrel {

Result<bool> check_ollama_installed() {
    return with_kind(ErrorKind::outside_service, local_model::check_ollama_installed(local_model::default_runtime()));
}

Result<OllamaStatus> get_ollama_status() { return local_model::get_ollama_status(local_model::default_runtime()); }

Result<void> start_ollama() { return with_kind(ErrorKind::outside_service, local_model::start_ollama(local_model::default_runtime())); }

// The handle is unnamed because the call below takes only the runtime, unlike the pull, download
// and install commands, which pass theirs on.
Result<DorroInitStatus> initialize_dorro(const ipc::AppHandle&) {
    return with_kind(ErrorKind::outside_service, local_model::initialize_dorro(local_model::default_runtime()));
}

Result<void> pull_ollama_model(const ipc::AppHandle& app, std::string model) {
    return with_kind(ErrorKind::outside_service, local_model::pull_ollama_model(local_model::default_runtime(), app, model));
}

Result<void> download_dorro_model(const ipc::AppHandle& app) {
    return with_kind(ErrorKind::outside_service, local_model::download_dorro_model(local_model::default_runtime(), app));
}

Result<void> install_ollama(const ipc::AppHandle& app) {
    return with_kind(ErrorKind::outside_service, local_model::install_ollama(local_model::default_runtime(), app, local_model::build_install_settings()));
}

// Takes no runtime: the proc root and the free-space function are handed in as arguments instead.
Result<SystemInfo> get_system_info() {
    return local_model::read_system_info("/proc", local_model::statvfs_free_bytes);
}

}  // namespace vantrel
