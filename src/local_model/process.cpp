/*
 * Turns a ProcessLaunch into a child process through posix_spawn and either waits for it or lets
 * it run on. Both starters share spawn, which builds the arguments and environment and is told
 * where standard error goes. run_and_wait reads that output through a pipe before it collects the
 * exit code, while spawn_detached leaves the collecting to a background thread.
 */
#include "local_model/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace vantrel::local_model {
namespace {

constexpr std::size_t kErrorOutputLimit = 64 * 1024;

std::string errno_text(int code) { return std::error_code(code, std::system_category()).message(); }

// Our environment with the launch's variables replaced or added.
std::vector<std::string> child_environment(const ProcessLaunch& launch) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const auto eq = entry.find('=');
        const std::string_view name = entry.substr(0, eq);
        bool replaced = false;
        for (const auto& [key, value] : launch.env)
            if (key == name) replaced = true;
        // Inherited entries with a launch name are left out: with PATH in the launch, our
        // PATH=/bin is skipped here and the loop below adds the launch's value.
        if (!replaced) out.emplace_back(entry);
    }
    for (const auto& [key, value] : launch.env) out.push_back(key + "=" + value);
    return out;
}

// The pointers lead into the strings of items, so items must outlive the result and stay
// unchanged. The closing null is how posix_spawn finds the end.
std::vector<char*> pointers(std::vector<std::string>& items) {
    std::vector<char*> out;
    out.reserve(items.size() + 1);
    for (auto& s : items) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// posix_spawn with the given stdio; returns the child's pid or the errno text.
std::expected<pid_t, std::string> spawn(const ProcessLaunch& launch, int error_fd) {
    std::vector<std::string> argv_items{launch.program.string()};
    argv_items.insert(argv_items.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> env_items = child_environment(launch);
    auto argv = pointers(argv_items);
    auto envp = pointers(env_items);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (error_fd >= 0) {
        // The duplicate on descriptor 2 does not carry the close-on-exec flag, so it survives into
        // the program while the pipe's own descriptors close.
        posix_spawn_file_actions_adddup2(&actions, error_fd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group: a signal aimed at ours (Ctrl-C in a terminal) leaves the server running.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, launch.program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::unexpected(errno_text(rc));
    return pid;
}

int wait_exit_code(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::expected<std::filesystem::path, std::string> find_on_path(std::string_view program, std::string_view search_path) {
    if (program.empty() || program.find('/') != std::string_view::npos) return std::unexpected(errno_text(ENOENT));
    std::size_t start = 0;
    while (start <= search_path.size()) {
        // In "/usr/bin:/bin" the first end is 8 and start becomes 9; then no colon is left, end is
        // the size 13, and start 14 ends the loop.
        const std::size_t end = std::min(search_path.find(':', start), search_path.size());
        const std::string_view dir = search_path.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir.front() != '/') continue;  // relative entries would depend on our working folder
        const std::filesystem::path candidate = std::filesystem::path(dir) / program;
        struct stat st {};
        // stat follows links, so a link to an executable counts; the regular-file test keeps out
        // folders, which also carry execute bits.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::unexpected(errno_text(ENOENT));
}

std::expected<void, std::string> spawn_detached(const ProcessLaunch& launch) {
    auto pid = spawn(launch, -1);
    if (!pid) return std::unexpected(pid.error());
    // Collects the exit status whenever it comes, so a server that stops leaves no zombie behind.
    std::thread([p = *pid] { wait_exit_code(p); }).detach();
    return {};
}

std::expected<ProcessOutcome, std::string> run_and_wait(const ProcessLaunch& launch) {
    int fds[2];
    // Close-on-exec matters on the write end: a copy inherited by another child would hold back
    // the end-of-file that the read loop waits for.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno_text(errno));
    // For the same reason our own write end is closed right after the spawn, whether it succeeded
    // or not.
    auto pid = spawn(launch, fds[1]);
    ::close(fds[1]);
    if (!pid) {
        ::close(fds[0]);
        return std::unexpected(pid.error());
    }
    ProcessOutcome outcome;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Reading goes on past the limit so that a full pipe does not stall the child: with 65000
        // bytes kept, room is 536 and the rest of a 4096-byte read is dropped.
        const std::size_t room = kErrorOutputLimit - std::min(kErrorOutputLimit, outcome.error_output.size());
        outcome.error_output.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
    }
    ::close(fds[0]);
    // Waiting comes after the reading, since a child blocked on a full pipe would not exit.
    outcome.exit_code = wait_exit_code(*pid);
    return outcome;
}

}  // namespace vantrel::local_model
