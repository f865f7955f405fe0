#include "ipc/startup_gate.hpp"

#include "ipc/router.hpp"

namespace vantrel::ipc {

bool StartupGate::offer(std::string_view name, std::string args_json, PageReply reply) {
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            held_.push_back({std::string(name), std::move(args_json), std::move(reply)});
            return true;
        }
    }
    return commands_ && commands_(name, std::move(args_json), std::move(reply));
}

void StartupGate::open() {
    // Held under the lock, so that a call arriving meanwhile queues behind them.
    std::lock_guard lock(mutex_);
    if (open_) return;
    for (auto& call : held_) {
        if (!commands_ || !commands_(call.name, std::move(call.args_json), call.reply))
            call.reply(false, command_not_found_text(call.name));
    }
    held_.clear();
    open_ = true;
}

}  // namespace vantrel::ipc
