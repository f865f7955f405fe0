#include "commands/local_model.hpp"

#include "local_model/install.hpp"
#include "local_model/pull.hpp"

namespace vantrel {

std::expected<bool, std::string> check_ollama_installed() {
    return local_model::check_ollama_installed(local_model::default_runtime());
}

OllamaStatus get_ollama_status() { return local_model::get_ollama_status(local_model::default_runtime()); }

std::expected<void, std::string> start_ollama() { return local_model::start_ollama(local_model::default_runtime()); }

std::expected<DorroInitStatus, std::string> initialize_dorro(const ipc::AppHandle&) {
    return local_model::initialize_dorro(local_model::default_runtime());
}

std::expected<void, std::string> pull_ollama_model(const ipc::AppHandle& app, std::string model) {
    return local_model::pull_ollama_model(local_model::default_runtime(), app, model);
}

std::expected<void, std::string> download_dorro_model(const ipc::AppHandle& app) {
    return local_model::download_dorro_model(local_model::default_runtime(), app);
}

std::expected<void, std::string> install_ollama(const ipc::AppHandle& app) {
    return local_model::install_ollama(local_model::default_runtime(), app, local_model::build_install_settings());
}

SystemInfo get_system_info() {
    return local_model::read_system_info("/proc", local_model::statvfs_free_bytes);
}

}  // namespace vantrel
