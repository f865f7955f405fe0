// Dialog: native message, confirmation and file-choice dialogs, answered when
// the user closes them.

#include "plugins/desktop_plugins.hpp"
#include "plugins/plugin_args.hpp"

namespace vantrel::plugins {
namespace {

using Buttons = Dialogs::Buttons;

ipc::PluginCommand message_command(const char* name, Buttons buttons, std::shared_ptr<Dialogs> dialogs) {
    return [name, buttons, dialogs](const std::string& args_json, ipc::PageReply reply) {
        auto args = parse_message_dialog_args(name, args_json);
        if (!args) return reply(false, args.error());
        // A message answers null; a question answers the user's choice.
        dialogs->show_message(*args, buttons, [buttons, reply = std::move(reply)](bool accepted) {
            if (buttons == Buttons::Ok) reply(true, "null");
            else reply(true, accepted ? "true" : "false");
        });
    };
}

ipc::PluginCommand file_command(const char* name, bool save, std::shared_ptr<Dialogs> dialogs) {
    return [name, save, dialogs](const std::string& args_json, ipc::PageReply reply) {
        auto args = parse_file_dialog_args(name, args_json);
        if (!args) return reply(false, args.error());
        const bool multiple = !save && args->multiple;
        dialogs->choose_files(*args, save, [multiple, reply = std::move(reply)](std::vector<std::string> paths) {
            reply(true, file_dialog_result_json(paths, multiple));
        });
    };
}

}  // namespace

// alert returns at once; confirm returns a promise of the answer.
const char* const kDialogPageScript = R"JS(
(function () {
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantrel;
  if (!channel) return;
  function call(cmd, args) {
    return channel.postMessage({ cmd: cmd, args: args }).then(
      function (r) { return typeof r === 'string' ? JSON.parse(r) : null; },
      function (e) { throw (e && e.message) || String(e); });
  }
  function text(m) { return m === undefined ? '' : String(m); }
  window.alert = function (message) {
    call('plugin:dialog|message', { message: text(message) }).catch(function () {});
  };
  window.confirm = function (message) {
    return call('plugin:dialog|confirm', { message: text(message) });
  };
})();
)JS";

void add_dialog_plugin(ipc::IpcBridge& bridge, std::shared_ptr<Dialogs> dialogs) {
    bridge.add_plugin_command("plugin:dialog|message", message_command("message", Buttons::Ok, dialogs));
    bridge.add_plugin_command("plugin:dialog|confirm", message_command("confirm", Buttons::OkCancel, dialogs));
    bridge.add_plugin_command("plugin:dialog|ask", message_command("ask", Buttons::YesNo, dialogs));
    bridge.add_plugin_command("plugin:dialog|open", file_command("open", false, dialogs));
    bridge.add_plugin_command("plugin:dialog|save", file_command("save", true, dialogs));
}

}  // namespace vantrel::plugins
