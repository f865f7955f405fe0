#pragma once

// Drives the headless host (`vantrel-invoke-fixed-clock`) as the page would: one request line in,
// one reply line out, over a data folder of the test's own, with the clock pinned and the time
// zone chosen.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace vantrel::compliancetest {

inline std::filesystem::path fixed_clock_invoke() {
    return std::filesystem::path(VANTREL_BINARY_DIR) / "tests" / "vantrel-invoke-fixed-clock";
}

class InvokeSession {
public:
    // `home` holds the data folder; `now` is "YYYY-MM-DDTHH:MM:SSZ"; `tz` the zone of the process.
    // `extra_env` adds "NAME=value" entries (a fake service's address, say).
    InvokeSession(const std::filesystem::path& home, const std::string& now, const std::string& tz = "UTC",
                  const std::vector<std::string>& extra_env = {}) {
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        std::vector<std::string> env = {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                        "VANTREL_TEST_NOW=" + now, "TZ=" + tz};
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.starts_with("DBUS_SESSION_BUS_ADDRESS=") || entry.starts_with("PATH=")) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = fixed_clock_invoke().string();
        char* argv[] = {program.data(), nullptr};
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        if (rc != 0) throw std::runtime_error("cannot start " + program);
        in_ = ::fdopen(to_child[1], "w");
        out_ = ::fdopen(from_child[0], "r");
    }
    ~InvokeSession() { finish(); }
    InvokeSession(const InvokeSession&) = delete;
    InvokeSession& operator=(const InvokeSession&) = delete;

    // The whole reply line, as {"ok":true,"value":...} or {"ok":false,"error":"..."}.
    std::string line(const std::string& cmd, const std::string& args_json = "{}") {
        const std::string request = R"({"cmd":")" + cmd + R"(","args":)" + args_json + "}\n";
        std::fwrite(request.data(), 1, request.size(), in_);
        std::fflush(in_);
        std::string reply;
        for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) reply.push_back(static_cast<char>(c));
        return reply;
    }
    // The next line the host writes (an event line, say); empty at the end of its output.
    std::string read_line() {
        std::string text;
        for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) text.push_back(static_cast<char>(c));
        return text;
    }
    nlohmann::json call(const std::string& cmd, const std::string& args_json = "{}") {
        return nlohmann::json::parse(line(cmd, args_json));
    }
    // The value of a successful call; throws with the error otherwise.
    nlohmann::json ok(const std::string& cmd, const std::string& args_json = "{}") {
        auto reply = call(cmd, args_json);
        if (reply["ok"] != true) throw std::runtime_error(cmd + ": " + reply.dump());
        return reply["value"];
    }
    std::string error(const std::string& cmd, const std::string& args_json = "{}") {
        auto reply = call(cmd, args_json);
        if (reply["ok"] != false) throw std::runtime_error(cmd + " succeeded: " + reply.dump());
        return reply["error"];
    }

    // Ends the input and waits for the host; its exit status.
    int finish() {
        if (pid_ <= 0) return status_;
        std::fclose(in_);
        std::fclose(out_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
};

inline std::filesystem::path data_folder(const std::filesystem::path& home) {
    return home / "data" / "com.morvelin.vantrel-app";
}

}  // namespace vantrel::compliancetest
