// Dialog: native message, confirmation and file-choice dialogs, answered when
// the user closes them, and saving a file the page made where the user chooses.

#include <span>
#include <thread>

#include "files/atomic_file.hpp"
#include "ipc/reply.hpp"
#include "plugins/desktop_plugins.hpp"
#include "plugins/host_commands.hpp"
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

// The page hands over the text and a proposed name; the path comes only from the save dialog the
// user answered, and the file there is replaced whole or left as it was. Answers the path, or
// null when the user cancelled (nothing is written then).
ipc::PluginCommand save_file_command(std::shared_ptr<Dialogs> dialogs) {
    return [dialogs](const std::string& args_json, ipc::PageReply reply) {
        auto args = parse_save_file_args(args_json);
        if (!args) return reply(false, args.error());
        auto contents = std::make_shared<std::string>(std::move(args->contents));
        dialogs->choose_files(args->dialog, true, [contents, reply = std::move(reply)](std::vector<std::string> paths) {
            if (paths.empty() || paths.front().empty()) return reply(true, "null");
            if (paths.front().front() != '/') return reply(false, "Failed to save " + paths.front() + ": not a full path");
            // Off the dialog's thread (the main loop): the disk may be slow.
            std::thread([contents, path = std::move(paths.front()), reply] {
                const std::span bytes(reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size());
                // Permissions as for any file the user makes; a replaced file keeps its own.
                auto written = write_file_atomically(path, bytes, {.create_mode = 0666, .keep_existing_mode = true});
                if (!written) return reply(false, "Failed to save " + path + ": " + written.error());
                std::string answer;
                append_json_string(answer, path);
                reply(true, std::move(answer));
            }).detach();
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
    bridge.add_plugin_command(host::dialog_message.name, message_command("message", Buttons::Ok, dialogs));
    bridge.add_plugin_command(host::dialog_confirm.name, message_command("confirm", Buttons::OkCancel, dialogs));
    bridge.add_plugin_command("plugin:dialog|ask", message_command("ask", Buttons::YesNo, dialogs));
    bridge.add_plugin_command(host::dialog_open.name, file_command("open", false, dialogs));
    bridge.add_plugin_command("plugin:dialog|save", file_command("save", true, dialogs));
    bridge.add_plugin_command(host::dialog_save_file.name, save_file_command(dialogs));
}

}  // namespace vantrel::plugins
