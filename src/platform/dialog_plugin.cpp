// Dialog: native message, confirmation and file-choice dialogs (GTK), modal
// to the main window and answered when the user closes them.

#include <gtk/gtk.h>

#include "platform/plugins.hpp"
#include "plugins/plugin_args.hpp"

namespace vantrel::platform {
namespace {

using plugins::FileDialogArgs;
using plugins::MessageDialogArgs;
using plugins::MessageKind;

enum class Buttons { Ok, OkCancel, YesNo };

struct Pending {
    PageReply reply;
    Buttons buttons;
};

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning: return GTK_MESSAGE_WARNING;
        case MessageKind::Error: return GTK_MESSAGE_ERROR;
        case MessageKind::Info: break;
    }
    return GTK_MESSAGE_INFO;
}

void show_message_dialog(GtkWindow* parent, const MessageDialogArgs& args, Buttons buttons, PageReply reply) {
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(args.kind), GTK_BUTTONS_NONE, "%s", args.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), args.title ? args.title->c_str() : "");
    const char* accept = buttons == Buttons::YesNo ? "_Yes" : "_OK";
    const char* decline = buttons == Buttons::YesNo ? "_No" : "_Cancel";
    if (buttons != Buttons::Ok)
        gtk_dialog_add_button(GTK_DIALOG(dialog), args.cancel_label ? args.cancel_label->c_str() : decline,
                              GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), args.ok_label ? args.ok_label->c_str() : accept, GTK_RESPONSE_ACCEPT);
    // Enter accepts, Escape or the window's close button declines.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    auto* pending = new Pending{std::move(reply), buttons};
    g_signal_connect_data(
        dialog, "response",
        G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            if (p->reply) {
                if (p->buttons == Buttons::Ok) p->reply(true, "null");
                else p->reply(true, response == GTK_RESPONSE_ACCEPT ? "true" : "false");
                p->reply = nullptr;
            }
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        pending,
        +[](gpointer data, GClosure*) {
            auto* p = static_cast<Pending*>(data);
            // Destroyed without an answer (the main window closed first).
            if (p->reply) p->reply(true, p->buttons == Buttons::Ok ? "null" : "false");
            delete p;
        },
        GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

void add_filters(GtkFileChooser* chooser, const FileDialogArgs& args) {
    for (const auto& f : args.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& ext : f.extensions) {
            if (ext == "*" || ext.empty()) {
                gtk_file_filter_add_pattern(filter, "*");
                continue;
            }
            // Extensions match whatever their case.
            std::string pattern = "*.";
            for (char c : ext) {
                if (g_ascii_isalpha(c)) {
                    pattern += '[';
                    pattern += g_ascii_tolower(c);
                    pattern += g_ascii_toupper(c);
                    pattern += ']';
                } else {
                    pattern += c;
                }
            }
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

void show_file_dialog(GtkWindow* parent, const FileDialogArgs& args, bool save, PageReply reply) {
    const GtkFileChooserAction action = save             ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : args.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* title = args.title ? args.title->c_str() : (save ? "Save File" : "Open File");
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title, parent, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, !save && args.multiple);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, args);
    if (args.default_path) {
        const char* path = args.default_path->c_str();
        if (g_file_test(path, G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser, path);
        } else if (save) {
            gchar* dir = g_path_get_dirname(path);
            gchar* base = g_path_get_basename(path);
            if (g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
            gtk_file_chooser_set_current_name(chooser, base);
            g_free(dir);
            g_free(base);
        } else {
            gtk_file_chooser_set_filename(chooser, path);
        }
    }
    struct Choice {
        PageReply reply;
        bool multiple;
    };
    auto* choice = new Choice{std::move(reply), !save && args.multiple};
    g_signal_connect_data(
        dialog, "response",
        G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
            auto* c = static_cast<Choice*>(data);
            std::vector<std::string> paths;
            if (response == GTK_RESPONSE_ACCEPT) {
                GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                for (GSList* it = files; it; it = it->next) {
                    paths.emplace_back(static_cast<char*>(it->data));
                    g_free(it->data);
                }
                g_slist_free(files);
            }
            if (c->reply) c->reply(true, plugins::file_dialog_result_json(paths, c->multiple));
            c->reply = nullptr;
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        choice,
        +[](gpointer data, GClosure*) {
            auto* c = static_cast<Choice*>(data);
            if (c->reply) c->reply(true, "null");
            delete c;
        },
        GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

PluginCommand message_command(const char* name, Buttons buttons, const PluginHost& host) {
    return [name, buttons, window = host.main_window](const std::string& args_json, PageReply reply) {
        auto args = plugins::parse_message_dialog_args(name, args_json);
        if (!args) return reply(false, args.error());
        on_main_thread([window, args = std::move(*args), buttons, reply = std::move(reply)]() mutable {
            show_message_dialog(window(), args, buttons, std::move(reply));
        });
    };
}

PluginCommand file_command(const char* name, bool save, const PluginHost& host) {
    return [name, save, window = host.main_window](const std::string& args_json, PageReply reply) {
        auto args = plugins::parse_file_dialog_args(name, args_json);
        if (!args) return reply(false, args.error());
        on_main_thread([window, args = std::move(*args), save, reply = std::move(reply)]() mutable {
            show_file_dialog(window(), args, save, std::move(reply));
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

void add_dialog_plugin(IpcBridge& bridge, const PluginHost& host) {
    bridge.add_plugin_command("plugin:dialog|message", message_command("message", Buttons::Ok, host));
    bridge.add_plugin_command("plugin:dialog|confirm", message_command("confirm", Buttons::OkCancel, host));
    bridge.add_plugin_command("plugin:dialog|ask", message_command("ask", Buttons::YesNo, host));
    bridge.add_plugin_command("plugin:dialog|open", file_command("open", false, host));
    bridge.add_plugin_command("plugin:dialog|save", file_command("save", true, host));
}

}  // namespace vantrel::platform
