#include "platform/desktop_services.hpp"

#include <gio/gio.h>

#include <string>

#include "platform/app.hpp"

namespace vantrel::platform {
namespace {

class DesktopNotifier final : public Notifier {
public:
    std::expected<void, std::string> notify(std::string_view title, std::string_view body) override {
        return show_notification(title, body);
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
};

}  // namespace

std::shared_ptr<Notifier> make_desktop_notifier() { return std::make_shared<DesktopNotifier>(); }
std::shared_ptr<Opener> make_desktop_opener() { return std::make_shared<DesktopOpener>(); }

}  // namespace vantrel::platform
