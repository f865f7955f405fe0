#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/page_bridge.hpp"

namespace vantrel::ipc {

// Stands between the page bridge and the application's commands while the
// start-up steps (data folder, database, router) run off the main thread: a
// command that arrives before they have finished is held, not refused, and
// handed on in arrival order once `open` is called. Thread-safe.
class StartupGate {
public:
    explicit StartupGate(InvokeHandler commands) : commands_(std::move(commands)) {}

    // The bridge's handler for application commands. Always takes a held call;
    // one that turns out unknown is answered "Command {} not found" on opening.
    bool offer(std::string_view name, std::string args_json, PageReply reply);

    // Start-up has finished: hands on the held calls, then lets every later one through.
    void open();

private:
    struct Held {
        std::string name;
        std::string args_json;
        PageReply reply;
    };

    InvokeHandler commands_;
    std::mutex mutex_;
    bool open_ = false;
    std::vector<Held> held_;
};

}  // namespace vantrel::ipc
