#include "platform/desktop_services.hpp"

#include <dlfcn.h>
#include <gio/gio.h>
#include <libnotify/notify.h>

#include <mutex>
#include <string>
#include <vector>

#include "app_config.hpp"

namespace vantrel::platform {
namespace {

std::mutex notify_mutex;

// libnotify (and the image libraries it brings: gdk-pixbuf, PNG, JPEG) is opened with the first
// notification instead of at every process start; most runs never show one.
struct NotifyLibrary {
    decltype(&::notify_is_initted) is_initted = nullptr;
    decltype(&::notify_init) init = nullptr;
    decltype(&::notify_notification_new) notification_new = nullptr;
    decltype(&::notify_notification_show) notification_show = nullptr;
    std::string error;
};

template <class Fn>
void bind(void* library, const char* name, Fn& into, std::string& error) {
    into = reinterpret_cast<Fn>(::dlsym(library, name));
    if (!into && error.empty()) error = std::string("libnotify lacks ") + name;
}

const NotifyLibrary& notify_library() {
    static const NotifyLibrary library = [] {
        NotifyLibrary l;
        void* handle = ::dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            l.error = std::string("could not load libnotify: ") + (why ? why : "unknown error");
            return l;
        }
        bind(handle, "notify_is_initted", l.is_initted, l.error);
        bind(handle, "notify_init", l.init, l.error);
        bind(handle, "notify_notification_new", l.notification_new, l.error);
        bind(handle, "notify_notification_show", l.notification_show, l.error);
        return l;
    }();
    return library;
}

std::expected<void, std::string> show_notification(std::string_view title, std::string_view body,
                                                   std::string_view icon) {
    std::lock_guard lock(notify_mutex);
    const NotifyLibrary& lib = notify_library();
    if (!lib.error.empty()) return std::unexpected("Failed to show notification: " + lib.error);
    if (!lib.is_initted() && !lib.init(std::string(config::kProductName).c_str()))
        return std::unexpected(std::string("Failed to show notification: the notification service is unavailable"));
    const std::string t(title), b(body), i(icon);
    NotifyNotification* n = lib.notification_new(t.c_str(), b.empty() ? nullptr : b.c_str(),
                                                 i.empty() ? nullptr : i.c_str());
    GError* error = nullptr;
    const gboolean ok = lib.notification_show(n, &error);
    g_object_unref(n);
    if (!ok) {
        std::string text = std::string("Failed to show notification: ") + (error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return std::unexpected(text);
    }
    return {};
}


class DesktopNotifier final : public Notifier {
public:
    std::expected<void, std::string> notify(std::string_view title, std::string_view body) override {
        return show_notification(title, body, {});
    }
    std::expected<void, std::string> notify_with_icon(std::string_view title, std::string_view body,
                                                      std::string_view icon) override {
        return show_notification(title, body, icon);
    }
};

std::expected<void, std::string> launch_uri(const char* uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        std::string text = error ? error->message : "no application handles it";
        if (error) g_error_free(error);
        return std::unexpected(text);
    }
    return {};
}

class DesktopOpener final : public Opener {
public:
    std::expected<void, std::string> open_url(std::string_view url) override {
        return launch_uri(std::string(url).c_str());
    }

    std::expected<void, std::string> open_path(std::string_view path) override {
        GFile* file = g_file_new_for_path(std::string(path).c_str());
        // A handler would start and then complain on its own; say it here instead.
        if (!g_file_query_exists(file, nullptr)) {
            g_object_unref(file);
            return std::unexpected("No such file: " + std::string(path));
        }
        gchar* uri = g_file_get_uri(file);
        auto launched = launch_uri(uri);
        g_free(uri);
        g_object_unref(file);
        return launched;
    }

    // Asks the file manager to show the items selected; without one, the folder
    // of the first item opens in the default handler.
    std::expected<void, std::string> reveal(const std::vector<std::string>& paths) override {
        if (paths.empty()) return {};
        GVariantBuilder uris;
        g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
        for (const auto& p : paths) {
            GFile* file = g_file_new_for_path(p.c_str());
            if (!g_file_query_exists(file, nullptr)) {
                g_object_unref(file);
                g_variant_builder_clear(&uris);
                return std::unexpected("Path does not exist: " + p);
            }
            gchar* uri = g_file_get_uri(file);
            g_variant_builder_add(&uris, "s", uri);
            g_free(uri);
            g_object_unref(file);
        }
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                &error);
            g_object_unref(bus);
            if (reply) {
                g_variant_unref(reply);
                return {};
            }
            g_clear_error(&error);
        } else {
            g_variant_builder_clear(&uris);
        }
        GFile* file = g_file_new_for_path(paths.front().c_str());
        GFile* parent = g_file_get_parent(file);
        gchar* uri = g_file_get_uri(parent ? parent : file);
        const std::string folder = uri;
        g_free(uri);
        if (parent) g_object_unref(parent);
        g_object_unref(file);
        if (auto opened = launch_uri(folder.c_str()); !opened)
            return std::unexpected("Failed to open " + folder + ": " + opened.error());
        return {};
    }
};

}  // namespace

std::shared_ptr<Notifier> make_desktop_notifier() { return std::make_shared<DesktopNotifier>(); }
std::shared_ptr<Opener> make_desktop_opener() { return std::make_shared<DesktopOpener>(); }

}  // namespace vantrel::platform
