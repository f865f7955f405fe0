#pragma once
// The one entry point from the page into the back end.

#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ipc/command.hpp"
#include "ipc/events.hpp"
#include "ipc/state.hpp"
#include "ipc/worker_pool.hpp"

namespace vantrel::ipc {

// "Command {} not found": the host's answer when dispatch_command returns false.
std::string command_not_found_text(std::string_view name);

class Router {
public:
    // `table` must outlive the router (the command table is static).
    Router(std::span<const CommandEntry> table, std::shared_ptr<const StateRegistry> states,
           std::shared_ptr<EventSink> events, std::filesystem::path data_dir = {});
    ~Router();  // waits for running command tasks
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // Finds `name` by exact match. Unknown: returns false without touching
    // `responder`. Known: returns true; a synchronous command has been answered
    // already, any other is answered later from a worker thread.
    bool dispatch_command(std::string_view name, std::string args_json, Responder responder);

    // Runs one call to its answer on the calling thread: the reply's JSON text,
    // or the error text (including "Command {} not found"). For callers that
    // wait anyway (tools, tests); the page's calls go through dispatch_command.
    std::expected<std::string, std::string> call(std::string_view name, std::string args_json);

    const AppHandle& app() const noexcept { return app_; }
    WorkerPool& pool() noexcept { return pool_; }

private:
    void run(const CommandEntry& entry, std::string args_json, Responder responder) const;

    std::unordered_map<std::string_view, const CommandEntry*> by_name_;
    std::shared_ptr<const StateRegistry> states_;
    WorkerPool pool_;  // before app_: the handle spawns onto it
    AppHandle app_;
};

}  // namespace vantrel::ipc
