#pragma once
// The local model runtime's commands as the page calls them: each runs against the process's own
// runtime (see local_model/runtime.hpp for the injectable forms the tests drive).

#include <expected>
#include <string>

#include "local_model/runtime.hpp"
#include "local_model/system_info.hpp"

namespace vantrel {
namespace ipc {
class AppHandle;
}

std::expected<bool, std::string> check_ollama_installed();
OllamaStatus get_ollama_status();
std::expected<void, std::string> start_ollama();
std::expected<DorroInitStatus, std::string> initialize_dorro(const ipc::AppHandle& app);
std::expected<void, std::string> pull_ollama_model(const ipc::AppHandle& app, std::string model);
std::expected<void, std::string> download_dorro_model(const ipc::AppHandle& app);
std::expected<void, std::string> install_ollama(const ipc::AppHandle& app);
SystemInfo get_system_info();

}  // namespace vantrel
