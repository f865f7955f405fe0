// The dialogs on GTK: modal to the main window, shown on the main thread and
// answered when the user closes them.

#include <gtk/gtk.h>

#include <utility>

#include "platform/plugins.hpp"

namespace vantrel::platform {
namespace {

using Buttons = Dialogs::Buttons;

// Carries the caller's callback between the dialog's two exits. An empty `answered` means the
// answer has been given, which is how the clean-up tells a closed dialog from an abandoned one.
struct Pending {
    std::function<void(bool)> answered;
};

// Info leaves the switch by break, so the return after it also covers a value outside the named
// kinds.
GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning: return GTK_MESSAGE_WARNING;
        case MessageKind::Error: return GTK_MESSAGE_ERROR;
        case MessageKind::Info: break;
    }
    return GTK_MESSAGE_INFO;
}

// Returns as soon as the dialog is presented, without waiting for the user. The answer comes later
// through `answered`, called once: by the response handler, or with false by the clean-up when no
// response came. Runs on the main thread, as GTK requires.
void show_message_dialog(GtkWindow* parent, const MessageDialogArgs& args, Buttons buttons,
                         std::function<void(bool)> answered) {
    // The message goes through "%s" so that a percent sign in it, as in "50% done", is shown as
    // text and not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(args.kind), GTK_BUTTONS_NONE, "%s", args.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), args.title ? args.title->c_str() : "");
    // The underscore marks the letter that works with Alt as a shortcut.
    const char* accept = buttons == Buttons::YesNo ? "_Yes" : "_OK";
    const char* decline = buttons == Buttons::YesNo ? "_No" : "_Cancel";
    if (buttons != Buttons::Ok)
        gtk_dialog_add_button(GTK_DIALOG(dialog), args.cancel_label ? args.cancel_label->c_str() : decline,
                              GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), args.ok_label ? args.ok_label->c_str() : accept, GTK_RESPONSE_ACCEPT);
    // Enter accepts, Escape or the window's close button declines.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    // Owned by the signal connection from here on: the clean-up function passed below deletes it
    // once the handler is gone.
    auto* pending = new Pending{std::move(answered)};
    g_signal_connect_data(
        dialog, "response",
        G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            // The member is emptied before the call, so the clean-up that follows the destroy
            // finds nothing left to answer. Accept gives true; the decline button, Escape and the
            // close button arrive as other responses and give false.
            if (p->answered) std::exchange(p->answered, nullptr)(response == GTK_RESPONSE_ACCEPT);
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        pending,
        +[](gpointer data, GClosure*) {
            auto* p = static_cast<Pending*>(data);
            // Destroyed without an answer (the main window closed first).
            if (p->answered) p->answered(false);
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
            // "*" or an empty extension stands for all files; the general path would turn them
            // into "*.*" and "*.", which miss a name without a dot.
            if (ext == "*" || ext.empty()) {
                gtk_file_filter_add_pattern(filter, "*");
                continue;
            }
            // Extensions match whatever their case.
            std::string pattern = "*.";
            // Each ASCII letter becomes a pair of both cases and other characters stay as they
            // are: "7z" gives "*.7[zZ]" and "pdf" gives "*.[pP][dD][fF]".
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
        // The chooser takes over the new filter's floating reference, so there is nothing to
        // release here.
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// Like the message dialog, returns at once and reports through `chosen` exactly once. An empty
// list means that nothing was chosen.
void show_file_dialog(GtkWindow* parent, const FileDialogArgs& args, bool save,
                      std::function<void(std::vector<std::string>)> chosen) {
    // `save` wins over `args.directory`, which counts only when opening.
    const GtkFileChooserAction action = save             ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : args.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* title = args.title ? args.title->c_str() : (save ? "Save File" : "Open File");
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title, parent, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // GTK does not allow multiple selection in save mode, so the flag is dropped there.
    gtk_file_chooser_set_select_multiple(chooser, !save && args.multiple);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, args);
    if (save && args.default_path && args.default_path->find('/') == std::string::npos) {
        // A name alone is saved where downloads go, as a browser would; the name is proposed.
        const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        // The downloads folder may be unset or missing on disk; the home folder then takes its
        // place. Both strings belong to GLib and must not be freed.
        const char* folder = downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR) ? downloads : g_get_home_dir();
        gtk_file_chooser_set_current_folder(chooser, folder);
        gtk_file_chooser_set_current_name(chooser, args.default_path->c_str());
    } else if (args.default_path) {
        const char* path = args.default_path->c_str();
        // An existing folder is only where the dialog starts; no name is proposed, even when
        // saving.
        if (g_file_test(path, G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser, path);
        } else if (save) {
            // "/tmp/out/report.pdf" starts in "/tmp/out" with "report.pdf" proposed. If that
            // folder does not exist, the name is still proposed.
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
    // Plays the part `Pending` plays for messages: emptied when answered, deleted by the
    // connection's clean-up.
    struct Choice {
        std::function<void(std::vector<std::string>)> chosen;
    };
    auto* choice = new Choice{std::move(chosen)};
    g_signal_connect_data(
        dialog, "response",
        G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
            auto* c = static_cast<Choice*>(data);
            std::vector<std::string> paths;
            if (response == GTK_RESPONSE_ACCEPT) {
                // The caller owns the list and each string in it, so every path is copied before
                // its string is freed, and the list goes last.
                GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                for (GSList* it = files; it; it = it->next) {
                    paths.emplace_back(static_cast<char*>(it->data));
                    g_free(it->data);
                }
                g_slist_free(files);
            }
            // Any response but accept leaves `paths` empty, so cancelling still answers the
            // caller.
            if (c->chosen) std::exchange(c->chosen, nullptr)(std::move(paths));
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        choice,
        +[](gpointer data, GClosure*) {
            auto* c = static_cast<Choice*>(data);
            // Reached unanswered when the dialog is destroyed without a response, for instance
            // along with its parent.
            if (c->chosen) c->chosen({});
            delete c;
        },
        GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

class GtkDialogs final : public Dialogs {
public:
    explicit GtkDialogs(std::function<GtkWindow*()> main_window) : main_window_(std::move(main_window)) {}

    void show_message(const MessageDialogArgs& args, Buttons buttons, std::function<void(bool)> answered) override {
        // The arguments are captured by copy because the job may run after this call has returned.
        // The parent is looked up inside the job, on the main thread, so it is the window as it
        // stands when the dialog is shown.
        on_main_thread([window = main_window_, args, buttons, answered = std::move(answered)]() mutable {
            show_message_dialog(window(), args, buttons, std::move(answered));
        });
    }

    void choose_files(const FileDialogArgs& args, bool save,
                      std::function<void(std::vector<std::string>)> chosen) override {
        on_main_thread([window = main_window_, args, save, chosen = std::move(chosen)]() mutable {
            show_file_dialog(window(), args, save, std::move(chosen));
        });
    }

private:
    // A function rather than a pointer: `run_application` makes this object before it creates the
    // window, and the function gives null until then.
    std::function<GtkWindow*()> main_window_;
};

}  // namespace

std::shared_ptr<Dialogs> make_gtk_dialogs(std::function<GtkWindow*()> main_window) {
    return std::make_shared<GtkDialogs>(std::move(main_window));
}

}  // namespace vantrel::platform
