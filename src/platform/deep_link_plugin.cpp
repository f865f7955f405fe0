// Deep links: one running instance per user receives the links that later
// launches carry. The instance owns the application's name on the session
// bus (GApplication); a launch that finds the name taken passes its links to
// the owner over D-Bus ("Open") and ends. The bus is per user, so no other
// user can hand links in.

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app_config.hpp"
#include "deep_link.hpp"
#include "ipc/reply.hpp"
#include "platform/plugins.hpp"

namespace vantrel::platform {
namespace {

std::mutex listeners_mutex;
std::vector<std::function<void(std::string_view)>> listeners;
GApplication* application = nullptr;

std::string payload_of(const std::vector<std::string>& links) {
    std::string out = "[";
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (i) out += ',';
        append_json_string(out, links[i]);
    }
    out += ']';
    return out;
}

void report(const std::vector<std::string>& links) {
    if (links.empty()) return;
    const std::string payload = payload_of(links);
    std::vector<std::function<void(std::string_view)>> current;
    {
        std::lock_guard lock(listeners_mutex);
        current = listeners;
    }
    for (const auto& l : current) l(payload);
}

void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer) {
    std::vector<std::string> links;
    for (gint i = 0; i < count; ++i) {
        gchar* uri = g_file_get_uri(files[i]);
        if (uri) links.emplace_back(uri);
        g_free(uri);
    }
    report(links);
}

}  // namespace

void start_deep_links() {
    const std::string id(config::kIdentifier);
    if (!g_application_id_is_valid(id.c_str())) return;
    application = g_application_new(id.c_str(), G_APPLICATION_HANDLES_OPEN);
    g_signal_connect(application, "open", G_CALLBACK(on_open), nullptr);
    GError* error = nullptr;
    if (!g_application_register(application, nullptr, &error)) {
        // No session bus: this instance runs on its own, without hand-over.
        if (error) g_error_free(error);
        g_clear_object(&application);
        return;
    }
    if (!g_application_get_is_remote(application)) return;

    const auto links = deep_links_in(process_arguments());
    if (links.empty()) {
        // Another instance runs, but this launch brings no link: it runs as
        // before, on its own.
        g_clear_object(&application);
        return;
    }
    std::vector<GFile*> files;
    for (const auto& l : links) files.push_back(g_file_new_for_uri(l.c_str()));
    g_application_open(application, files.data(), static_cast<gint>(files.size()), "");
    for (auto* f : files) g_object_unref(f);
    if (GDBusConnection* bus = g_application_get_dbus_connection(application))
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

void report_startup_deep_links() { report(deep_links_in(process_arguments())); }

void subscribe_deep_links(std::function<void(std::string_view payload_json)> listener) {
    std::lock_guard lock(listeners_mutex);
    listeners.push_back(std::move(listener));
}

}  // namespace vantrel::platform
