#include "ipc/page_bridge.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "ipc/host_command.hpp"
#include "ipc/router.hpp"

namespace vantrel::ipc {
namespace {

using nlohmann::json;

}  // namespace

bool is_plugin_command(std::string_view name) { return name.size() >= 7 && name.starts_with("plugin:"); }

std::string not_allowed_text(std::string_view name) {
    return "Command " + std::string(name) + " not allowed by ACL";
}

IpcBridge::IpcBridge(InvokeHandler app_commands, HostAccess host)
    : app_commands_(std::move(app_commands)), host_(std::move(host)) {}

void IpcBridge::add_plugin_command(std::string_view name, PluginCommand command) {
    // The command table is the one list: a body for an undeclared name is a slip.
    if (std::find(host_.declared.begin(), host_.declared.end(), name) == host_.declared.end())
        throw std::logic_error("host command " + std::string(name) + " is not declared in the command table");
    plugins_[std::string(name)] = std::move(command);
}

void IpcBridge::handle(const std::shared_ptr<PageConnection>& page, std::string_view name, std::string args_json,
                       PageReply reply) {
    if (!is_plugin_command(name)) {
        // A page that is not our own never reaches the application's commands.
        if (!page->local_origin()) return reply(false, ipc::command_not_found_text(name));
        const std::string called(name);
        if (!app_commands_ || !app_commands_(called, std::move(args_json), reply))
            reply(false, ipc::command_not_found_text(called));
        return;
    }
    // Refused unless the application grants it; without an access table nothing is granted.
    if (!host_.page_may_call || !host_.page_may_call(name, page->window_label(), page->local_origin()))
        return reply(false, not_allowed_text(name));

    if (name == host::event_listen.name) return listen(page, args_json, reply);
    if (name == host::event_unlisten.name) return unlisten(page.get(), args_json, reply);
    if (name == "plugin:event|emit") return emit_from_page(args_json, reply, false);
    if (name == "plugin:event|emit_to") return emit_from_page(args_json, reply, true);

    if (const auto it = plugins_.find(std::string(name)); it != plugins_.end()) return it->second(args_json, reply);
    const auto bar = name.find('|');
    reply(false, ipc::command_not_found_text(bar == std::string_view::npos ? std::string_view() : name.substr(bar + 1)));
}

void IpcBridge::listen(const std::shared_ptr<PageConnection>& page, const std::string& args_json, PageReply& reply) {
    const json args = json::parse(args_json, nullptr, false);
    if (!args.is_object() || !args.contains("event") || !args["event"].is_string())
        return reply(false, "invalid args `event` for command `listen`: command listen missing required key event");
    if (!args.contains("handler") || !args["handler"].is_number_unsigned())
        return reply(false,
                     "invalid args `handler` for command `listen`: command listen missing required key handler");
    std::uint32_t id;
    {
        std::lock_guard lock(listeners_mutex_);
        id = next_event_id_++;
        listeners_.push_back(Listener{page, page.get(), args["event"].get<std::string>(),
                                      args["handler"].get<std::uint32_t>(), id});
    }
    reply(true, std::to_string(id));
}

void IpcBridge::unlisten(const PageConnection* page, const std::string& args_json, PageReply& reply) {
    const json args = json::parse(args_json, nullptr, false);
    if (!args.is_object() || !args.contains("eventId") || !args["eventId"].is_number_unsigned())
        return reply(false,
                     "invalid args `eventId` for command `unlisten`: command unlisten missing required key eventId");
    const auto id = args["eventId"].get<std::uint32_t>();
    {
        std::lock_guard lock(listeners_mutex_);
        std::erase_if(listeners_, [&](const Listener& l) { return l.key == page && l.id == id; });
    }
    reply(true, "null");
}

void IpcBridge::emit_from_page(const std::string& args_json, PageReply& reply, bool targeted) {
    const json args = json::parse(args_json, nullptr, false);
    const char* command = targeted ? "emit_to" : "emit";
    if (!args.is_object() || !args.contains("event") || !args["event"].is_string())
        return reply(false, std::string("invalid args `event` for command `") + command + "`: command " + command +
                                " missing required key event");
    const std::string payload = args.contains("payload") ? args["payload"].dump() : "null";
    emit(args["event"].get<std::string>(), payload);
    reply(true, "null");
}

void IpcBridge::emit(std::string_view event, std::string_view payload_json) {
    std::vector<std::pair<std::shared_ptr<PageConnection>, Listener>> targets;
    {
        std::lock_guard lock(listeners_mutex_);
        std::erase_if(listeners_, [](const Listener& l) { return l.page.expired(); });
        for (const auto& l : listeners_)
            if (l.event == event)
                if (auto page = l.page.lock()) targets.emplace_back(std::move(page), l);
    }
    for (auto& [page, l] : targets) page->deliver(l.handler, l.event, l.id, payload_json);
}

void IpcBridge::forget_page(const PageConnection* page) {
    std::lock_guard lock(listeners_mutex_);
    std::erase_if(listeners_, [&](const Listener& l) { return l.key == page; });
}

}  // namespace vantrel::ipc
