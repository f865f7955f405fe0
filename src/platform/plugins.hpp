#pragma once
// The plug-ins the host registers, in their order: opener, dialog, deep-link,
// notification, updater, process (the first, second and fourth have their
// bodies in plugins/desktop_plugins.hpp). Internal to the platform layer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.hpp"
#include "services/dialogs.hpp"

typedef struct _GtkWindow GtkWindow;

namespace vantrel::platform {

struct PluginHost {
    // The main window (main thread only).
    std::function<GtkWindow*()> main_window;
    // Sends one message to a channel that the current page created
    // ("__CHANNEL__:<id>" in a command's arguments). Any thread.
    std::function<void(std::uint32_t channel, std::string payload_json)> send_to_channel;
};

// The dialogs, modal to `main_window` (asked on the main thread).
std::shared_ptr<Dialogs> make_gtk_dialogs(std::function<GtkWindow*()> main_window);

void add_updater_plugin(IpcBridge& bridge, const PluginHost& host);
void add_process_plugin(IpcBridge& bridge);

// Runs `job` on the GTK main thread (at once when called there).
void on_main_thread(std::function<void()> job);

// The command line this process was started with, argv[0] included.
const std::vector<std::string>& process_arguments();

// Deep links. `start_deep_links` runs first of all: it claims the per-user
// name on the session bus; when another instance holds it and this command
// line carries links, they are handed to that instance and this process ends
// with status 0. At the plug-in's own turn, `report_startup_deep_links`
// reports this process's own links, before anybody listens, so they are
// dropped. Links handed over later reach every subscribed listener as a JSON
// array of texts.
void start_deep_links();
void report_startup_deep_links();
void subscribe_deep_links(std::function<void(std::string_view payload_json)> listener);

}  // namespace vantrel::platform
