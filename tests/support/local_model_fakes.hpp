#pragma once
// Fakes for the local model runtime's tests:
//   - a private program folder: `which` (the system's own) and, on request, an `ollama` script that
//     writes its arguments and LD_LIBRARY_PATH to a log file and exits;
//   - a fake model server whose GET /api/tags refuses (503) a set number of probes and answers
//     with the given tags reply after that;
//   - a runtime aimed at both, whose waits are counted instead of slept.

#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fake_server.hpp"
#include "local_model/runtime.hpp"
#include "net/http_client.hpp"

namespace vantrel::testsupport {

class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vantrel-local-model-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// An executable script that appends "<args> LD=<LD_LIBRARY_PATH>" to `log` and exits.
inline void write_server_script(const std::filesystem::path& file, const std::filesystem::path& log) {
    write_text(file, "#!/bin/sh\nprintf '%s LD=%s\\n' \"$*\" \"$LD_LIBRARY_PATH\" >> '" + log.string() + "'\n");
    ::chmod(file.c_str(), 0755);
}

// Answers GET /api/tags with 503 for a set number of probes, then with the tags reply. Readiness
// goes by probes, not by whether the program has run yet, so a test's outcome does not depend on
// how quickly the started script gets going.
class FakeModelServer {
public:
    FakeModelServer() {
        server_.on("GET", "/api/tags", [this](const Request&) {
            ++probes_;
            if (refusals_left_.fetch_sub(1) > 0) return Reply::text(503, "not ready");
            std::lock_guard lock(mutex_);
            return Reply::json(200, tags_);
        });
    }
    void refuse_first(int probes) { refusals_left_ = probes; }
    void never_answer() { refusals_left_ = 1 << 30; }
    void tags(std::string body) {
        std::lock_guard lock(mutex_);
        tags_ = std::move(body);
    }
    int probes() const { return probes_; }
    FakeServer& server() { return server_; }
    std::string url() const { return server_.base_url(); }

private:
    FakeServer server_;
    std::atomic<int> probes_{0};
    std::atomic<int> refusals_left_{0};
    std::mutex mutex_;
    std::string tags_ = R"({"models":[]})";
};

// Waits until a started script has written `file` to the end of a line; false after `limit`.
// The shell creates the file before it writes to it, so its mere existence is not enough.
inline bool wait_for_file(const std::filesystem::path& file,
                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    const auto whole_line = [&] {
        if (!std::filesystem::exists(file)) return false;
        const std::string text = read_text(file);
        return !text.empty() && text.back() == '\n';
    };
    while (!whole_line()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Sets an environment variable for a scope and puts back what was there (or its absence).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (before_) ::setenv(name_.c_str(), before_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

// The library path the tests' own process holds while a fixture lives: a server started from the
// search path inherits it, whatever the shell that ran the tests exported.
inline constexpr const char* kCallerLibraryPath = "/caller/lib";

// A scratch folder with `bin/` (the search path), `resources/`, `installed/` and the server log.
struct RuntimeFixture {
    ScopedEnv library_path{"LD_LIBRARY_PATH", kCallerLibraryPath};
    ScratchDir dir;
    std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::path log = dir.path() / "server.log";
    FakeModelServer model;
    std::shared_ptr<std::atomic<int>> waits = std::make_shared<std::atomic<int>>(0);

    RuntimeFixture() {
        std::filesystem::create_directories(bin);
        std::filesystem::create_symlink("/usr/bin/which", bin / "which");
    }
    void add_server_program() { write_server_script(bin / "ollama", log); }
    void remove_which() { std::filesystem::remove(bin / "which"); }
    bool server_ran() const { return std::filesystem::exists(log); }
    // The script's log once it has run ("" when it never did).
    std::string server_log() const { return wait_for_file(log) ? read_text(log) : std::string(); }

    local_model::LocalRuntime runtime() {
        local_model::LocalRuntime rt;
        rt.server_url = model.url();
        rt.http = &net::shared_http_client();
        rt.wait = [w = waits](std::chrono::milliseconds) { ++*w; };
        rt.search_path = bin.string();
        rt.resource_dir = dir.path() / "resources";
        rt.build_time_dir = dir.path() / "source";
        rt.installed_dir = dir.path() / "data" / "local-runtime";
        return rt;
    }
};

}  // namespace vantrel::testsupport
