#pragma once
// Child processes of the local model runtime: programs are looked up on an explicit search path and
// started with their arguments as separate items (never through a shell).

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::local_model {

struct ProcessLaunch {
    std::filesystem::path program;  // a full path (see `find_on_path`)
    std::vector<std::string> args;  // after the program's own name
    // Variables set (or replaced) in the child's copy of our environment.
    std::vector<std::pair<std::string, std::string>> env;
};

struct ProcessOutcome {
    int exit_code = -1;  // -1 when a signal ended it
    std::string error_output;  // the first 64 KiB of its standard error
};

// The first executable regular file called `program` in the folders of `search_path` (":"-separated,
// like PATH); an error text ("No such file or directory") when there is none.
std::expected<std::filesystem::path, std::string> find_on_path(std::string_view program, std::string_view search_path);

// Starts the program with standard input, output and error on /dev/null, in our working folder, and
// leaves it running: nothing waits for it except a reaper that collects its exit status.
std::expected<void, std::string> spawn_detached(const ProcessLaunch& launch);

// Runs the program to its end (standard output discarded, standard error kept) and reports how it ended.
std::expected<ProcessOutcome, std::string> run_and_wait(const ProcessLaunch& launch);

}  // namespace vantrel::local_model
