// Opener: URLs and folders through the desktop's default handlers.

#include <gio/gio.h>

#include <thread>

#include "platform/plugins.hpp"
#include "plugins/plugin_args.hpp"

namespace vantrel::platform {
namespace {

std::expected<void, std::string> launch_default(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string text = "Failed to open " + uri + ": " + (error ? error->message : "no handler");
        if (error) g_error_free(error);
        return std::unexpected(text);
    }
    return {};
}

// Asks the file manager to show the items selected; without one, the folder
// of the first item opens in the default handler.
std::expected<void, std::string> reveal(const std::vector<std::string>& paths) {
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
            "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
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
    auto result = launch_default(uri);
    g_free(uri);
    if (parent) g_object_unref(parent);
    g_object_unref(file);
    return result;
}

}  // namespace

const char* const kOpenerPageScript = R"JS(
(function () {
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantrel;
  if (!channel) return;
  var outside = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var path = typeof e.composedPath === 'function' ? e.composedPath() : [];
    var anchor = null;
    for (var i = 0; i < path.length; i++) {
      var el = path[i];
      if (el instanceof HTMLAnchorElement && el.href) { anchor = el; break; }
    }
    if (!anchor || !(anchor.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    var url;
    try { url = new URL(anchor.href); } catch (_) { return; }
    if (outside.indexOf(url.protocol) < 0) return;
    e.preventDefault();
    channel.postMessage({ cmd: 'plugin:opener|open_url', args: { url: url.href } }).catch(function () {});
  });
})();
)JS";

void add_opener_plugin(IpcBridge& bridge) {
    bridge.add_plugin_command("plugin:opener|open_url", [](const std::string& args_json, PageReply reply) {
        auto args = plugins::parse_open_url_args(args_json);
        if (!args) return reply(false, args.error());
        if (auto allowed = plugins::opener_check(args->url); !allowed) return reply(false, allowed.error());
        // Launching may wait on D-Bus activation of the handler.
        std::thread([url = args->url, reply = std::move(reply)] {
            auto opened = launch_default(url);
            reply(opened.has_value(), opened ? "null" : opened.error());
        }).detach();
    });
    bridge.add_plugin_command("plugin:opener|reveal_item_in_dir", [](const std::string& args_json, PageReply reply) {
        auto paths = plugins::parse_reveal_args(args_json);
        if (!paths) return reply(false, paths.error());
        std::thread([paths = std::move(*paths), reply = std::move(reply)] {
            auto shown = reveal(paths);
            reply(shown.has_value(), shown ? "null" : shown.error());
        }).detach();
    });
}

}  // namespace vantrel::platform
