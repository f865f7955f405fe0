// Notification: desktop notifications. Without a notification service the
// caller gets the error; nothing crashes.

#include <thread>

#include "plugins/desktop_plugins.hpp"
#include "plugins/plugin_args.hpp"

namespace vantrel::plugins {
namespace {

// Answers each call with the same JSON text, whatever the arguments. Only the pointer is kept, so
// `json` must outlive the command; the callers below pass string literals.
ipc::PluginCommand constant(const char* json) {
    return [json](const std::string&, ipc::PageReply reply) { reply(true, json); };
}

// `name` goes to the argument parser; notify and show otherwise run the same body. Bad arguments
// are answered at once, before a thread is started.
ipc::PluginCommand notify_command(const char* name, std::shared_ptr<Notifier> notifier) {
    return [name, notifier](const std::string& args_json, ipc::PageReply reply) {
        auto args = parse_notification_args(name, args_json);
        if (!args) return reply(false, args.error());
        // Showing is a D-Bus round trip (and may wait for the service to start).
        std::thread([notifier, args = std::move(*args), reply = std::move(reply)] {
            // A missing body or icon is passed on as empty text.
            auto shown = notifier->notify_with_icon(args.title, args.body.value_or(""), args.icon.value_or(""));
            reply(shown.has_value(), shown ? "null" : shown.error());
        }).detach();
    };
}

}  // namespace

// `new Notification(title, options)` sends a desktop notification; the
// permission is the desktop's, which needs no asking.
const char* const kNotificationPageScript = R"JS(
(function () {
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantrel;
  if (!channel) return;
  function call(cmd, args) {
    return channel.postMessage({ cmd: cmd, args: args }).then(
      function (r) { return typeof r === 'string' ? JSON.parse(r) : null; },
      function (e) { throw (e && e.message) || String(e); });
  }
  var permission = 'granted';
  function Notification(title, options) {
    var o = typeof title === 'object' && title !== null
      ? Object.assign({}, title)
      : Object.assign({}, options && typeof options === 'object' ? options : {}, { title: String(title) });
    this.title = o.title;
    this.body = o.body;
    call('plugin:notification|notify', { options: o }).catch(function () {});
  }
  Object.defineProperty(Notification, 'permission', { get: function () { return permission; } });
  Notification.requestPermission = function (callback) {
    return call('plugin:notification|request_permission', {}).then(function (state) {
      permission = state;
      if (typeof callback === 'function') callback(state);
      return state;
    });
  };
  call('plugin:notification|is_permission_granted', {}).then(function (granted) {
    permission = granted ? 'granted' : 'default';
  }, function () {});
  Object.defineProperty(window, 'Notification', { value: Notification, writable: true, configurable: true });
})();
)JS";

// The commands that show something hold their own share of `notifier`, and so do their threads, so
// it outlives a call still in progress. The permission queries and the empty lists are fixed
// answers that do not ask the desktop.
void add_notification_plugin(ipc::IpcBridge& bridge, std::shared_ptr<Notifier> notifier) {
    bridge.add_plugin_command("plugin:notification|notify", notify_command("notify", notifier));
    bridge.add_plugin_command("plugin:notification|show", notify_command("show", notifier));
    bridge.add_plugin_command("plugin:notification|batch", [notifier](const std::string& args_json, ipc::PageReply reply) {
        auto all = parse_notification_batch_args(args_json);
        if (!all) return reply(false, all.error());
        std::thread([notifier, all = std::move(*all), reply = std::move(reply)] {
            // One thread shows them in order and stops at the first failure: of three where the
            // second fails, the first has already been shown, the third is not tried and the page
            // gets the second's error. An empty list goes straight to the null reply.
            for (const auto& n : all)
                if (auto shown = notifier->notify_with_icon(n.title, n.body.value_or(""), n.icon.value_or(""));
                    !shown)
                    return reply(false, shown.error());
            reply(true, "null");
        }).detach();
    });
    // The page script turns this true into the permission 'granted'; false would make it
    // 'default'.
    bridge.add_plugin_command("plugin:notification|is_permission_granted", constant("true"));
    // The inner quotes are part of the answer: the page script runs JSON.parse on it, and the bare
    // word would fail to parse. The result becomes Notification.permission and is passed to the
    // page's callback.
    bridge.add_plugin_command("plugin:notification|request_permission", constant("\"granted\""));
    bridge.add_plugin_command("plugin:notification|permission_state", constant("\"granted\""));
    bridge.add_plugin_command("plugin:notification|check_permissions", constant("{\"display\":\"granted\"}"));
    bridge.add_plugin_command("plugin:notification|get_active", constant("[]"));
    bridge.add_plugin_command("plugin:notification|get_pending", constant("[]"));
    // Answered as success although nothing is done, so a page that makes these calls can carry on.
    for (const char* name : {"plugin:notification|cancel", "plugin:notification|remove_active",
                             "plugin:notification|register_action_types"})
        bridge.add_plugin_command(name, constant("null"));
    // Refused with an error, unlike the group above, so the page is told that it has no channel or
    // listener.
    for (const char* name : {"plugin:notification|create_channel", "plugin:notification|delete_channel",
                             "plugin:notification|list_channels", "plugin:notification|register_listener"})
        bridge.add_plugin_command(name, [](const std::string&, ipc::PageReply reply) {
            reply(false, "Notification channels and listeners are not supported on this platform");
        });
}

}  // namespace vantrel::plugins
