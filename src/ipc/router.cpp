#include "ipc/router.hpp"

#include <fmt/format.h>

#include <future>
#include <stdexcept>

namespace vantrel::ipc {

std::string command_not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

Router::Router(std::span<const CommandEntry> table, std::shared_ptr<const StateRegistry> states,
               std::shared_ptr<EventSink> events, std::filesystem::path data_dir)
    : states_(states ? std::move(states) : std::make_shared<const StateRegistry>()),
      app_(std::move(events), std::move(data_dir), &pool_) {
    by_name_.reserve(table.size());
    for (const auto& entry : table)
        if (entry.dispatch != Dispatch::host && !by_name_.emplace(entry.name, &entry).second)
            throw std::logic_error(fmt::format("command {} is in the table twice", entry.name));
}

Router::~Router() { pool_.wait_idle(); }

bool Router::dispatch_command(std::string_view name, std::string args_json, Responder responder) {
    // Exact byte-for-byte match: no trimming, no case folding.
    const auto it = by_name_.find(name);
    if (it == by_name_.end()) return false;
    const CommandEntry& entry = *it->second;

    if (!entry.takes_args) std::string().swap(args_json);  // not kept while the task waits
    if (entry.dispatch == Dispatch::sync) {
        run(entry, std::move(args_json), std::move(responder));
        return true;
    }
    pool_.post([this, &entry, args = std::move(args_json), responder = std::move(responder)]() mutable {
        run(entry, std::move(args), std::move(responder));
    });
    return true;
}

void Router::run(const CommandEntry& entry, std::string args_json, Responder responder) const {
    // Commands without arguments never look at what the page passed.
    Call call(entry.name, entry.takes_args ? std::move(args_json) : std::string(), *states_, app_,
              std::move(responder));
    entry.handler(call);
}

std::expected<std::string, std::string> Router::call(std::string_view name, std::string args_json) {
    const auto it = by_name_.find(name);
    if (it == by_name_.end()) return std::unexpected(command_not_found_text(name));
    const CommandEntry& entry = *it->second;

    // The caller waits for the answer whichever thread runs the command, so it runs here. Handing
    // it to a worker only added two thread wake-ups, there and back, to every call; on a virtual
    // machine those cost more than a commit's own disk sync.
    std::promise<Reply> promise;
    auto future = promise.get_future();
    run(entry, std::move(args_json), Responder([&promise](Reply reply) { promise.set_value(std::move(reply)); }));
    Reply reply = future.get();  // ready already: the table's handlers answer before they return
    if (reply.ok) return std::move(reply.text);
    return std::unexpected(std::move(reply.text));
}

}  // namespace vantrel::ipc
