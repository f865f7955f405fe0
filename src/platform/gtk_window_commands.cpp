// The window's own queries (size, position, state) and its maximise toggle,
// answered on the main thread where GTK lives.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "platform/gtk_host.hpp"

namespace vantrel::platform::gtk {

void add_window_plugin_commands(IpcBridge& bridge, Host& host) {
    auto on_main = [](std::function<std::string()> query) {
        return [query](const std::string&, PageReply reply) {
            struct Job {
                std::function<std::string()> query;
                PageReply reply;
            };
            g_main_context_invoke_full(
                nullptr, G_PRIORITY_DEFAULT,
                +[](gpointer d) -> gboolean {
                    auto* j = static_cast<Job*>(d);
                    j->reply(true, j->query());
                    return G_SOURCE_REMOVE;
                },
                new Job{query, std::move(reply)}, +[](gpointer d) { delete static_cast<Job*>(d); });
        };
    };
    GtkWindow* const* window = reinterpret_cast<GtkWindow* const*>(&host.window);
    const auto size = [window](bool outer) {
        int w = 0, h = 0;
        gtk_window_get_size(*window, &w, &h);
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(*window));
        (void)outer;
        return "{\"width\":" + std::to_string(w * scale) + ",\"height\":" + std::to_string(h * scale) + "}";
    };
    const auto position = [window]() {
        int x = 0, y = 0;
        gtk_window_get_position(*window, &x, &y);
        return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
    };
    const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    bridge.add_plugin_command("plugin:window|title", on_main([window] {
        return nlohmann::json(std::string(gtk_window_get_title(*window) ? gtk_window_get_title(*window) : "")).dump();
    }));
    bridge.add_plugin_command("plugin:window|inner_size", on_main([size] { return size(false); }));
    bridge.add_plugin_command("plugin:window|outer_size", on_main([size] { return size(true); }));
    bridge.add_plugin_command("plugin:window|inner_position", on_main(position));
    bridge.add_plugin_command("plugin:window|outer_position", on_main(position));
    bridge.add_plugin_command("plugin:window|scale_factor", on_main([window] {
        return std::to_string(gtk_widget_get_scale_factor(GTK_WIDGET(*window))) + ".0";
    }));
    bridge.add_plugin_command("plugin:window|is_maximized", on_main([window, flag] {
        return flag(gtk_window_is_maximized(*window));
    }));
    bridge.add_plugin_command("plugin:window|is_minimized", on_main([window, flag] {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(*window));
        return flag(w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED));
    }));
    bridge.add_plugin_command("plugin:window|is_fullscreen", on_main([window, flag] {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(*window));
        return flag(w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_FULLSCREEN));
    }));
    bridge.add_plugin_command("plugin:window|is_focused", on_main([window, flag] {
        return flag(gtk_window_is_active(*window));
    }));
    bridge.add_plugin_command("plugin:window|is_visible", on_main([window, flag] {
        return flag(gtk_widget_get_visible(GTK_WIDGET(*window)));
    }));
    bridge.add_plugin_command("plugin:window|is_resizable", on_main([window, flag] {
        return flag(gtk_window_get_resizable(*window));
    }));
    bridge.add_plugin_command("plugin:window|is_decorated", on_main([window, flag] {
        return flag(gtk_window_get_decorated(*window));
    }));
    for (const char* name : {"plugin:window|is_maximizable", "plugin:window|is_minimizable",
                             "plugin:window|is_closable", "plugin:window|is_enabled"})
        bridge.add_plugin_command(name, [](const std::string&, PageReply reply) { reply(true, "true"); });
    bridge.add_plugin_command("plugin:window|is_always_on_top",
                              [](const std::string&, PageReply reply) { reply(true, "false"); });
    bridge.add_plugin_command("plugin:window|internal_toggle_maximize", on_main([window] {
        if (gtk_window_is_maximized(*window)) gtk_window_unmaximize(*window);
        else gtk_window_maximize(*window);
        return std::string("null");
    }));
}

}  // namespace vantrel::platform::gtk
