/*
 * Registers fixed JSON replies about the application's identity on the bridge, ignoring the call's
 * arguments.
 */
#include <string>

#include "app_config.hpp"
#include "ipc/reply.hpp"
#include "platform/app.hpp"

namespace vantrel::platform {
namespace {

// Escapes the value once, at registration; the handler captures its own JSON copy, so it may
// outlive `value`.
PluginCommand constant_text(std::string_view value) {
    std::string json;
    append_json_string(json, value);
    return [json](const std::string&, PageReply reply) { reply(true, json); };
}

}  // namespace

void add_core_plugin_commands(IpcBridge& bridge) {
    bridge.add_plugin_command("plugin:app|name", constant_text(config::kProductName));
    bridge.add_plugin_command("plugin:app|version", constant_text(config::kVersion));
    bridge.add_plugin_command("plugin:app|identifier", constant_text(config::kIdentifier));
    bridge.add_plugin_command("plugin:app|runtime_version", constant_text(config::kVersion));
    // Replies with a bare JSON null, which constant_text would turn into a quoted string.
    bridge.add_plugin_command("plugin:app|bundle_type", [](const std::string&, PageReply reply) {
        reply(true, "null");
    });
}

}  // namespace vantrel::platform
