#pragma once
// The local model server (a separate program answering plain HTTP on the loopback address): finding
// it, starting it, probing it and listing its models. The commands reach everything outside
// through a `LocalRuntime`, so that tests aim them at a fake server, a fake program on a private
// search path and a wait that does not sleep.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel {
namespace net {
class HttpClient;
}

struct OllamaStatus {
    bool installed = false;
    bool running = false;
    std::vector<std::string> models;
};
VANTREL_RECORD(OllamaStatus, VANTREL_FIELD(installed), VANTREL_FIELD(running), VANTREL_FIELD(models));

struct DorroInitStatus {
    bool ready = false;
    bool needs_download = true;
    std::uint32_t model_size_mb = 2000;
};
VANTREL_RECORD(DorroInitStatus, VANTREL_FIELD(ready), VANTREL_FIELD(needs_download), VANTREL_FIELD(model_size_mb));

}  // namespace vantrel

namespace vantrel::local_model {

inline constexpr std::string_view kServerProgram = "ollama";
inline constexpr std::string_view kDorroModel = "llama3.2:3b";
inline constexpr std::uint32_t kDorroModelSizeMb = 2000;

struct LocalRuntime {
    std::string server_url;   // "http://127.0.0.1:11434"
    net::HttpClient* http = nullptr;
    // Sleeps between probes; tests count the calls instead of sleeping.
    std::function<void(std::chrono::milliseconds)> wait;
    // Where programs are looked up, and the PATH their children see.
    std::string search_path;
    // The application's resource folder (the shipped runtime is `binaries/ollama` in it).
    std::optional<std::filesystem::path> resource_dir;
    // Non-release builds also look under the source folder they were built from.
    std::optional<std::filesystem::path> build_time_dir;
    // The runtime that `install_ollama` put in the user's own data folder.
    std::filesystem::path installed_dir;
};

// The process's runtime: the shared HTTP client, the real clock, our PATH, the folder of our
// executable, and `<data folder>/local-runtime`.
LocalRuntime default_runtime();

// The server program inside an installed or shipped runtime folder.
std::filesystem::path installed_server_program(const std::filesystem::path& runtime_dir);

// GET /api/tags within `timeout`: true exactly when a 2xx reply arrives.
bool probe(const LocalRuntime& rt, std::chrono::milliseconds timeout);

// The names of the server's models, in its order; nothing when it does not answer with 2xx.
std::optional<std::vector<std::string>> list_models(const LocalRuntime& rt, std::chrono::milliseconds timeout);

// The `name` of each element of the reply's `models` array that has a string name.
std::vector<std::string> model_names_from_tags(std::string_view body);

// "llama3.2:3b" itself or "llama3.2:3b:<anything>".
bool is_dorro_model(std::string_view name);

std::expected<bool, std::string> check_ollama_installed(const LocalRuntime& rt);
OllamaStatus get_ollama_status(const LocalRuntime& rt);
std::expected<void, std::string> start_ollama(const LocalRuntime& rt);
bool is_ollama_running(const LocalRuntime& rt);
std::expected<void, std::string> start_bundled_ollama(const LocalRuntime& rt, const std::filesystem::path& program);
std::expected<DorroInitStatus, std::string> initialize_dorro(const LocalRuntime& rt);

}  // namespace vantrel::local_model
