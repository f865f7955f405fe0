#pragma once
// The local model runtime's commands as the page calls them: each runs against the process's own
// runtime (see local_model/runtime.hpp for the injectable forms the tests drive).

#include <expected>
#include <string>

#include "local_model/runtime.hpp"
#include "local_model/system_info.hpp"
#include "error.hpp"

namespace vantrel {
namespace ipc {
class AppHandle;
}

Result<bool> check_ollama_installed();
Result<OllamaStatus> get_ollama_status();
Result<void> start_ollama();
Result<DorroInitStatus> initialize_dorro(const ipc::AppHandle& app);
Result<void> pull_ollama_model(const ipc::AppHandle& app, std::string model);
Result<void> download_dorro_model(const ipc::AppHandle& app);
Result<void> install_ollama(const ipc::AppHandle& app);
Result<SystemInfo> get_system_info();

}  // namespace vantrel
