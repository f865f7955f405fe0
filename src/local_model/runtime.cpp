/*
 * Finds, starts and questions the local model server, working from the addresses, folders and
 * helpers held in a LocalRuntime. Whether the server runs and which models it has both come from
 * get_tags, so a timeout, a refused connection and an error status look the same to callers.
 * Starting means spawn_detached followed by a wait and a probe, because a successful spawn says
 * nothing about readiness. initialize_dorro ties this together: a running server first, then one
 * found on disk, then a bundled one, and at the end a look for the model.
 */
#include "local_model/runtime.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "ai/chat_stream.hpp"
#include "app_config.hpp"
#include "local_model/build_settings.hpp"
#include "local_model/process.hpp"
#include "net/http_client.hpp"

namespace vantrel::local_model {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

constexpr int kStartAttempts = 15;

std::optional<std::filesystem::path> executable_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

std::filesystem::path user_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are passed over in both variables. With HOME=/home/u and no XDG_DATA_HOME
    // the result is /home/u/.local/share/ plus the identifier; without a usable HOME it lies under
    // /nonexistent, not under the working folder.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / config::kIdentifier;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home == '/' ? home : "/nonexistent") / ".local" / "share" /
           config::kIdentifier;
}

std::optional<net::HttpResponse> get_tags(const LocalRuntime& rt, std::chrono::milliseconds timeout) {
    net::HttpOptions options;
    // The total limit bounds the whole exchange, so a server that accepts the connection and then
    // stays silent also counts as not running.
    options.total_timeout = timeout;
    options.connect_timeout = timeout;
    // Another host's answer does not say that the local server runs, nor which models it has.
    options.same_origin_redirects = true;
    auto reply = rt.http->send(net::HttpRequest::get(rt.server_url + "/api/tags"), options);
    if (!reply || reply->status < 200 || reply->status > 299) return std::nullopt;
    return std::move(*reply);
}

ProcessLaunch serve_launch(std::filesystem::path program) {
    return ProcessLaunch{std::move(program), {"serve"}, {}};
}

// The server from the search path, or else the one `install_ollama` put in the user's folder.
std::expected<std::filesystem::path, std::string> find_server(const LocalRuntime& rt) {
    auto on_path = find_on_path(kServerProgram, rt.search_path);
    if (on_path) return on_path;
    const auto installed = installed_server_program(rt.installed_dir);
    if (::access(installed.c_str(), X_OK) == 0) return installed;
    return on_path;
}

// Up to 15 rounds of [wait a second, probe for 2 seconds].
bool wait_until_answering(const LocalRuntime& rt) {
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        // The wait precedes the probe because a server just spawned has had little time to start
        // listening. Counting waits and probe limits, 15 rounds last about 45 seconds at most.
        rt.wait(1s);
        if (probe(rt, 2s)) return true;
    }
    return false;
}

}  // namespace

LocalRuntime default_runtime() {
    LocalRuntime rt;
    rt.server_url = local_model_server_url();
    // Borrowed, not owned: the shared client has to outlive this LocalRuntime and its copies.
    rt.http = &net::shared_http_client();
    rt.wait = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    const char* path = std::getenv("PATH");
    // The fallback is for an unset PATH; one that is set but empty stays empty, and find_on_path
    // then finds nothing.
    rt.search_path = path ? path : "/usr/local/bin:/usr/bin:/bin";
    rt.resource_dir = executable_dir();
    rt.build_time_dir = build_time_runtime_dir();
    rt.installed_dir = user_data_dir() / "local-runtime";
    return rt;
}

std::filesystem::path installed_server_program(const std::filesystem::path& runtime_dir) {
    // The layout inside a runtime folder is fixed here; install.cpp relies on it for the unpacked
    // tree as well as the installed one.
    return runtime_dir / "bin" / kServerProgram;
}

bool probe(const LocalRuntime& rt, std::chrono::milliseconds timeout) { return get_tags(rt, timeout).has_value(); }

std::vector<std::string> model_names_from_tags(std::string_view body) {
    std::vector<std::string> names;
    const json reply = json::parse(body, nullptr, false);
    if (!reply.is_object()) return names;
    const auto models = reply.find("models");
    if (models == reply.end() || !models->is_array()) return names;
    for (const auto& model : *models) {
        // Odd entries are skipped one by one: {"models":[{"name":"a:latest"},{"size":1},7]} gives
        // just a:latest.
        if (!model.is_object()) continue;
        const auto name = model.find("name");
        if (name != model.end() && name->is_string()) names.push_back(name->get<std::string>());
    }
    return names;
}

std::optional<std::vector<std::string>> list_models(const LocalRuntime& rt, std::chrono::milliseconds timeout) {
    auto reply = get_tags(rt, timeout);
    // No answer is kept apart from an answer without models, which gives an empty list.
    if (!reply) return std::nullopt;
    return model_names_from_tags(reply->body);
}

bool is_dorro_model(std::string_view name) {
    // Accepts the bare name or the name with a tag. If kDorroModel were "m", then "m" and
    // "m:latest" would match and "m2" would not. The size test comes before the index, so that it
    // stays inside the name.
    return name == kDorroModel || (name.starts_with(kDorroModel) && name.size() > kDorroModel.size() &&
                                   name[kDorroModel.size()] == ':');
}

std::expected<bool, std::string> check_ollama_installed(const LocalRuntime& rt) {
    auto which = find_on_path("which", rt.search_path);
    if (!which) return std::unexpected(fmt::format("Failed to check for ollama: {}", which.error()));
    // The child gets the same search path as find_on_path uses, so it looks where start_ollama
    // will look.
    auto outcome = run_and_wait(ProcessLaunch{*which, {std::string(kServerProgram)}, {{"PATH", rt.search_path}}});
    if (!outcome) return std::unexpected(fmt::format("Failed to check for ollama: {}", outcome.error()));
    if (outcome->exit_code == 0) return true;
    // A runtime this application installed lives in the user's folder, off the search path.
    return ::access(installed_server_program(rt.installed_dir).c_str(), X_OK) == 0;
}

OllamaStatus get_ollama_status(const LocalRuntime& rt) {
    OllamaStatus status;
    auto installed = check_ollama_installed(rt);
    // A failed check counts as not installed: the first operand tests for an error, the second
    // reads the answer.
    status.installed = installed && *installed;
    if (!status.installed) return status;
    // One reply serves both fields, so running and models describe the same moment.
    auto reply = get_tags(rt, 3s);
    if (!reply) return status;
    status.running = true;
    status.models = model_names_from_tags(reply->body);
    return status;
}

std::expected<void, std::string> start_ollama(const LocalRuntime& rt) {
    auto program = find_server(rt);
    if (!program) return std::unexpected(fmt::format("Failed to start ollama: {}", program.error()));
    ProcessLaunch launch = serve_launch(*program);
    launch.env.emplace_back("PATH", rt.search_path);
    if (auto started = spawn_detached(launch); !started)
        return std::unexpected(fmt::format("Failed to start ollama: {}", started.error()));
    // Any server at the address satisfies the polls, including one that was already running before
    // the spawn.
    if (wait_until_answering(rt)) return {};
    return std::unexpected(std::string("Ollama started but not responding after 15 seconds"));
}

bool is_ollama_running(const LocalRuntime& rt) { return probe(rt, 3s); }

std::expected<void, std::string> start_bundled_ollama(const LocalRuntime& rt, const std::filesystem::path& program) {
    // A bare "ollama" has no parent and "/" is its own parent; neither gives a folder for the
    // library path.
    if (!program.has_parent_path() || program.parent_path() == program)
        return std::unexpected(std::string("Failed to get binary parent dir"));
    ProcessLaunch launch = serve_launch(program);
    // Its shared libraries ship beside it.
    launch.env.emplace_back("LD_LIBRARY_PATH", program.parent_path().string());
    launch.env.emplace_back("PATH", rt.search_path);
    if (auto started = spawn_detached(launch); !started)
        return std::unexpected(fmt::format("Failed to start bundled Ollama: {}", started.error()));
    if (wait_until_answering(rt)) return {};
    return std::unexpected(std::string("Bundled Ollama started but not responding after 15 seconds"));
}

std::expected<DorroInitStatus, std::string> initialize_dorro(const LocalRuntime& rt) {
    if (!is_ollama_running(rt)) {
        bool started = false;
        // A failed search or spawn is not an error here; it leads on to the bundled copy.
        if (auto program = find_server(rt)) {
            ProcessLaunch launch = serve_launch(*program);
            launch.env.emplace_back("PATH", rt.search_path);
            started = spawn_detached(launch).has_value();
        }
        if (started) rt.wait(3s);
        if (!is_ollama_running(rt)) {
            if (!rt.resource_dir) return std::unexpected(std::string("Failed to get resource dir: unknown path"));
            const auto relative = std::filesystem::path("binaries") / kServerProgram;
            const auto shipped = *rt.resource_dir / relative;
            std::error_code ec;
            // The copy beside the executable wins over the build-time one. If it exists but fails
            // to start, its error is returned without trying the other.
            if (std::filesystem::is_regular_file(shipped, ec)) {
                if (auto r = start_bundled_ollama(rt, shipped); !r) return std::unexpected(r.error());
            } else if (rt.build_time_dir && std::filesystem::is_regular_file(*rt.build_time_dir / relative, ec)) {
                if (auto r = start_bundled_ollama(rt, *rt.build_time_dir / relative); !r)
                    return std::unexpected(r.error());
            } else if (rt.build_time_dir) {
                return std::unexpected(fmt::format("Bundled Ollama binary not found at {} or {}", shipped.string(),
                                                   (*rt.build_time_dir / relative).string()));
            } else {
                // A release build knows no folder of the machine it was built on.
                return std::unexpected(fmt::format("Bundled Ollama binary not found at {}", shipped.string()));
            }
        }
    }
    DorroInitStatus status;
    // An unreadable list leaves ready false, so needs_download becomes true, just as it does for a
    // list without the model.
    if (auto names = list_models(rt, 5s)) {
        for (const auto& name : *names)
            if (is_dorro_model(name)) status.ready = true;
    }
    status.needs_download = !status.ready;
    status.model_size_mb = kDorroModelSizeMb;
    return status;
}

}  // namespace vantrel::local_model
